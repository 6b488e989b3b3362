/*
 * Stores positive integers as Elias delta codes in one bit stream, keeping for every sampling-th
 * value the code's bit position, packed at a fixed width, and the sum of all values before it.
 * Read as lengths of consecutive pieces of 0 .. sum - 1, select gives a piece's last position by
 * decoding forward from the nearest sample, and rank_select counts the pieces ending at or before
 * a position, which rank and access use.
 */
#include "succinct/deltacodes.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <vector>

#include "succinct/delta_code.h"
#include "succinct/packed_fields.h"

namespace {

inline unsigned int bitLength(unsigned int x) { return x == 0 ? 0 : 32 - __builtin_clz(x); }

// Length of the delta code of x >= 1: L + 2M - 2.
inline unsigned int codeLength(unsigned int x) {
    const unsigned int L = bitLength(x);
    // Example: x = 5 has L = 3 and M = 2, so its code 0 11 01 takes 3 + 4 - 2 = 5 bits.
    return L + 2 * bitLength(L) - 2;
}

// Writes the low `len` bits (1..32) of v at stream position p, first bit on
// top, into a zero-filled stream.
inline void put(unsigned int* stream, unsigned int p, unsigned int len, unsigned int v) {
    const unsigned int off = p % 32;
    unsigned int* w = stream + p / 32;
    // The field's first bit lands at bit 63 - off of a 64-bit window; the low half goes to the
    // next word only when the field crosses the word end.
    const uint64_t field = uint64_t(v & (0xFFFFFFFFu >> (32 - len))) << (64 - off - len);
    w[0] |= unsigned(field >> 32);
    if (off + len > 32) w[1] |= unsigned(field);
}

const unsigned int kNone = 0xFFFFFFFFu;

}  // namespace

DeltaCodes::DeltaCodes(unsigned int* values, unsigned int n, unsigned int sampling)
    : codes(nullptr), sampled_pointer(nullptr), sampled_pointer_bits(0), sampled_pointer_nints(0),
      sampled_sum(nullptr), n(n), sampling(sampling), total_size_bits(0) {
    printf("DELTACODES::DELTACODES->SAMPLING set to %u*************\n", sampling);
    if (sampling == 0) throw std::invalid_argument("DeltaCodes: sampling must be at least 1");

    // Positions and sums are 32-bit; a 0 would have no code.  Check both
    // before anything is written.
    uint64_t totalBits = 0, totalSum = 0;
    // Accumulated in 64 bits, which cannot overflow because a 32-bit value's code is at most 42
    // bits.
    for (unsigned int j = 0; j < n; ++j) {
        if (values[j] == 0) throw std::invalid_argument("DeltaCodes: values must be at least 1");
        totalBits += codeLength(values[j]);
        totalSum += values[j];
    }
    if (totalBits > 0xFFFFFFFFu - 64 || totalSum > 0xFFFFFFFFu)
        throw std::length_error("DeltaCodes: sequence too long for 32-bit positions");
    total_size_bits = unsigned(totalBits);

    try {
        build(values);
    } catch (...) {  // out of memory: keep nothing
        delete[] codes;
        delete[] sampled_pointer;
        delete[] sampled_sum;
        throw;
    }
}

void DeltaCodes::build(const unsigned int* values) {
    const unsigned int samples = n / sampling + 1;
    std::vector<unsigned int> positions(samples + 1, 0);
    sampled_sum = new unsigned int[samples + 1]();
    // Zero-filled because put only ORs bits in and the leading zeros are never written; the extra
    // word is the one decode reads past a code's last word.
    codes = new unsigned int[(total_size_bits + 31) / 32 + 1]();

    unsigned int p = 0, t = 0;
    for (unsigned int j = 0; j < n; ++j) {
        if (j % sampling == 0) {
            positions[j / sampling] = p;
            sampled_sum[j / sampling] = t;
        }
        encodeDelta(values[j], codes, &p);
        t += values[j];
    }
    // When n is a multiple of sampling, the loop never reaches sample n / sampling, so the totals
    // are stored for it here; otherwise the loop already filled it.
    if (n % sampling == 0) {
        positions[n / sampling] = p;
        sampled_sum[n / sampling] = t;
    }

    fprintf(stderr, "Pos: %u total_size: %u\n", p, total_size_bits);
    printf("#####DC->maxptr =%u\n", p);
    // Every sampled position is at most the final one, so this width fits them all.
    sampled_pointer_bits = bits(p);
    printf("##### bits per elem in dc->sampled_pointer[] = %u\n", sampled_pointer_bits);

    sampled_pointer_nints = unsigned((uint64_t(samples) * sampled_pointer_bits + 31) / 32);
    sampled_pointer = new unsigned int[sampled_pointer_nints]();
    for (unsigned int j = 0; j < samples; ++j)
        packed::set(sampled_pointer, j, sampled_pointer_bits, positions[j]);
}

