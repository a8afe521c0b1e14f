/*
 * Turns the description of a run into one JSON object and builds it back from such a text,
 * refusing a text that breaks the limits. The writing side chains members into a string, with
 * nested objects and arrays finished first and put in as ready text. The reading side parses the
 * whole text, then reads member by member into a RunStart while one flag per object remembers a
 * failure, so success is tested once at the end. Both sides spell the member names separately, so
 * a renamed or added member must change in both.
 */
#include "engine/run_start_text.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "core/json_reader.h"
#include "core/json_text.h"

namespace zerath {

namespace {

// The limits the command line and the dialogues hold a session to; a text
// beyond them describes no run of this program.
constexpr int kLowestSpeed = 1, kHighestSpeed = 3;
constexpr int kMostStars = 300;
constexpr double kLowestR = 1.0, kHighestR = 3.0;
constexpr int kLowestV = 10, kHighestV = 70;
constexpr double kShortestTrail = 1.0, kLongestTrail = 5.0;
// This also bounds the arrays: at most 59 minute rates and 59 + 2 = 61 profile entries, which fits
// the 62 places of World::activityProfile.
constexpr int kLongestContinuous = 59;

// Writing and reading share these spellings, as kindNamed compares against them. The empty text is
// for a value outside the three cases, and kindNamed maps it to no kind.
const char* kindName(RunKind kind) {
  switch (kind) {
    case RunKind::Training: return "training";
    case RunKind::SingleTest: return "single";
    case RunKind::ContinuousTest: return "continuous";
  }
  return "";
}

// Members written in order, with the commas between them.
class ObjectText {
 public:
  // The value must already be valid JSON, as it is inserted unchanged; the name is quoted here. An
  // empty text_ marks the first member, so run 3 followed by minutes 0 grows as {"run":3 and then
  // ,"minutes":0 with the closing brace left to done.
  ObjectText& raw(const char* name, const std::string& value) {
    text_ += text_.empty() ? "{" : ",";
    text_ += jsonString(name) + ":" + value;
    return *this;
  }
  ObjectText& number(const char* name, double value) { return raw(name, jsonNumber(value)); }
  ObjectText& integer(const char* name, int64_t value) { return raw(name, std::to_string(value)); }
  ObjectText& boolean(const char* name, bool value) { return raw(name, value ? "true" : "false"); }
  std::string done() const { return text_.empty() ? "{}" : text_ + "}"; }

 private:
  std::string text_;
};

// The quotes are required by the reader, which refuses bare numbers here: the state 5, 0, 7, 1
// becomes ["5","0","7","1"].
std::string stateText(const std::array<uint64_t, 4>& state) {
  std::string text = "[";
  for (size_t i = 0; i < state.size(); ++i)
    text += (i ? ",\"" : "\"") + std::to_string(state[i]) + "\"";
  return text + "]";
}

// An empty list gives [], which is what consistentMinutes expects of a training run or a single
// test.
std::string numbersText(const std::vector<double>& values) {
  std::string text = "[";
  for (size_t i = 0; i < values.size(); ++i) text += (i ? "," : "") + jsonNumber(values[i]);
  return text + "]";
}

std::string optionsText(const Options& o) {
  return ObjectText()
      .number("radx", o.radx)
      .number("rady", o.rady)
      .integer("speed", o.speed)
      .integer("num_stars", o.num_stars)
      .number("r", o.r)
      .integer("v", o.v)
      .number("dur", o.dur)
      .boolean("show_clock", o.show_clock)
      .boolean("beep", o.beep)
      .done();
}

std::string geometryText(const RadiantGeometry& g) {
  return ObjectText()
      .number("angle_min", g.angle_min)
      .number("angle_max", g.angle_max)
      .number("dist_min", g.dist_min)
      .number("dist_max", g.dist_max)
      .done();
}

}  // namespace

// Nothing is checked while writing. A description with run 0, the number World holds during the
// calibration, would be written but refused by parseRunStart.
std::string runStartJson(const RunStart& s) {
  return ObjectText()
      .integer("run", s.run)
      .raw("kind", jsonString(kindName(s.kind)))
      .raw("random_state", stateText(s.randomState))
      .raw("star_state", stateText(s.starState))
      .raw("options", optionsText(s.options))
      .raw("geometry", geometryText(s.geometry))
      .number("mean_interval", s.meanInterval)
      .integer("tick_delay", s.tickDelay)
      .integer("idle_delay", s.idleDelay)
      .integer("loaded_delay", s.loadedDelay)
      .number("next_sporadic_tick", s.nextSporadicTick)
      .number("next_slow_tick", s.nextSlowTick)
      .number("rate", s.rate)
      .integer("first_entry", s.firstEntry)
      .integer("minutes", s.minutes)
      .raw("minute_rates", numbersText(s.minuteRates))
      .raw("profile", numbersText(s.profile))
      .done();
}

namespace {

// Reads the members of one object; the first member that is missing or of
// the wrong kind spoils the whole reading.
class ObjectReader {
 public:
  // A null object starts the reader as failed, so the result of member can be passed straight in
  // for a nested object without a test. The reader keeps a pointer, so the parsed JSON must
  // outlive it.
  explicit ObjectReader(const JsonValue* object) : object_(object), ok_(object != nullptr) {}
  bool ok() const { return ok_; }

