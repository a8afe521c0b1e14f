/*
 * Parses the command line of the headless tool into ToolOptions. Flags are handled in the parsing
 * loop itself; options with a value go through a table from name to handler, which checks the text
 * and either stores it or gives a reason for refusing it. The loop stops at the first word that is
 * not a tool option and passes the rest on unchanged. Everything is collected in a local result,
 * which reaches the caller only when the whole line was accepted.
 */
#include "headless/tool_options.h"

#include <charconv>
#include <functional>

#include "shell/options.h"

namespace zerath {
namespace {

// Upper limit for --timeout; the refusal message of that option spells out the same number, so
// change both together.
constexpr double kMaxTimeoutSeconds = 1e7;

// Takes digits only and needs the whole text used up: "12x" and a number too large for Int both
// fail. The value may already have changed when false comes back, as with "12x", so it counts only
// on success.
template <typename Int>
bool parseWholeNumber(std::string_view text, Int& value) {
  if (text.empty() || text[0] == '+' || text[0] == '-') return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size();
}

// "K:REST": a whole number, a colon and the rest.
template <typename Int>
bool splitNumber(std::string_view text, Int& number, std::string_view& rest) {
  // Only the first colon divides, so the rest may hold more of them: "2:5:a.png" gives 2 and
  // "5:a.png", which the tick option splits again. The rest is a view into text, not a copy.
  size_t colon = text.find(':');
  if (colon == std::string_view::npos) return false;
  rest = text.substr(colon + 1);
  return parseWholeNumber(text.substr(0, colon), number);
}

bool isLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

bool parseDate(std::string_view text, Date& date) {
  // The length is checked first, which makes the fixed positions valid; each field needs its full
  // width, so 2024-2-9 is refused.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  if (!parseWholeNumber(text.substr(0, 4), date.year) ||
      !parseWholeNumber(text.substr(5, 2), date.month) ||
      !parseWholeNumber(text.substr(8, 2), date.day))
    return false;
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month must be in range before it indexes kDays.
  if (date.year < 1 || date.month < 1 || date.month > 12 || date.day < 1) return false;
  // The bool adds one day: 2024-02-29 fits within 28 + 1, while 2023-02-29 exceeds 28 and fails.
  int days = kDays[date.month - 1] + (date.month == 2 && isLeapYear(date.year));
  return date.day <= days;
}

bool parseTimeOfDay(std::string_view text, int64_t& micros) {
  int h = 0, m = 0, s = 0;
  if (text.size() != 8 || text[2] != ':' || text[5] != ':') return false;
  if (!parseWholeNumber(text.substr(0, 2), h) || !parseWholeNumber(text.substr(3, 2), m) ||
      !parseWholeNumber(text.substr(6, 2), s))
    return false;
  if (h > 23 || m > 59 || s > 59) return false;
  // 12:30:05 becomes 45005 seconds, or 45005000000 microseconds, which is more than 32 bits hold;
  // hence the widening before the first multiplication.
  micros = ((int64_t{h} * 60 + m) * 60 + s) * 1000000;
  return true;
}

// Seconds in the grammar of the program's own reals (digits, a point, an
// exponent), without a sign.
bool parseTimeout(std::string_view text, double& seconds) {
  if (text.empty() || text[0] == '+' || text[0] == '-') return false;
  double value = 0;
  if (!parseRealWord(std::string(text), value) || value > kMaxTimeoutSeconds) return false;
  // Written only on success, so a refused --timeout leaves the earlier value in place.
  seconds = value;
  return true;
}

// Each option with a value: its name and what to do with the value (a
// reason on failure).
using ValueHandler = std::function<bool(std::string_view, ToolOptions&, std::string&)>;

// The result is always false, so a handler can store its message and fail in one return statement.
bool reason(std::string& why, const char* text) {
  why = text;
  return false;
}

const std::vector<std::pair<std::string, ValueHandler>>& valueOptions() {
  // Built on the first call and kept until the program ends, so the pointers findValueOption
  // returns stay valid.
  static const std::vector<std::pair<std::string, ValueHandler>> table = {
      {"--seed",
       [](std::string_view v, ToolOptions& o, std::string& why) {
         uint64_t seed = 0;
         if (!parseWholeNumber(v, seed)) return reason(why, "wants a whole number 0..2^64-1");
         o.seed = seed;
         return true;
       }},
      {"--keys", [](std::string_view v, ToolOptions& o,
                    std::string& why) { return parseKeyScript(v, o.keys, why); }},
      {"--shot-at-wait",
       [](std::string_view v, ToolOptions& o, std::string& why) {
         int k = 0;
         std::string_view file;
         if (!splitNumber(v, k, file) || k < 1 || file.empty())
           return reason(why, "wants K:FILE with K counted from 1");
         // Appended, so the option can be repeated; options that assign a single value, such as
         // --seed, keep the last one given.
         o.waitShots.push_back({k, std::string(file)});
         return true;
       }},
      {"--shot-at-tick",
       [](std::string_view v, ToolOptions& o, std::string& why) {
         int32_t run = 0, tick = 0;
         std::string_view rest, file;
         // Run 0 is valid and a sign is already refused by the number parser, so only the tick
         // needs a lower bound.
         if (!splitNumber(v, run, rest) || !splitNumber(rest, tick, file) || tick < 1 ||
             file.empty())
           return reason(why, "wants R:T:FILE with R from 0 and T from 1");
         o.tickShots.push_back({run, tick, std::string(file)});
         return true;
       }},
      {"--shot-final",
       [](std::string_view v, ToolOptions& o, std::string& why) {
         if (v.empty()) return reason(why, "wants a file name");
         o.finalShot = std::string(v);
         return true;
       }},
      {"--timeout",
       [](std::string_view v, ToolOptions& o, std::string& why) {
         if (!parseTimeout(v, o.timeoutSeconds))
           return reason(why, "wants seconds from 0 (no timeout) to 10000000");
         return true;
       }},
      {"--trace",
       [](std::string_view v, ToolOptions& o, std::string& why) {
         if (v.empty()) return reason(why, "wants a file name");
         o.traceFile = std::string(v);
         return true;
       }},
      {"--date",
       [](std::string_view v, ToolOptions& o, std::string& why) {
         Date d;
         if (!parseDate(v, d)) return reason(why, "wants a date YYYY-MM-DD");
         o.date = d;
         return true;
       }},
      {"--time",
       [](std::string_view v, ToolOptions& o, std::string& why) {
         int64_t micros = 0;
         if (!parseTimeOfDay(v, micros)) return reason(why, "wants a time of day HH:MM:SS");
         o.timeOfDayMicros = micros;
         return true;
       }},
  };
  return table;
}

const ValueHandler* findValueOption(std::string_view name) {
  for (const auto& [optionName, handler] : valueOptions())
    if (optionName == name) return &handler;
  return nullptr;
}

ToolCommand error(std::string& out, std::string message) {
  out = std::move(message);
  return ToolCommand::Error;
}

}  // namespace

