// Byte codes of gap numbers.
//
// A list of internal values v[0] < v[1] < ... (document id + 1) is coded as
// the numbers t[0] = v[0] - 1, t[k] = v[k] - v[k-1] - 1.  A number is
// written in 7-bit groups, least significant first; every byte but the last
// has its high bit set.  Decoding keeps s (starting at 0), adds t + 1 per
// number, and delivers the document id s - 1.
//
// Readers never go past the end of their byte range, and take at most five
// bytes for one number, so damaged bytes cannot make them overrun.
#ifndef IL_VBYTE_LZMA_BYTE_CODE_H
#define IL_VBYTE_LZMA_BYTE_CODE_H

#include <cstdint>
#include <cstddef>

namespace byte_code {

constexpr unsigned kMaxBytes = 5;  // of one 32-bit number

inline unsigned length_of(uint32_t t) {
    unsigned n = 1;
    while (t >= 128) {
        t >>= 7;
        ++n;
    }
    return n;
}

inline unsigned char* put(unsigned char* p, uint32_t t) {
    while (t >= 128) {
        *p++ = static_cast<unsigned char>((t & 0x7F) | 0x80);
        t >>= 7;
    }
    *p++ = static_cast<unsigned char>(t);
    return p;
}

// Reads one number from [p, end); p < end.
inline const unsigned char* get(const unsigned char* p, const unsigned char* end, uint32_t& t) {
    uint32_t b = *p++;
    t = b & 0x7F;
    for (unsigned shift = 7; b >= 128 && p < end && shift < 7 * kMaxBytes; shift += 7) {
        b = *p++;
        t |= (b & 0x7F) << shift;
    }
    return p;
}

// Reads one number whose first byte has its high bit set, knowing that
// kMaxBytes bytes are readable.
inline const unsigned char* get_long(const unsigned char* p, uint32_t& t) {
    uint32_t b = p[1];
    t = (p[0] & 0x7Fu) | (b & 0x7F) << 7;
    if (b < 128) return p + 2;
    b = p[2];
    t |= (b & 0x7F) << 14;
    if (b < 128) return p + 3;
    b = p[3];
    t |= (b & 0x7F) << 21;
    if (b < 128) return p + 4;
    t |= uint32_t(p[4]) << 28;
    return p + 5;
}

// Decodes the document ids of [p, end), at most `limit` of them, into out.
// Returns how many were delivered.
inline unsigned decode(const unsigned char* p, const unsigned char* end, unsigned limit,
                       uint32_t* out) {
    uint32_t id = UINT32_MAX;  // s - 1 with s = 0; every number adds t + 1
    unsigned k = 0;
    // Fast part: blocks of eight numbers with room for them on both sides,
    // so no bound is tested inside a block (unrolling pays off here).
    constexpr unsigned kBlock = 8;
    while (limit - k >= kBlock && static_cast<size_t>(end - p) >= kBlock * kMaxBytes) {
        for (unsigned j = 0; j < kBlock; ++j) {
            const uint32_t b = *p;
            if (b < 128) {
                ++p;
                id += b + 1;
            } else {
                uint32_t t;
                p = get_long(p, t);
                id += t + 1;
            }
            out[k++] = id;
        }
    }
    while (k < limit && p < end) {
        uint32_t t;
        p = get(p, end, t);
        id += t + 1;
        out[k++] = id;
    }
    return k;
}

// Walks a stream one document id at a time.
class Cursor {
public:
    Cursor(const unsigned char* p, const unsigned char* end, unsigned count)
        : p_(p), end_(end), left_(count) {}
    // Moves to the next id; false when the stream is used up.
    bool next() {
        if (left_ == 0 || p_ >= end_) return false;
        --left_;
        uint32_t t;
        p_ = get(p_, end_, t);
        id_ += t + 1;
        return true;
    }
    uint32_t id() const { return id_; }
    const unsigned char* position() const { return p_; }

private:
    const unsigned char* p_;
    const unsigned char* end_;
    unsigned left_;
    uint32_t id_ = UINT32_MAX;
};

}  // namespace byte_code

#endif
