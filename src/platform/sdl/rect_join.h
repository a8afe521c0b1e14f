#pragma once
// Fewer, larger rectangles for the display.
//
// Every rectangle sent to the X server is a request of its own (an image
// put, its bytes and the server's work), and a sky of many meteors changes
// one or two tiles in each row of tiles that a meteor crosses: about 160
// rectangles a frame at 100 meteors per second.  Joining neighbours whose
// joined area is not much larger than theirs sends the same pixels (the
// window's surface holds the whole picture, so any rectangle that covers a
// change is exact) in far fewer requests.
#include <vector>

#include "platform/sdl/scaled_frame.h"

namespace zerath {

// What a request is worth in pixels sent for nothing: a join saves the
// server a request (and the program its bytes), and may cost at most this
// many pixels more than the given rectangles it holds, on average over
// the joins made into one rectangle (two tiles at scale 1).
constexpr long kJoinAllowancePixels = 256;

// Covers every pixel of `rects`, joining each with a rectangle left of it
// or above it where the join is small enough, and leaving out those a join
// already covers.  They come row of tiles by row of tiles, left to right,
// and do not overlap, as a frame gives them; in any other order the
// result still covers them all, with fewer joins.
std::vector<DirtyRect> joinRects(const std::vector<DirtyRect>& rects);

}  // namespace zerath