ToolCommand parseToolOptions(const std::vector<std::string>& args, ToolOptions& options,
                             std::string& errorText) {
  ToolOptions result;
  size_t i = 0;
  for (; i < args.size(); ++i) {
    const std::string& word = args[i];
    if (word == "--") {
      ++i;
      break;
    }
    // Words of the program itself never start with "--", so such a word
    // is a mistyped tool option rather than the start of the program's.
    if (word.rfind("--", 0) != 0) break;
    // Answered at once: words after it are not looked at, but a bad option before it is reported
    // first.
    if (word == "--help") return ToolCommand::Help;
    if (word == "--real-time") {
      result.realTime = true;
      continue;
    }
    if (word == "--no-graphics") {
      result.noGraphics = true;
      continue;
    }
    if (word == "--journal") {
      result.journal = true;
      continue;
    }
    size_t equals = word.find('=');
    // Without '=' the position is npos and the whole word is the name. A flag written with a
    // value, such as --journal=1, matches no test above and ends here as an unknown option.
    std::string name = word.substr(0, equals);
    const ValueHandler* handler = findValueOption(name);
    if (!handler) return error(errorText, "unknown option " + name + " (see --help)");
    std::string value;
    if (equals != std::string::npos) {
      // Only the first '=' divides, so a value may contain others; "--trace=" gives an empty
      // value, which its handler refuses.
      value = word.substr(equals + 1);
    } else if (i + 1 < args.size()) {
      // Takes the next word whatever it looks like, even one starting with "--", and steps past it
      // so that the loop does not read it again as an option.
      value = args[++i];
    } else {
      return error(errorText, name + " needs a value (see --help)");
    }
    std::string why;
    if (!(*handler)(value, result, why)) return error(errorText, name + ": " + why);
  }
  // Checked after the loop, so that the order of the options does not matter.
  if (result.realTime && (result.date || result.timeOfDayMicros))
    return error(errorText,
                 "--date and --time set the virtual clock; they do not go with --real-time");
  // Here i stands at the first word the tool did not take, which is the one after "--" if that was
  // given; when all words were used, the list is empty.
  result.programArgs.assign(args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
  options = std::move(result);
  return ToolCommand::Run;
}

// A raw string, printed as it stands, so its blanks and line breaks are the layout. Nothing ties
// it to the table or the loop: a new option needs its lines added here by hand.
std::string toolHelpText() {
  return R"(Usage: zerath-headless [tool options] [--] [zerath options]

Runs zerath on an in-memory screen: the same program, with no window.  The
first word that is not a tool option (or the word after "--") starts the
options of zerath itself, which are passed on unchanged.

Tool options (a value may also be given as --option=VALUE):
  --seed N               fixed seed for the random generator, 0..2^64-1
                         (default: from the clock)
  --keys SCRIPT          the keys, in order, as blank-separated tokens:
                           a single printable character stands for itself;
                           Enter Esc Backspace Space Tab;
                           F1..F12 Up Down Left Right Home End PgUp PgDn Ins Del
                           (extended keys: 0, then the PC scan code);
                           "10.5" types each character between the quotes;
                           +S holds back the following keys until S seconds
                           have passed on the program's clock since the key
                           before was read (since the start, when leading).
                         When the script is used up (and a trailing +S has
                         passed), the tool asks the program to quit, as a
                         closed window would.  Default: no keys.
  --real-time            real waits and the real clock (default: a virtual
                         clock that starts at the real time of day and
                         advances only by the program's waits)
  --date YYYY-MM-DD      the virtual clock's date (default: today)
  --time HH:MM:SS        the virtual clock's starting time of day (default: now)
  --no-graphics          the graphics surface cannot be opened (tests that path)
  --journal              keep the session's journal and store those of earlier
                         sessions at the start, as zerath does (default: no
                         journal, so that a test leaves nothing behind); the
                         default results file ($XDG_DATA_HOME/zerath/results.txt)
                         takes the block either way when nobody can be asked
  --shot-at-wait K:FILE  write FILE (PNG, 640x480, palette applied) with the
                         screen as it is when the program starts its K-th
                         blocking key read (counted from 1)
  --shot-at-tick R:T:FILE  the same after tick T of run R (run 0 is the
                         calibration)
  --shot-final FILE      the screen when the program ends, before the surface
                         closes
                         (shot options may be given several times)
  --trace FILE           JSON Lines trace of the program's events
  --timeout S            real seconds before the tool gives up (exit status 3;
                         default 600; 0 for none)
  --help                 this text

Exit status: the program's own, or 2 for a bad tool option or key script,
3 for a timeout, and 4 when the program exited 0 but a requested shot was
never reached or could not be written, or the trace could not be written.
)";
}

}  // namespace zerath
