#pragma once
#include <string>
#include <string_view>

#include "core/json_text.h"

namespace zerath::classroom {

// {"error":"TEXT"}
std::string jsonError(std::string_view text);

}  // namespace zerath::classroom