  // After the first failure this returns null for whatever is asked next, and object_ is no longer
  // touched.
  const JsonValue* member(const char* name, JsonValue::Kind kind) {
    const JsonValue* v = ok_ ? object_->find(name) : nullptr;
    if (v == nullptr || v->kind != kind) ok_ = false;
    return ok_ ? v : nullptr;
  }

  // A whole number written without a fraction or exponent, within [low, high].
  template <typename Int>
  void integer(const char* name, Int& out, int64_t low = std::numeric_limits<Int>::min(),
               int64_t high = std::numeric_limits<Int>::max()) {
    const JsonValue* v = member(name, JsonValue::Kind::Number);
    if (v == nullptr) return;
    // strtoll stops at the first character it cannot use, so 1e3 would otherwise be read as 1.
    if (v->text.find_first_of(".eE") != std::string::npos) {
      ok_ = false;
      return;
    }
    // strtoll reports overflow through errno but does not reset it on success, so an older error
    // would spoil a good number.
    errno = 0;
    const long long value = std::strtoll(v->text.c_str(), nullptr, 10);
    if (errno != 0 || value < low || value > high) {
      ok_ = false;
      return;
    }
    // The range was tested in 64 bits before this narrowing: for a 16-bit field, 70000 is refused
    // instead of wrapping to 4464.
    out = static_cast<Int>(value);
  }

  // A real, within [low, high] (both finite).
  void real(const char* name, double& out, double low = -std::numeric_limits<double>::max(),
            double high = std::numeric_limits<double>::max()) {
    const JsonValue* v = member(name, JsonValue::Kind::Number);
    if (v == nullptr) return;
    out = jsonDouble(*v);
    // Written as a negated test so that NaN, which fails both comparisons, is refused too.
    if (!(out >= low && out <= high)) ok_ = false;
  }

  void boolean(const char* name, bool& out) {
    if (const JsonValue* v = member(name, JsonValue::Kind::Boolean)) out = v->boolean;
  }

  // Four unsigned 64-bit integers, each a string of decimal digits.
  void state(const char* name, std::array<uint64_t, 4>& out) {
    const JsonValue* v = member(name, JsonValue::Kind::Array);
    if (v == nullptr) return;
    if (v->items.size() != out.size()) {
      ok_ = false;
      return;
    }
    for (size_t i = 0; i < out.size() && ok_; ++i) ok_ = readUnsigned(v->items[i], out[i]);
  }

  // Finite reals above zero (at least zero when zeroAllowed), at most
  // `most` of them.
  void reals(const char* name, std::vector<double>& out, size_t most, bool zeroAllowed) {
    const JsonValue* v = member(name, JsonValue::Kind::Array);
    if (v == nullptr) return;
    if (v->items.size() > most) {
      ok_ = false;
      return;
    }
    out.clear();
    for (const JsonValue& item : v->items) {
      const double value = jsonDouble(item);
      const bool inRange = zeroAllowed ? value >= 0 : value > 0;
      if (item.kind != JsonValue::Kind::Number || !inRange || !std::isfinite(value)) {
        ok_ = false;
        return;
      }
      out.push_back(value);
    }
  }

  // Can turn the reading to failed but never back to good.
  void require(bool condition) { ok_ = ok_ && condition; }

