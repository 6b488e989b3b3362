#include "support/memory_bits.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" {

void* Malloc(il_ulong size) {
    // malloc(0) may legally return NULL; ask for one byte so every call
    // hands out a real block.
    void* block = std::malloc(size ? size : 1);
    if (block == nullptr) {
        std::fprintf(stderr, "Malloc: out of memory (%lu bytes requested)\n",
                     static_cast<unsigned long>(size));
        std::exit(1);
    }
    return block;
}

void Free(void* block) { std::free(block); }

unsigned int bits(unsigned int x) {
    return x == 0 ? 0u : 32u - static_cast<unsigned int>(__builtin_clz(x));
}

unsigned int bitread(unsigned int* array, unsigned int pos, unsigned int width) {
    if (width == 0) return 0;
    const unsigned int word = pos / 32, offset = pos % 32;
    std::uint64_t window = array[word];
    // Touch the next word only when the field really reaches into it, so a
    // field ending on the array's last word never reads past it.
    if (offset + width > 32) window |= static_cast<std::uint64_t>(array[word + 1]) << 32;
    return static_cast<unsigned int>((window >> offset) & ((1ull << width) - 1));
}

void bitwrite(unsigned int* array, unsigned int pos, unsigned int width, unsigned int value) {
    if (width == 0) return;
    const unsigned int word = pos / 32, offset = pos % 32;
    const std::uint64_t mask = ((1ull << width) - 1) << offset;
    const std::uint64_t field = (static_cast<std::uint64_t>(value) << offset) & mask;
    array[word] = static_cast<unsigned int>((array[word] & ~mask) | field);
    if (offset + width > 32) {
        const unsigned int high_mask = static_cast<unsigned int>(mask >> 32);
        array[word + 1] = (array[word + 1] & ~high_mask) | static_cast<unsigned int>(field >> 32);
    }
}

}  // extern "C"
