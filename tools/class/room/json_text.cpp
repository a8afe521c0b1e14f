/*
 * Wraps a message, quoted by jsonString, in a small JSON object.
 */
#include "class/room/json_text.h"

namespace zerath::classroom {

std::string jsonError(std::string_view text) { return "{\"error\":" + jsonString(text) + "}"; }

}  // namespace zerath::classroom
