#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/raster.h"
#include "platform/keyboard.h"

namespace zerath {

enum class NumberKind { Decimal, Whole };

// The length of a rate or estimate field.
constexpr int kEstimateLength = 5;

// The number-entry rule, one key at a time: Backspace takes the last
// character back; a digit or a point is added while the text is shorter
// than maxLength, and a comma counts as the point; every other key changes
// nothing.  The text may so hold a second point, which convertEntry refuses.
void applyEntryKey(std::string& entry, int key, int maxLength);
// Whether the rule takes the key at all (Backspace, a digit, a point or a comma).
bool editsEntry(int key);

// Converts an entry text (digits and points only) by its kind.
std::optional<double> convertEntry(const std::string& text, NumberKind kind);

// The prompt cycle: prompt at (20, y), entry field at (fieldX, y); returns
// only an accepted value.
double promptNumber(Raster& raster, Keyboard& keyboard, std::string_view prompt, int16_t y,
                    int16_t fieldX, int maxLength, NumberKind kind,
                    const std::function<bool(double)>& accept);

struct World;

// The same cycle on the world's screen and keyboard, traced: "prompt" each
// time the prompt is drawn (a rejected entry draws it again), "accept" with
// the value returned.  typed, when given, receives the accepted text.
double askNumber(World& world, std::string_view prompt, int16_t y, int16_t fieldX, int maxLength,
                 NumberKind kind, const std::function<bool(double)>& accept,
                 std::string* typed = nullptr);

}  // namespace zerath
