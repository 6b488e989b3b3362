// A sequence of positive integers w[0..n-1] stored as Elias delta codes,
// sampled every `sampling` elements.
//
// With S(k) = w[0] + ... + w[k-1], the sequence reads as a bit vector of
// S(n) bits whose set bits are the positions S(k) - 1 (the last position of
// each piece when the values are piece lengths).  Queries decode at most one
// sampling interval.
//
// The code stream is read most significant bit first within each word: bit p
// is bit 31 - (p mod 32) of word p/32.  The sampled stream positions are
// packed least significant bit first, sampled_pointer_bits bits each.
#ifndef SUCCINCT_DELTACODES_H
#define SUCCINCT_DELTACODES_H

class DeltaCodes {
public:
    // Codes values[0..n-1] (read, not kept) and prints four progress lines.
    // Every value must be at least 1 and sampling at least 1
    // (std::invalid_argument otherwise); the stream and S(n) must fit
    // 32-bit positions (std::length_error otherwise).
    DeltaCodes(unsigned int* values, unsigned int n, unsigned int sampling);
    virtual ~DeltaCodes();
    DeltaCodes(const DeltaCodes&) = delete;
    DeltaCodes& operator=(const DeltaCodes&) = delete;

    // Appends the code of x >= 1 at bit *position of a zero-filled stream,
    // advances *position by its length and returns the bit length of x.
    unsigned int encodeDelta(unsigned int x, unsigned int* stream, unsigned int* position);
    // Decodes the code at *position and advances *position past it.
    unsigned int decodeDelta(unsigned int* stream, unsigned int* position);

    // S(i) - 1 for 0 <= i <= n, the end of piece i - 1; select(0) = 0xFFFFFFFF.
    // i > n is taken as n.
    unsigned int select(unsigned int i);
    // For a < S(n): returns r, the number of pieces ending at or before a, and
    // stores S(r) - 1 in *out (0xFFFFFFFF when r = 0).  a >= S(n) gives n.
    unsigned int rank_select(unsigned int a, unsigned int* out);
    unsigned int rank(unsigned int a);
    // Whether a piece ends at a.
    bool access(unsigned int a);

    unsigned int get_n() { return n; }
    unsigned int get_total_size_bits() { return total_size_bits; }
    unsigned int get_sampled_pointer_bits() { return sampled_pointer_bits; }
    unsigned int get_sampled_pointer_nints() { return sampled_pointer_nints; }
    // Bytes of the three arrays; the object's own record is not counted.
    unsigned int size();

    // Number of right shifts that bring x to 0.
    unsigned int bits(unsigned int x);

protected:
    unsigned int* codes;
    unsigned int* sampled_pointer;
    unsigned int sampled_pointer_bits;
    unsigned int sampled_pointer_nints;
    unsigned int* sampled_sum;
    unsigned int n;
    unsigned int sampling;
    unsigned int total_size_bits;

private:
    void build(const unsigned int* values);
    unsigned int samplePosition(unsigned int j) const;
};

#endif
