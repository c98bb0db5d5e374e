// The allocator of the arrays that grow with the script: the interned texts and their index.
#ifndef KESTRUNE_BASE_LARGE_ARRAY_ALLOCATOR_H_
#define KESTRUNE_BASE_LARGE_ARRAY_ALLOCATOR_H_

#include <cstddef>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace kestrune {

// Blocks of 4 MiB and more start on a 2 MiB boundary and, on Linux, ask for transparent huge
// pages. A script of millions of distinct texts has an index of tens of megabytes that every new
// text probes at a random place; with 4 KiB pages nearly each probe also missed the address
// translation caches and walked the page tables. Smaller blocks come from the plain heap.
template <typename T>
class LargeArrayAllocator {
 public:
  using value_type = T;

  LargeArrayAllocator() = default;
  template <typename U>
  LargeArrayAllocator(const LargeArrayAllocator<U>&) {}  // NOLINT: converting, as allocators do

  T* allocate(std::size_t count) {
    const std::size_t bytes = count * sizeof(T);
    if (bytes < kLargeBlock) return static_cast<T*>(::operator new(bytes));
    void* const block = ::operator new (bytes, std::align_val_t{kHugePage});
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    // Only a hint: where the system has no huge pages to give, the block works as it is.
    ::madvise(block, bytes, MADV_HUGEPAGE);
#endif
    return static_cast<T*>(block);
  }

  void deallocate(T* block, std::size_t count) {
    const std::size_t bytes = count * sizeof(T);
    if (bytes < kLargeBlock) {
      ::operator delete(block);
    } else {
      ::operator delete (block, std::align_val_t{kHugePage});
    }
  }

  friend bool operator==(const LargeArrayAllocator&, const LargeArrayAllocator&) { return true; }

 private:
  static constexpr std::size_t kHugePage = std::size_t{2} << 20;
  static constexpr std::size_t kLargeBlock = std::size_t{4} << 20;
};

}  // namespace kestrune

#endif  // KESTRUNE_BASE_LARGE_ARRAY_ALLOCATOR_H_
