// Allocation of the large arrays of the LZ support component and parsers.
#ifndef SUPPORT_LZ_LARGE_ALLOC_H
#define SUPPORT_LZ_LARGE_ALLOC_H

#include <cstddef>
#include <cstdlib>
#include <new>

// malloc-compatible (release with free()), or null.  Blocks of several
// megabytes are aligned to 2 MiB and offered to the kernel for huge pages:
// the parsers read them at random, and with 4 KiB pages nearly every such
// read also misses the TLB.
void* allocateLarge(std::size_t bytes);
// The same, zero-filled (as calloc).
void* allocateLargeZeroed(std::size_t count, std::size_t size);

// Allocator putting a std::vector's storage in allocateLarge blocks.
template <class T>
struct LargeAllocator {
    using value_type = T;
    LargeAllocator() = default;
    template <class U>
    LargeAllocator(const LargeAllocator<U>&) {}
    T* allocate(std::size_t count) {
        void* block = allocateLarge(count * sizeof(T));
        if (!block) throw std::bad_alloc();
        return static_cast<T*>(block);
    }
    void deallocate(T* block, std::size_t) { std::free(block); }
    template <class U>
    bool operator==(const LargeAllocator<U>&) const { return true; }
    template <class U>
    bool operator!=(const LargeAllocator<U>&) const { return false; }
};

#endif
