// Joining the rectangles of a frame: every changed pixel still sent, no
// rectangle much larger than the changes it holds, fewer requests.
#include "platform/sdl/rect_join.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace zerath {
namespace {

constexpr int kW = 640, kH = 480, kTile = 16, kRow = 8;

using Rects = std::vector<DirtyRect>;

// Which pixels a set of rectangles covers.
std::vector<int> coverage(const Rects& rects) {
  std::vector<int> cover(kW * kH, 0);
  for (const DirtyRect& r : rects)
    for (int y = r.y; y < r.y + r.h; ++y)
      for (int x = r.x; x < r.x + r.w; ++x) ++cover[static_cast<size_t>(y * kW + x)];
  return cover;
}

bool contains(const DirtyRect& outer, const DirtyRect& inner) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
         inner.y + inner.h <= outer.y + outer.h;
}

// `joined` covers every pixel of `given`, and each of its rectangles adds
// at most the allowance per given rectangle it took in beyond the first.
void expectSoundJoin(const Rects& given, const Rects& joined) {
  const std::vector<int> wanted = coverage(given), got = coverage(joined);
  for (size_t p = 0; p < wanted.size(); ++p)
    ASSERT_FALSE(wanted[p] > 0 && got[p] == 0) << "pixel " << p % kW << "," << p / kW << " lost";
  for (const DirtyRect& r : joined) {
    long inside = 0;
    for (int y = r.y; y < r.y + r.h; ++y)
      for (int x = r.x; x < r.x + r.w; ++x) inside += wanted[static_cast<size_t>(y * kW + x)] > 0;
    const long held = std::count_if(given.begin(), given.end(),
                                    [&](const DirtyRect& g) { return contains(r, g); });
    EXPECT_LE(long{r.w} * r.h - inside, (held - 1) * kJoinAllowancePixels)
        << r.x << "," << r.y << " " << r.w << "x" << r.h;
  }
}

// Rows of tiles as a frame gives them: runs of changed tiles per row.
Rects tilesOf(const std::vector<std::vector<int>>& rows, int left = 0) {
  Rects rects;
  for (size_t row = 0; row < rows.size(); ++row)
    for (size_t i = 0; i + 1 < rows[row].size(); i += 2)
      rects.push_back({left + rows[row][i] * kTile, static_cast<int>(row) * kRow,
                       (rows[row][i + 1] - rows[row][i] + 1) * kTile, kRow});
  return rects;
}

TEST(RectJoinTest, JoinsOnlyWhereLittleIsAdded) {
  struct Case {
    const char* what;
    std::vector<std::vector<int>> rows;  // per row of tiles: first, last, first, last...
    size_t expected;
  };
  const Case cases[] = {
      {"nothing", {}, 0},
      {"a column of tiles", {{3, 3}, {3, 3}, {3, 3}, {3, 3}}, 1},
      {"rows of equal runs", {{2, 6}, {2, 6}, {2, 6}}, 1},
      {"a run one tile longer below", {{2, 5}, {2, 6}}, 1},
      {"a steep meteor, one tile over every few rows", {{4, 4}, {4, 4}, {4, 5}, {5, 5}}, 1},
      {"a shallow meteor, a run moving along", {{0, 2}, {3, 5}, {6, 8}}, 3},
      {"two tiles a tile apart in a row", {{0, 0, 2, 2}}, 1},
      {"two tiles three tiles apart", {{0, 0, 4, 4}}, 2},
      {"rows that are not neighbours", {{3, 3}, {}, {3, 3}}, 2},
      {"two columns side by side", {{1, 1, 9, 9}, {1, 1, 9, 9}, {1, 1, 9, 9}}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Rects given = tilesOf(c.rows);
    const Rects joined = joinRects(given);
    expectSoundJoin(given, joined);
    EXPECT_EQ(joined.size(), c.expected);
  }
}

// The last row of tiles is cut by the window's edge; a border offsets all.
TEST(RectJoinTest, ACutLastRowAndAnOffsetJoinToo) {
  Rects given = tilesOf({{0, 1}, {0, 1}}, 5);
  given.push_back({5, 16, 32, 3});
  const Rects joined = joinRects(given);
  expectSoundJoin(given, joined);
  ASSERT_EQ(joined.size(), 1u);
  EXPECT_EQ(joined[0].y + joined[0].h, 19);
}

// A sky of many meteors: random short streaks of tiles, each a run per
// row drifting sideways.  Fewer rectangles, all pixels; shuffled, still
// every pixel.
TEST(RectJoinTest, ManyMeteorsCoverEveryChangeInFewerRects) {
  std::mt19937 random(26);
  std::vector<std::vector<int>> rows(kH / kRow);
  for (int meteor = 0; meteor < 60; ++meteor) {
    int x = static_cast<int>(random() % 36);
    const int top = static_cast<int>(random() % 50), length = 1 + static_cast<int>(random() % 8);
    for (int row = top; row < std::min(top + length, kH / kRow); ++row) {
      const int width = static_cast<int>(random() % 3);
      rows[static_cast<size_t>(row)].push_back(x);
      rows[static_cast<size_t>(row)].push_back(std::min(x + width, kW / kTile - 1));
      x = std::clamp(x + static_cast<int>(random() % 3) - 1, 0, kW / kTile - 1);
    }
  }
  // Runs of a row as a frame makes them: marked tiles, neighbours joined.
  Rects given;
  for (size_t row = 0; row < rows.size(); ++row) {
    std::vector<bool> marked(kW / kTile, false);
    for (size_t i = 0; i + 1 < rows[row].size(); i += 2)
      for (int t = rows[row][i]; t <= rows[row][i + 1]; ++t) marked[static_cast<size_t>(t)] = true;
    for (int t = 0; t < kW / kTile;) {
      if (!marked[static_cast<size_t>(t)]) {
        ++t;
        continue;
      }
      const int start = t;
      while (t < kW / kTile && marked[static_cast<size_t>(t)]) ++t;
      given.push_back({start * kTile, static_cast<int>(row) * kRow, (t - start) * kTile, kRow});
    }
  }
  const Rects joined = joinRects(given);
  expectSoundJoin(given, joined);
  EXPECT_LT(joined.size() * 3, given.size() * 2) << given.size() << " given";

  Rects shuffled = given;
  std::shuffle(shuffled.begin(), shuffled.end(), random);
  expectSoundJoin(shuffled, joinRects(shuffled));
}

}  // namespace
}  // namespace zerath
