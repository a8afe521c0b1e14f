#pragma once
// An object that every tick reads and writes all over (the raster), in
// memory the system may back with one huge page (Linux's transparent huge
// pages, where they are on "madvise" or "always").
//
// The program sleeps between frames, and after a sleep the processor has
// forgotten where the 4 kB pages of such an object lie: the raster's 300 kB
// are 75 of them, and a tick pays a walk of the page tables for each one it
// touches.  One huge page is found with one walk.
#include <cstddef>
#include <new>

namespace zerath {

// At least `bytes` of zeroed memory, aligned to a huge page (2 MB) where
// the system maps it so, for as long as the block lives.
class HugePageBlock {
 public:
  static constexpr size_t kHugePage = size_t{2} << 20;
  explicit HugePageBlock(size_t bytes);
  ~HugePageBlock();
  HugePageBlock(const HugePageBlock&) = delete;
  HugePageBlock& operator=(const HugePageBlock&) = delete;

  void* data() const { return data_; }
  // False when the system gave no such mapping and the memory is the
  // ordinary heap's.
  bool mapped() const { return mappedBytes_ > 0; }

 private:
  void* data_ = nullptr;
  size_t mappedBytes_ = 0;  // of the mapping at data_; 0 for the heap's memory
};

// A T made in a HugePageBlock of its own.
template <class T>
class InHugePage {
 public:
  InHugePage() : block_(sizeof(T)), object_(new (block_.data()) T) {}
  ~InHugePage() { object_->~T(); }
  InHugePage(const InHugePage&) = delete;
  InHugePage& operator=(const InHugePage&) = delete;

  T& operator*() const { return *object_; }
  T* operator->() const { return object_; }
  const HugePageBlock& block() const { return block_; }

 private:
  HugePageBlock block_;
  T* object_;
};

}  // namespace zerath
