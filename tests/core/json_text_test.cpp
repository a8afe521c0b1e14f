// JSON text as the trace, the class server and the page's score write it.
#include "core/json_text.h"

#include <gtest/gtest.h>

#include <string>

namespace zerath {
namespace {

TEST(JsonText, StringsAreEscapedAndAlwaysValidJson) {
  EXPECT_EQ(jsonString("a\"b\\c"), R"("a\"b\\c")");
  EXPECT_EQ(jsonString("\n\r\t\x01\x7f"), R"("\n\r\t\u0001\u007f")");
  EXPECT_EQ(jsonString("caf\xc3\xa9"), "\"caf\xc3\xa9\"");           // valid UTF-8 kept
  EXPECT_EQ(jsonString("x\xe9y"), R"("x\u00e9y")");                  // a stray byte escaped
  EXPECT_EQ(jsonString("\xc3"), R"("\u00c3")");                      // cut sequence
  EXPECT_EQ(jsonString("\xed\xa0\x80"), R"("\u00ed\u00a0\u0080")");  // a surrogate
  EXPECT_EQ(jsonString(std::string("a\0b", 3)), R"("a\u0000b")");
}

}  // namespace
}  // namespace zerath
