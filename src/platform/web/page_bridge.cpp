// The calls into the page's script.  Each is a thin hand-over to Module.page
// (web/page.js), where the page keeps its state.
#include "platform/web/page_bridge.h"

#include <emscripten.h>

#include <cstddef>
#include <vector>

// A call that suspends the program until the page wakes it.  Its import is
// named with the prefix that Asyncify's imports take by default, so the
// declaration is the only list of the suspending calls (Emscripten's own
// EM_ASYNC_JS names its imports so too, but waits on a promise).
#define ZERATH_SUSPENDING_JS(ret, name, params, ...) \
  _EM_JS(ret, name, __asyncjs__##name, params, #__VA_ARGS__)

// clang-format off
EM_JS(void, zerath_show_frame, (const uint32_t* pixels, int* changed, int count, double version), {
  Module.page.showFrame(pixels, changed, count, version);
});
EM_JS(int, zerath_open_canvas, (), { return Module.page.openCanvas() ? 1 : 0; });
EM_JS(void, zerath_close_canvas, (), { Module.page.closeCanvas(); });
EM_JS(int, zerath_key_waiting, (), { return Module.page.keyWaiting() ? 1 : 0; });
EM_JS(int, zerath_take_key, (), { return Module.page.takeKey(); });
// handleSleep unwinds the program's stack back to the browser; the page calls wakeUp later, from
// any of its own callbacks, and the program goes on after this call.
ZERATH_SUSPENDING_JS(void, zerath_wait_for_key, (), {
  return Asyncify.handleSleep(function(wakeUp) { Module.page.waitForKey(wakeUp); });
});
// `wanted` indexes the array, so its order must match the codes keyWaitBegins sends: 0 any, 1
// menu, 2 number.
EM_JS(void, zerath_key_wait, (int begins, int wanted), {
  Module.page.keyWait(begins !== 0, ["any", "menu", "number"][wanted]);
});
// Decoded one byte to one character, so a byte above 0x7F is a letter by itself here, whereas
// zerath_console_write takes its text as UTF-8.
EM_JS(void, zerath_say, (const char* text, int length), {
  Module.page.say(new TextDecoder("latin1").decode(HEAPU8.slice(text, text + length)));
});
EM_JS(int, zerath_quitting, (), { return Module.page.quitting() ? 1 : 0; });
EM_JS(void, zerath_tone, (int hz), { Module.page.tone(hz); });
EM_JS(int, zerath_shown, (), { return Module.page.shown() ? 1 : 0; });
EM_JS(void, zerath_console_clear, (), { Module.page.consoleClear(); });
// Every byte of the text, a NUL included (UTF8ToString would stop there).
EM_JS(void, zerath_console_write, (const char* text, int length), {
  Module.page.consoleWrite(new TextDecoder().decode(HEAPU8.slice(text, text + length)));
});
ZERATH_SUSPENDING_JS(int, zerath_console_read_line, (), {
  return Asyncify.handleSleep(function(wakeUp) {
    // The value given to wakeUp becomes the import's result. -1 keeps "no line will come" apart
    // from an empty line, which is 0; the length counts UTF-8 bytes, so "é" is 2.
    Module.page.consoleReadLine(function(line) { wakeUp(line === null ? -1 : lengthBytesUTF8(line)); });
  });
});
// stringToUTF8 writes at most `size` bytes with the closing NUL among them, so the buffer has to
// be one byte longer than the length reported before.
EM_JS(void, zerath_console_take_line, (char* buffer, int size), {
  stringToUTF8(Module.page.takeLine(), buffer, size);
});
ZERATH_SUSPENDING_JS(void, zerath_console_wait_key, (), {
  return Asyncify.handleSleep(function(wakeUp) { Module.page.consoleWaitKey(wakeUp); });
});
ZERATH_SUSPENDING_JS(void, zerath_sleep_until, (double deadline), {
  return Asyncify.handleSleep(function(wakeUp) { Module.page.sleepUntil(deadline, wakeUp); });
});
ZERATH_SUSPENDING_JS(void, zerath_yield, (), {
  return Asyncify.handleSleep(function(wakeUp) { Module.page.yieldNow(wakeUp); });
});
// Fills seven ints. `out` is a byte address and HEAP32 is indexed in ints, hence the shift:
// address 4096 is index 1024. JavaScript's months start at 0, and 987 ms become 98 hundredths.
EM_JS(void, zerath_local_time, (int* out), {
  var d = new Date();
  var fields = [d.getFullYear(), d.getMonth() + 1, d.getDate(), d.getHours(), d.getMinutes(),
                d.getSeconds(), Math.floor(d.getMilliseconds() / 10)];
  for (var i = 0; i < 7; ++i) HEAP32[(out >> 2) + i] = fields[i];
});
EM_JS(int, zerath_seed_length, (), {
  var seed = Module.page.seedText();
  return seed === null ? -1 : lengthBytesUTF8(seed);
});
// The fallback to "" keeps a null from reaching stringToUTF8 when there is no seed.
EM_JS(void, zerath_seed_copy, (char* buffer, int size), {
  stringToUTF8(Module.page.seedText() || "", buffer, size);
});
// Asyncify calls the import a second time when the program resumes, so what stands before
// handleSleep runs twice. Only the copying is there; a call into the page belongs inside the
// callback, which runs once. The copy also gives the page bytes of its own, apart from the
// program's memory.
ZERATH_SUSPENDING_JS(int, zerath_keep_in_journal, (const char* block, int length), {
  var bytes = HEAPU8.slice(block, block + length);
  return Asyncify.handleSleep(function(wakeUp) {
    Module.page.keepInJournal(bytes, function(kept) { wakeUp(kept ? 1 : 0); });
  });
});
// Answers with the length of the reason, 0 when the block was stored.
ZERATH_SUSPENDING_JS(int, zerath_store_block, (const char* name, int nameLength, const char* block, int length), {
  var nameBytes = HEAPU8.slice(name, name + nameLength);
  var bytes = HEAPU8.slice(block, block + length);
  return Asyncify.handleSleep(function(wakeUp) {
    Module.page.storeBlock(nameBytes, bytes, function(why) { wakeUp(lengthBytesUTF8(why)); });
  });
});
// Answers as zerath_store_block does, and its reason is fetched through the same
// zerath_store_take_reason, so a reason is to be taken before the next store begins.
ZERATH_SUSPENDING_JS(int, zerath_store_record, (const char* name, int nameLength, const char* record, int length), {
  var nameBytes = HEAPU8.slice(name, name + nameLength);
  var bytes = HEAPU8.slice(record, record + length);
  return Asyncify.handleSleep(function(wakeUp) {
    Module.page.storeRecord(nameBytes, bytes, function(why) { wakeUp(lengthBytesUTF8(why)); });
  });
});
EM_JS(void, zerath_store_take_reason, (char* buffer, int size), {
  stringToUTF8(Module.page.takeStoreReason(), buffer, size);
});
EM_JS(int, zerath_holds_at, (int run, int tick), { return Module.page.holdsAt(run, tick) ? 1 : 0; });
ZERATH_SUSPENDING_JS(void, zerath_hold, (), {
  return Asyncify.handleSleep(function(wakeUp) { Module.page.hold(wakeUp); });
});
EM_JS(void, zerath_program_ended, (int status), { Module.page.programEnded(status); });
// Gives 0 also when the page object or its followText is absent. The comparison is with the exact
// text "1", so "true" or "01" does not count.
EM_JS(int, zerath_follow_requested, (), {
  var page = Module.page;
  return page && page.followText && page.followText() === "1" ? 1 : 0;
});
// clang-format on

namespace zerath::page {

// The page receives the bands as a plain run of ints, four to a band: band 2 starts at int 8. A
// field added to ChangedBand, or `right` moved from the last place, stops the build here instead
// of shifting what the page reads.
static_assert(sizeof(ChangedBand) == 4 * sizeof(int) &&
              offsetof(ChangedBand, right) == 3 * sizeof(int));
// The version crosses as a double, JavaScript's own number type, which holds whole numbers exactly
// up to 2^53.
void showFrame(const uint32_t* pixels, ChangedBand* changed, int count, uint64_t version) {
  zerath_show_frame(pixels, &changed->top, count, static_cast<double>(version));
}
bool openCanvas() { return zerath_open_canvas() != 0; }
void closeCanvas() { zerath_close_canvas(); }

bool keyWaiting() { return zerath_key_waiting() != 0; }
int takeKey() { return zerath_take_key(); }
void waitForKey() { zerath_wait_for_key(); }
// Any value other than the two tested keeps code 0, the page's "any".
void keyWaitBegins(KeyWanted wanted) {
  int code = 0;
  if (wanted == KeyWanted::MenuChoice) code = 1;
  if (wanted == KeyWanted::Number) code = 2;
  zerath_key_wait(1, code);
}
void keyWaitEnds() { zerath_key_wait(0, 0); }
void say(std::string_view line) { zerath_say(line.data(), static_cast<int>(line.size())); }

bool quitting() { return zerath_quitting() != 0; }
void tone(int hz) { zerath_tone(hz); }
bool shown() { return zerath_shown() != 0; }

void consoleClear() { zerath_console_clear(); }
void consoleWrite(std::string_view text) {
  zerath_console_write(text.data(), static_cast<int>(text.size()));
}

// Two steps: the first call suspends until the line is there and returns its length, the second
// copies it out. Nothing suspends between them, so the line copied is the one measured. For "abc"
// the length is 3 and the buffer 4, the last byte for the NUL.
std::optional<std::string> consoleReadLine() {
  const int length = zerath_console_read_line();
  if (length < 0) return std::nullopt;
  std::vector<char> buffer(static_cast<size_t>(length) + 1);
  zerath_console_take_line(buffer.data(), static_cast<int>(buffer.size()));
  // The whole line, also past a NUL in it, so that such a name is refused
  // rather than cut short.
  return std::string(buffer.data(), static_cast<size_t>(length));
}

void consoleWaitKey() { zerath_console_wait_key(); }

double nowMillis() { return emscripten_get_now(); }
void sleepUntil(double deadlineMillis) { zerath_sleep_until(deadlineMillis); }
void yieldToBrowser() { zerath_yield(); }
void localTime(int out[7]) { zerath_local_time(out); }

// Neither call suspends, so both see the same seed text. An empty seed has length 0 and comes back
// as an empty string, not as nullopt.
std::optional<std::string> seedText() {
  const int length = zerath_seed_length();
  if (length < 0) return std::nullopt;
  std::vector<char> buffer(static_cast<size_t>(length) + 1);
  zerath_seed_copy(buffer.data(), static_cast<int>(buffer.size()));
  return std::string(buffer.data());
}

bool keepInJournal(std::string_view block) {
  return zerath_keep_in_journal(block.data(), static_cast<int>(block.size())) != 0;
}

// Name and block go over as pointer and length, since a string_view need not end in a NUL. The
// reason stays with the page until it is fetched by the second call.
std::string storeBlock(std::string_view name, std::string_view block) {
  const int length = zerath_store_block(name.data(), static_cast<int>(name.size()), block.data(),
                                        static_cast<int>(block.size()));
  // An empty reason means stored, so there is nothing to fetch.
  if (length == 0) return {};
  std::vector<char> buffer(static_cast<size_t>(length) + 1);
  zerath_store_take_reason(buffer.data(), static_cast<int>(buffer.size()));
  return std::string(buffer.data());
}

std::string storeRecord(std::string_view name, std::string_view record) {
  const int length = zerath_store_record(name.data(), static_cast<int>(name.size()), record.data(),
                                         static_cast<int>(record.size()));
  if (length == 0) return {};
  std::vector<char> buffer(static_cast<size_t>(length) + 1);
  zerath_store_take_reason(buffer.data(), static_cast<int>(buffer.size()));
  return std::string(buffer.data());
}

// The question is an ordinary call and only the hold suspends, so a tick the page does not hold
// costs no unwinding of the stack.
void tickDone(int32_t run, int32_t tick) {
  if (zerath_holds_at(run, tick)) zerath_hold();
}

// The answer is dropped on purpose: asking is what lets the page note the tick, and acting on it
// would suspend.
void tickShown(int32_t run, int32_t tick) { zerath_holds_at(run, tick); }

void programEnded(int status) { zerath_program_ended(status); }

bool followRequested() { return zerath_follow_requested() != 0; }

}  // namespace zerath::page
