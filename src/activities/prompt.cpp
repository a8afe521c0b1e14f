#include "activities/prompt.h"

#include <charconv>

#include "core/decimal.h"
#include "display/text.h"
#include "engine/world.h"

namespace zerath {

namespace {

constexpr int kTextColour = 15;
constexpr int kPromptX = 20;
// The entry field is wiped over 56 x 8 pixels before every echo.
constexpr int kFieldWidth = 56;
constexpr int kFieldHeight = 8;

// The character a key puts into the entry text, 0 for none.  A comma is the
// decimal point of many countries and of the keypad's decimal key on their
// keyboards: it is taken as the point, so that 2,5 is 2.5 and not 25.
char entryCharacter(int key) {
  if (key >= '0' && key <= '9') return static_cast<char>(key);
  if (key == '.' || key == ',') return '.';
  return 0;
}

void clearField(Raster& raster, int16_t fieldX, int16_t y) {
  raster.bar(fieldX, y, fieldX + kFieldWidth - 1, y + kFieldHeight - 1);
}

void echo(Raster& raster, int16_t fieldX, int16_t y, const std::string& entry) {
  clearField(raster, fieldX, y);
  raster.setColor(kTextColour);
  drawText(raster, fieldX, y, entry);
}

// Applies one key to the entry text; returns true when it was Enter.
// A key without a character (0 and a scan code) is read whole so that its
// scan code is never taken for a digit.
bool editEntry(Keyboard& keyboard, int key, std::string& entry, int maxLength) {
  if (key == 0) {
    keyboard.readKey();
    return false;
  }
  applyEntryKey(entry, key, maxLength);
  return key == kKeyEnter;
}

// Either run of digits around the point may be empty: "5.", ".5" and a
// lone "." read as 5, 0.5 and 0.
std::optional<double> convertDecimal(const std::string& text) {
  if (text.empty()) return std::nullopt;
  double value = 0;
  if (!decimalToDouble(text, 0, value)) return std::nullopt;
  return value;
}

std::optional<double> convertWhole(const std::string& text) {
  if (text.empty()) return std::nullopt;
  for (char c : text)
    if (c < '0' || c > '9') return std::nullopt;
  int32_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

double promptCycle(Raster& raster, Keyboard& keyboard, std::string_view prompt, int16_t y,
                   int16_t fieldX, int maxLength, NumberKind kind,
                   const std::function<bool(double)>& accept,
                   const std::function<void()>& promptDrawn,
                   const std::function<void(const std::string&)>& echoed,
                   std::string* typed = nullptr) {
  const KeysWanted wanted(keyboard, KeyWanted::Number);
  for (;;) {
    std::string entry;
    clearField(raster, fieldX, y);
    raster.setColor(kTextColour);
    drawText(raster, kPromptX, y, prompt);
    if (promptDrawn) promptDrawn();
    bool enter = false;
    while (!enter) {
      enter = editEntry(keyboard, keyboard.readKey(), entry, maxLength);
      echo(raster, fieldX, y, entry);
      if (echoed && !enter) echoed(entry);
    }
    std::optional<double> value = convertEntry(entry, kind);
    if (value && accept(*value)) {
      if (typed) *typed = entry;
      return *value;
    }
  }
}

}  // namespace

void applyEntryKey(std::string& entry, int key, int maxLength) {
  if (key == kKeyBackspace) {
    if (!entry.empty()) entry.pop_back();
  } else if (const char c = entryCharacter(key); c != 0) {
    if (static_cast<int>(entry.size()) < maxLength) entry.push_back(c);
  }
}

bool editsEntry(int key) { return key == kKeyBackspace || entryCharacter(key) != 0; }

std::optional<double> convertEntry(const std::string& text, NumberKind kind) {
  return kind == NumberKind::Decimal ? convertDecimal(text) : convertWhole(text);
}

double promptNumber(Raster& raster, Keyboard& keyboard, std::string_view prompt, int16_t y,
                    int16_t fieldX, int maxLength, NumberKind kind,
                    const std::function<bool(double)>& accept) {
  return promptCycle(raster, keyboard, prompt, y, fieldX, maxLength, kind, accept, {}, {});
}

double askNumber(World& world, std::string_view prompt, int16_t y, int16_t fieldX, int maxLength,
                 NumberKind kind, const std::function<bool(double)>& accept, std::string* typed) {
  const std::string text(prompt);
  Display& display = world.platform.display;
  const auto promptDrawn = [&] {
    world.trace("prompt", {{"text", text}});
    if (world.audience) world.audience->promptShown(text);
    display.say(text);
  };
  // The prompt again with the number as typed so far: the words of the
  // screen while the next key is read.
  const auto echoed = [&](const std::string& entry) { display.say(text + entry); };
  double value = promptCycle(world.raster(), world.platform.keyboard, prompt, y, fieldX, maxLength,
                             kind, accept, promptDrawn, echoed, typed);
  world.trace("accept", {{"value", value}});
  return value;
}

}  // namespace zerath
