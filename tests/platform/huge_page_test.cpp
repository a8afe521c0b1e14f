#include "platform/posix/huge_page.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace zerath {
namespace {

struct Counted {
  explicit Counted() { ++made; }
  ~Counted() { ++unmade; }
  std::array<uint8_t, 640 * 480> pixels{};
  static inline int made = 0, unmade = 0;
};

// The object is made once in zeroed memory on a huge-page boundary, can be
// written all over, and is unmade with its holder.
TEST(HugePage, HoldsOneObjectOnAHugePageBoundary) {
  Counted::made = Counted::unmade = 0;
  {
    InHugePage<Counted> held;
    EXPECT_EQ(Counted::made, 1);
    ASSERT_TRUE(held.block().mapped());
    EXPECT_EQ(reinterpret_cast<uintptr_t>(&*held) % HugePageBlock::kHugePage, 0u);
    for (uint8_t v : held->pixels) ASSERT_EQ(v, 0);
    held->pixels.fill(7);
    EXPECT_EQ(held->pixels.back(), 7);
    EXPECT_EQ(Counted::unmade, 0);
  }
  EXPECT_EQ(Counted::unmade, 1);
}

// Sizes on both sides of a huge page get the whole of what they asked for.
TEST(HugePage, BlocksOfEverySizeAreWritableToTheirEnd) {
  for (size_t bytes : {size_t{0}, size_t{1}, HugePageBlock::kHugePage - 1, HugePageBlock::kHugePage,
                       HugePageBlock::kHugePage + 1}) {
    HugePageBlock block(bytes);
    auto* data = static_cast<uint8_t*>(block.data());
    ASSERT_NE(data, nullptr) << bytes;
    if (bytes > 0) {
      data[0] = 1;
      data[bytes - 1] = 2;
      EXPECT_EQ(data[bytes - 1], 2) << bytes;
    }
  }
}

}  // namespace
}  // namespace zerath
