#include "platform/sdl/rect_join.h"

#include <algorithm>
#include <cstdint>

namespace zerath {

namespace {

int64_t area(const DirtyRect& r) { return int64_t{r.w} * r.h; }

DirtyRect unite(const DirtyRect& a, const DirtyRect& b) {
  const int x = std::min(a.x, b.x), y = std::min(a.y, b.y);
  return {x, y, std::max(a.x + a.w, b.x + b.w) - x, std::max(a.y + a.h, b.y + b.h) - y};
}

bool contains(const DirtyRect& outer, const DirtyRect& inner) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
         inner.y + inner.h <= outer.y + outer.h;
}

// The rectangles joined so far, each with the area of the given ones it
// holds and how many joins it took: a join is judged by those, so that
// joins made one after another never add up to more than allowed.
struct Joined {
  std::vector<DirtyRect> rects;
  std::vector<int64_t> held;
  std::vector<int64_t> joins;

  bool tryJoin(size_t i, const DirtyRect& r) {
    const DirtyRect both = unite(rects[i], r);
    const int64_t extra = area(both) - held[i] - area(r);
    if (extra > (joins[i] + 1) * kJoinAllowancePixels) return false;
    rects[i] = both;
    held[i] += area(r);
    ++joins[i];
    return true;
  }
  size_t add(const DirtyRect& r) {
    rects.push_back(r);
    held.push_back(area(r));
    joins.push_back(0);
    return rects.size() - 1;
  }
};

}  // namespace

// `above` holds the joined rectangles that end where the current row of
// tiles begins (those a rectangle of this row may grow down into), `row`
// those that end where this row ends.  A rectangle of this row is put into
// the first of those it is worth joining (left of it first), else added as
// it is.
std::vector<DirtyRect> joinRects(const std::vector<DirtyRect>& rects) {
  Joined joined;
  std::vector<size_t> above, row;
  int rowTop = 0, rowBottom = 0;
  for (const DirtyRect& r : rects) {
    if (r.w <= 0 || r.h <= 0) continue;
    if (row.empty() || r.y != rowTop || r.y + r.h != rowBottom) {
      // A new row: what ended where it begins can grow into it.
      if (!row.empty() && r.y == rowBottom)
        above.swap(row);
      else
        above.clear();
      row.clear();
      rowTop = r.y;
      rowBottom = r.y + r.h;
    }
    const auto covering = std::find_if(row.begin(), row.end(),
                                       [&](size_t i) { return contains(joined.rects[i], r); });
    if (covering != row.end()) {
      joined.held[*covering] += area(r);
      ++joined.joins[*covering];
      continue;
    }
    if (std::any_of(row.begin(), row.end(), [&](size_t i) { return joined.tryJoin(i, r); }))
      continue;
    const auto below =
        std::find_if(above.begin(), above.end(), [&](size_t i) { return joined.tryJoin(i, r); });
    if (below != above.end()) {
      row.push_back(*below);  // it ends with this row now
      above.erase(below);
      continue;
    }
    row.push_back(joined.add(r));
  }
  return std::move(joined.rects);
}

}  // namespace zerath
