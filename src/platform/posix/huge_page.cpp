#include "platform/posix/huge_page.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstring>

namespace zerath {

namespace {
size_t roundUp(size_t bytes, size_t unit) { return (bytes + unit - 1) / unit * unit; }
}  // namespace

// A mapping one huge page longer than asked, so that an aligned stretch lies
// inside it; the rest is given back.
HugePageBlock::HugePageBlock(size_t bytes) {
  const size_t wanted = roundUp(bytes == 0 ? 1 : bytes, kHugePage);
  const size_t spare = wanted + kHugePage;
  void* base = mmap(nullptr, spare, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (base == MAP_FAILED) {
    data_ = ::operator new (bytes == 0 ? 1 : bytes, std::align_val_t{alignof(std::max_align_t)});
    std::memset(data_, 0, bytes);
    return;
  }
  const uintptr_t start = reinterpret_cast<uintptr_t>(base);
  const uintptr_t aligned = roundUp(start, kHugePage);
  if (aligned > start) munmap(base, aligned - start);
  const size_t tail = spare - (aligned - start) - wanted;
  if (tail > 0) munmap(reinterpret_cast<void*>(aligned + wanted), tail);
  data_ = reinterpret_cast<void*>(aligned);
  mappedBytes_ = wanted;
  madvise(data_, mappedBytes_, MADV_HUGEPAGE);  // a hint: a system without them ignores it
}

HugePageBlock::~HugePageBlock() {
  if (mapped())
    munmap(data_, mappedBytes_);
  else
    ::operator delete (data_, std::align_val_t{alignof(std::max_align_t)});
}

}  // namespace zerath
