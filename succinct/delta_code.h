// Reading one Elias delta code from a stream read most significant bit first
// within each 32-bit word (bit p is bit 31 - (p mod 32) of word p / 32).
#ifndef SUCCINCT_DELTA_CODE_H
#define SUCCINCT_DELTA_CODE_H

namespace delta {

// The 32 stream bits from position p, first bit on top.  Reads word p/32 + 1
// only when p is not word aligned.
inline unsigned int peek32(const unsigned int* stream, unsigned int p) {
    const unsigned int off = p % 32;
    const unsigned int* w = stream + p / 32;
    return off == 0 ? w[0] : (w[0] << off) | (w[1] >> (32 - off));
}

// Decodes the code at *position and advances *position past it.  Reads the
// word after the code's last one, which the stream must have.
inline unsigned int decode(const unsigned int* stream, unsigned int* position) {
    const unsigned int p = *position;
    unsigned int head = peek32(stream, p);
    const unsigned int zeros = __builtin_clz(head);  // M - 1 <= 5, so head != 0
    const unsigned int M = zeros + 1;
    const unsigned int L = (head << zeros) >> (32 - M);
    unsigned int value = 1;
    if (L > 1) value = ((peek32(stream, p + 2 * M - 1) >> 1) | 0x80000000u) >> (32 - L);
    *position = p + L + 2 * M - 2;
    return value;
}

}  // namespace delta

#endif
