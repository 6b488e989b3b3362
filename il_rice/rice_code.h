// The Rice code of x with parameter b (0..31): a b-bit field holding
// x mod 2^b, then floor(x / 2^b) one-bits, then a zero-bit.  Bit p of a code
// stream is bit p % 32 of 32-bit word p / 32 (little-endian, so also bit
// p % 8 of byte p / 8).  Private to the library.
#ifndef IL_RICE_RICE_CODE_H
#define IL_RICE_RICE_CODE_H

#include <cstdint>
#include <cstring>

#if __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "the code stream is read as little-endian bytes"
#endif

inline uint64_t rice_code_length(uint32_t x, unsigned b) {
    return static_cast<uint64_t>(b) + (x >> b) + 1;
}

// The parameter rule: b = floor(log2(q)) for q = floor(sum / count) >= 2,
// else 0.  No numbers at all (an empty list) also gives 0.
inline unsigned rice_parameter_of(uint64_t sum, uint64_t count) {
    if (count == 0) return 0;
    uint32_t q = static_cast<uint32_t>(sum / count);
    unsigned b = 0;
    while (q > 1) {
        q >>= 1;
        ++b;
    }
    return b;
}

// Appends codes to a zero-based bit stream a 32-bit word at a time.  The
// result is bit for bit what writing every field and bit one by one gives;
// the word holding the last bit is written whole, its unused bits zero.
class RiceWriter {
public:
    explicit RiceWriter(uint32_t* words) : out_(words) {}

    void put_code(uint32_t x, unsigned b) {
        uint32_t ones = x >> b;
        const uint32_t field = x & ((1u << b) - 1);
        if (b + ones < 32) {
            put(field | (((1u << ones) - 1) << b), b + ones + 1);
            return;
        }
        put(field, b);
        for (; ones >= 32; ones -= 32) put(0xFFFFFFFFu, 32);
        put((1u << ones) - 1, ones + 1);  // the last ones and the closing zero
    }

    uint64_t position() const { return written_; }

    // Stores the partly filled last word.
    void finish() {
        if (fill_ != 0) *out_ = static_cast<uint32_t>(acc_);
    }

private:
    void put(uint32_t value, unsigned count) {  // count <= 32, value < 2^count
        acc_ |= static_cast<uint64_t>(value) << fill_;
        fill_ += count;
        written_ += count;
        if (fill_ >= 32) {
            *out_++ = static_cast<uint32_t>(acc_);
            acc_ >>= 32;
            fill_ -= 32;
        }
    }

    uint32_t* out_;
    uint64_t acc_ = 0;
    unsigned fill_ = 0;
    uint64_t written_ = 0;
};

// The bits from `pos` on: at least 57 of them are valid (64 - pos % 8).
// The 8 bytes from byte pos / 8 must be readable.
inline uint64_t rice_window(const uint32_t* words, uint64_t pos) {
    uint64_t w;
    std::memcpy(&w, reinterpret_cast<const unsigned char*>(words) + (pos >> 3), sizeof w);
    return w >> (pos & 7);
}

// Number of consecutive one-bits at the bottom of w (64 when all are ones).
inline unsigned rice_trailing_ones(uint64_t w) {
    return ~w == 0 ? 64u : static_cast<unsigned>(__builtin_ctzll(~w));
}

// Reads the code at *pos and moves *pos past it.  The value is what adding
// 2^b per one-bit to the field gives in unsigned 32-bit arithmetic.  The
// unary part must end before the stream's readable end (a zero word there
// guarantees it).
inline uint32_t rice_read_code(const uint32_t* words, uint64_t* pos, unsigned b) {
    uint64_t p = *pos;
    const uint64_t w = rice_window(words, p);
    const uint32_t field = static_cast<uint32_t>(w & ((1ull << b) - 1));
    const unsigned valid = 64 - static_cast<unsigned>(p & 7) - b;  // bits after the field
    const unsigned ones = rice_trailing_ones(w >> b);
    if (ones < valid) {  // the closing zero is inside the window: the usual case
        *pos = p + b + ones + 1;
        return field + (ones << b);
    }
    // A long unary part: count it window by window.
    uint32_t x = field + (valid << b);
    p += b + valid;
    for (;;) {
        const unsigned avail = 64 - static_cast<unsigned>(p & 7);
        const unsigned run = rice_trailing_ones(rice_window(words, p));
        if (run < avail) {
            *pos = p + run + 1;
            return x + (run << b);
        }
        x += avail << b;
        p += avail;
    }
}

#endif
