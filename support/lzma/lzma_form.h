// Layout constants and helpers shared by the adapter's encoder and decoder.
#ifndef SUPPORT_LZMA_LZMA_FORM_H
#define SUPPORT_LZMA_LZMA_FORM_H

#include <lzma.h>

#include <cstdint>

namespace lzma_form {

// Original length (4 bytes) and the format byte.
constexpr unsigned kHeaderBytes = 5;
// Format byte of a stream made by an external encoder (.xz or .lzma file).
constexpr unsigned char kContainer = 0xFF;
// Properties bytes of raw LZMA1 streams lie below 9 * 5 * 5.
constexpr unsigned kPropertiesLimit = 225;
// The in-process encoder's level, and the cap of its dictionary.
constexpr uint32_t kPreset = 6;
constexpr uint32_t kDictionaryCap = 8u << 20;
// Literal context and position bits of the in-process encoder: for byte
// codes the top bit of the previous byte (did it continue a number?) is the
// useful context, and the numbers have no alignment.
constexpr uint32_t kLiteralContextBits = 1;
constexpr uint32_t kPositionBits = 0;
// Memory the decoder of an external encoder's stream may use.
constexpr uint64_t kContainerMemoryLimit = 256u << 20;

// No match reaches further back than the input is long, so a dictionary of
// the input's size (within liblzma's bounds) loses nothing; the decoder
// derives the same size from the stored length.
inline uint32_t dictionary_for(uint32_t length) {
    if (length < LZMA_DICT_SIZE_MIN) return LZMA_DICT_SIZE_MIN;
    return length < kDictionaryCap ? length : kDictionaryCap;
}

inline unsigned char properties_byte(const lzma_options_lzma& o) {
    return static_cast<unsigned char>((o.pb * 5 + o.lp) * 9 + o.lc);
}

inline void set_properties(lzma_options_lzma& o, unsigned char byte) {
    o.lc = byte % 9;
    o.lp = (byte / 9) % 5;
    o.pb = byte / 45;
}

inline void put_u32(unsigned char* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

inline uint32_t get_u32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

}  // namespace lzma_form

#endif
