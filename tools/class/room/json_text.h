#pragma once
#include <string>
#include <string_view>

namespace zerath::classroom {

// A JSON string literal, quotes included; control characters escaped.
std::string jsonString(std::string_view text);
// {"error":"TEXT"}
std::string jsonError(std::string_view text);

}  // namespace zerath::classroom
