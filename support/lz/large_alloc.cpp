/*
 * Requests under 4 MiB come straight from malloc, and larger ones from posix_memalign at 2 MiB
 * alignment, so every block is released with free().
 */
#include "support/lz/large_alloc.h"

#include <sys/mman.h>

#include <cstring>
#include <limits>

void* allocateLarge(std::size_t bytes) {
    const std::size_t huge = std::size_t(2) << 20;
    // A zero-byte request still gets one byte, so null means only that memory ran out.
    if (bytes < 2 * huge) return std::malloc(bytes > 0 ? bytes : 1);
    void* block = nullptr;
    if (posix_memalign(&block, huge, bytes) != 0) return nullptr;
    madvise(block, bytes / huge * huge, MADV_HUGEPAGE);  // only a hint: ignore failure
    return block;
}

void* allocateLargeZeroed(std::size_t count, std::size_t size) {
    // Refuses a count * size that would overflow rather than allocate a wrapped, too small block.
    if (size != 0 && count > std::numeric_limits<std::size_t>::max() / size) return nullptr;
    void* block = allocateLarge(count * size);
    if (block) std::memset(block, 0, count * size);
    return block;
}
