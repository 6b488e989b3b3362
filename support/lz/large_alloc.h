// Allocation of the large arrays of the LZ support component.
#ifndef SUPPORT_LZ_LARGE_ALLOC_H
#define SUPPORT_LZ_LARGE_ALLOC_H

#include <cstddef>

// malloc-compatible (release with free()), or null.  Blocks of several
// megabytes are aligned to 2 MiB and offered to the kernel for huge pages:
// the parsers read them at random, and with 4 KiB pages nearly every such
// read also misses the TLB.
void* allocateLarge(std::size_t bytes);

#endif