DeltaCodes::~DeltaCodes() {
    delete[] codes;
    delete[] sampled_pointer;
    delete[] sampled_sum;
}

unsigned int DeltaCodes::bits(unsigned int x) { return bitLength(x); }

unsigned int DeltaCodes::encodeDelta(unsigned int x, unsigned int* stream, unsigned int* position) {
    const unsigned int L = bitLength(x);
    const unsigned int M = bitLength(L);
    const unsigned int p = *position;
    // Example x = 5: L = 3 goes in 2 bits at p + 1, then the low 2 bits 01 at p + 3, the top 1 of
    // x being implied by L.
    put(stream, p + M - 1, M, L);  // after M - 1 zero bits
    if (L > 1) put(stream, p + 2 * M - 1, L - 1, x);
    *position = p + L + 2 * M - 2;
    return L;
}

unsigned int DeltaCodes::decodeDelta(unsigned int* stream, unsigned int* position) {
    return delta::decode(stream, position);
}

unsigned int DeltaCodes::samplePosition(unsigned int j) const {
    return packed::get(sampled_pointer, j, sampled_pointer_bits);
}

unsigned int DeltaCodes::select(unsigned int i) {
    if (i > n) i = n;
    const unsigned int q = i / sampling;
    unsigned int sum = sampled_sum[q];
    unsigned int p = samplePosition(q);
    for (unsigned int r = i % sampling; r > 0; --r) sum += delta::decode(codes, &p);
    // The sum of the first i values minus one, the last position of piece i; for i = 0 it wraps to
    // 0xFFFFFFFF.
    return sum - 1;
}

unsigned int DeltaCodes::rank_select(unsigned int a, unsigned int* out) {
    const unsigned int c = a + 1;  // pieces k with S(k) <= c end at or before a
    if (c == 0) {  // a = 0xFFFFFFFF lies past every piece
        *out = select(n);
        return n;
    }
    // Each value is at least 1, so the sum before sample k is at least k * sampling and samples
    // past c / sampling already exceed c.
    const unsigned int count = std::min(c / sampling, n / sampling) + 1;
    const unsigned int k = unsigned(std::lower_bound(sampled_sum, sampled_sum + count, c) - sampled_sum);
    if (k < count && sampled_sum[k] == c) {
        *out = a;
        return k * sampling;
    }
    // Sample k - 1 starts below c (entry 0 is 0 and c >= 1): walk its interval.
    const unsigned int e = (k - 1) * sampling;
    unsigned int g = sampled_sum[k - 1];
    unsigned int p = samplePosition(k - 1);
    const unsigned int steps = std::min(sampling, n - e);
    for (unsigned int i = 0; i < steps; ++i) {
        const unsigned int h = g + delta::decode(codes, &p);
        // h is the sum of the first e + i + 1 values; c below it means that piece ends after a.
        // Example: values 3, 2, sampling 1, a = 3 give c = 4 and k = 2, and the walk from sum 3
        // meets h = 5, returning 1 with *out = 2.
        if (c < h) {
            *out = g - 1;
            return e + i;
        }
        if (c == h) {
            *out = a;
            return e + i + 1;
        }
        g = h;
    }
    // Only past the end of the sequence: every piece ends before a.
    *out = g - 1;
    return e + steps;
}

unsigned int DeltaCodes::rank(unsigned int a) {
    unsigned int last;
    return rank_select(a, &last);
}

bool DeltaCodes::access(unsigned int a) {
    unsigned int last;
    rank_select(a, &last);
    return last == a;
}

unsigned int DeltaCodes::size() {
    return 4 * (sampled_pointer_nints + ((total_size_bits + 31) / 32 + 1) + (n / sampling + 1));
}
