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

// A rectangle joined so far, with the area of the given ones it holds and
// how many joins it took: a join is judged by those, so that joins made
// one after another never add up to more than allowed.
struct Joined {
  DirtyRect rect;
  int64_t held = 0;
  int64_t joins = 0;

  bool tryJoin(const DirtyRect& r) {
    const DirtyRect both = unite(rect, r);
    const int64_t extra = area(both) - held - area(r);
    if (extra > (joins + 1) * kJoinAllowancePixels) return false;
    take(r);
    rect = both;
    return true;
  }
  void take(const DirtyRect& r) {
    held += area(r);
    ++joins;
  }
};

}  // namespace

// `above` holds the rectangles that ended where the current row of tiles
// begins, left to right (those a rectangle of this row may grow down
// into; one that did ends lower now), `row` those that end where this row
// ends.  A rectangle of this row is put into the one left of it, else into
// one above it that reaches over it, where that is worth it, else added as
// it is.  Both come left to right, so what lies wholly left of a
// rectangle is passed for good.
std::vector<DirtyRect> joinRects(const std::vector<DirtyRect>& rects) {
  std::vector<Joined> joined;
  joined.reserve(rects.size());
  std::vector<size_t> above, row;
  above.reserve(rects.size());
  row.reserve(rects.size());
  size_t next = 0;  // the first of `above` not wholly left of the rectangle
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
      next = 0;
      rowTop = r.y;
      rowBottom = r.y + r.h;
    }
    if (!row.empty()) {
      Joined& left = joined[row.back()];
      if (contains(left.rect, r)) {
        left.take(r);
        continue;
      }
      if (left.tryJoin(r)) continue;
    }
    while (next < above.size() && [&] {
      const DirtyRect& o = joined[above[next]].rect;
      return o.x + o.w <= r.x;
    }())
      ++next;
    bool done = false;
    for (size_t i = next; i < above.size() && !done; ++i) {
      Joined& up = joined[above[i]];
      if (up.rect.x >= r.x + r.w) break;
      if (up.rect.y + up.rect.h != r.y || !up.tryJoin(r)) continue;
      row.push_back(above[i]);  // it ends with this row now
      done = true;
    }
    if (done) continue;
    row.push_back(joined.size());
    joined.push_back({r, area(r), 0});
  }
  std::vector<DirtyRect> result;
  result.reserve(joined.size());
  for (const Joined& j : joined) result.push_back(j.rect);
  return result;
}

}  // namespace zerath