 private:
  static bool readUnsigned(const JsonValue& item, uint64_t& out) {
    const std::string& t = item.text;
    // The largest 64-bit value, 18446744073709551615, has 20 digits. Some 20-digit texts are still
    // too large, and the errno test below catches those.
    if (item.kind != JsonValue::Kind::String || t.empty() || t.size() > 20) return false;
    // strtoull itself would accept leading blanks and a sign, and would turn -1 into the largest
    // value.
    if (t.find_first_not_of("0123456789") != std::string::npos) return false;
    // One spelling per number: 0 passes, 07 does not.
    if (t.size() > 1 && t[0] == '0') return false;
    errno = 0;
    const unsigned long long value = std::strtoull(t.c_str(), nullptr, 10);
    if (errno != 0) return false;
    out = value;
    return true;
  }

  const JsonValue* object_;
  bool ok_;
};

std::optional<RunKind> kindNamed(const JsonValue* v) {
  if (v == nullptr) return std::nullopt;
  for (RunKind kind : {RunKind::Training, RunKind::SingleTest, RunKind::ContinuousTest})
    if (v->text == kindName(kind)) return kind;
  return std::nullopt;
}

// On failure o may be partly filled, so the caller must discard it.
bool readOptions(const JsonValue* object, Options& o) {
  ObjectReader r(object);
  r.real("radx", o.radx);
  r.real("rady", o.rady);
  r.integer("speed", o.speed, kLowestSpeed, kHighestSpeed);
  r.integer("num_stars", o.num_stars, 0, kMostStars);
  r.real("r", o.r, kLowestR, kHighestR);
  r.integer("v", o.v, kLowestV, kHighestV);
  r.real("dur", o.dur, kShortestTrail, kLongestTrail);
  r.boolean("show_clock", o.show_clock);
  r.boolean("beep", o.beep);
  return r.ok();
}

bool readGeometry(const JsonValue* object, RadiantGeometry& g) {
  ObjectReader r(object);
  r.real("angle_min", g.angle_min);
  r.real("angle_max", g.angle_max);
  r.real("dist_min", g.dist_min);
  r.real("dist_max", g.dist_max);
  return r.ok();
}

// A continuous test has its minutes, a rate for each and a profile entry
// around them; the other runs have none of them.
bool consistentMinutes(const RunStart& s) {
  if (s.kind != RunKind::ContinuousTest)
    return s.minutes == 0 && s.minuteRates.empty() && s.profile.empty();
  const size_t minutes = static_cast<size_t>(s.minutes);
  // A test of 5 minutes needs 5 rates and 7 profile entries. The test for at least one minute
  // comes first, so a zero count is refused before the sizes matter.
  return s.minutes >= 1 && s.minuteRates.size() == minutes && s.profile.size() == minutes + 2;
}

}  // namespace

// Fields are filled as they are read, but s is returned only after the final test, so a caller
// never sees a half-read run.
std::optional<RunStart> parseRunStart(std::string_view text) {
  const std::optional<JsonValue> json = readJson(text);
  if (!json) return std::nullopt;
  RunStart s;
  ObjectReader r(&*json);
  r.integer("run", s.run, 1);
  const std::optional<RunKind> kind = kindNamed(r.member("kind", JsonValue::Kind::String));
  r.require(kind.has_value());
  if (kind) s.kind = *kind;
  r.state("random_state", s.randomState);
  r.state("star_state", s.starState);
  r.require(readOptions(r.member("options", JsonValue::Kind::Object), s.options));
  r.require(readGeometry(r.member("geometry", JsonValue::Kind::Object), s.geometry));
  // For a double, min() is the smallest positive normal value, not the most negative one, so zero
  // and negative intervals are refused.
  r.real("mean_interval", s.meanInterval, std::numeric_limits<double>::min());
  r.integer("tick_delay", s.tickDelay);
  r.integer("idle_delay", s.idleDelay);
  r.integer("loaded_delay", s.loadedDelay);
  r.real("next_sporadic_tick", s.nextSporadicTick);
  r.real("next_slow_tick", s.nextSlowTick);
  r.real("rate", s.rate);
  r.integer("first_entry", s.firstEntry, 0);
  r.integer("minutes", s.minutes, 0, kLongestContinuous);
  // A minute may have rate zero, while the profile entries on the next line must be above zero.
  r.reals("minute_rates", s.minuteRates, kLongestContinuous, true);
  r.reals("profile", s.profile, kLongestContinuous + 2, false);
  // The counts are compared last because they need kind, minutes and both arrays to have been
  // read.
  if (!r.ok() || !consistentMinutes(s)) return std::nullopt;
  return s;
}

}  // namespace zerath
