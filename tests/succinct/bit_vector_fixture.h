// Random bit vectors in the word layout of the succinct structures, with a
// plain std::vector<bool> copy to answer queries by brute force.
#ifndef TESTS_SUCCINCT_BIT_VECTOR_FIXTURE_H
#define TESTS_SUCCINCT_BIT_VECTOR_FIXTURE_H

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

struct RandomBits {
    std::vector<bool> bits;

    RandomBits(unsigned n, double density, unsigned seed) : bits(n) {
        std::mt19937 gen(seed);
        std::bernoulli_distribution coin(density);
        for (unsigned i = 0; i < n; ++i) bits[i] = coin(gen);
    }

    // n/32 + 1 words from new[], every bit past n clear.
    unsigned* words() const {
        unsigned* w = new unsigned[bits.size() / 32 + 1]();
        for (unsigned i = 0; i < bits.size(); ++i)
            if (bits[i]) w[i / 32] |= 1u << (i % 32);
        return w;
    }
};

// The whole content of a stream, from its start.
inline std::string stream_bytes(FILE* f) {
    std::string s;
    rewind(f);
    for (int c; (c = fgetc(f)) != EOF;) s.push_back(char(c));
    return s;
}

// A temporary stream holding `bytes`, positioned at its start.
inline FILE* stream_of(const std::string& bytes) {
    FILE* f = tmpfile();
    fwrite(bytes.data(), 1, bytes.size(), f);
    rewind(f);
    return f;
}

// Code of the stream constructor of T (BitRankW32Int, BitMapW32Int) on `bytes`.
template <class T>
int load_code(const std::string& bytes) {
    FILE* f = stream_of(bytes);
    int code = -1;
    T loaded(f, &code);
    fclose(f);
    return code;
}

// A refused load reports `expected` and leaves an empty object owning nothing.
template <class T>
void expect_refused_load(const std::string& bytes, int expected) {
    FILE* f = stream_of(bytes);
    int code = -1;
    T loaded(f, &code);
    fclose(f);
    EXPECT_EQ(code, expected) << "stream of " << bytes.size() << " bytes";
    EXPECT_FALSE(loaded.ownsArray);
    EXPECT_EQ(loaded.bitArray, nullptr);
    EXPECT_EQ(loaded.length, 0u);
}

#endif
