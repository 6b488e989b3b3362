/*
 * Checks the support library of the LZ parsers against naive references. The covered parts are
 * reading, saving and reversing texts, the suffix array with its C and L arrays, range-minimum
 * queries, the TreeList successor structure, the nanosecond timer, and the FirstOccurrences table
 * of frequent short strings. Buffers returned by readText, reverseText, getSA, getC and getL are
 * released with std::free, and every random case is seeded so runs repeat.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <random>
#include <set>
#include <thread>

#include "support/lz/first_occurrences.h"
#include "support/lz/rmq.h"
#include "support/lz/suffix_structures.h"
#include "support/lz/text.h"
#include "support/lz/timer.h"
#include "support/lz/tree_list.h"
#include "tests/lz/parse_files.h"

TEST(LzText, ReadsSavesAndReverses) {
    const std::string text = "abcd$";
    ASSERT_TRUE(saveText(reinterpret_cast<const unsigned char*>(text.data()), text.size(), "saved.txt"));
    unsigned int n = 0;
    // readText reports the byte count through its out parameter.
    unsigned char* read = readText("saved.txt", &n);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(read), n), text);
    unsigned char* reversed = reverseText(read, n);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(reversed), n), "dcba$");
    std::free(read);
    std::free(reversed);
}

TEST(LzText, MissingFileIsNullAndEmptyFileHasNoBytes) {
    unsigned int n = 7;
    EXPECT_EQ(readText("no_such_file", &n), nullptr);
    // A missing file also resets the length to zero.
    EXPECT_EQ(n, 0u);
    writeFile("empty.txt", "");
    unsigned char* empty = readText("empty.txt", &n);
    // An empty file gives a non-null buffer of length zero, so only null signals a missing file.
    EXPECT_NE(empty, nullptr);
    EXPECT_EQ(n, 0u);
    std::free(empty);
    // Saving into a directory that does not exist returns false.
    EXPECT_FALSE(saveText(reinterpret_cast<const unsigned char*>("x"), 1, "no_such_dir/x"));
}

TEST(LzSuffixStructures, MatchNaiveDefinitions) {
    for (unsigned seed = 0; seed < 5; seed++) {
        // Seed 0 draws from one letter, so its suffixes differ only by length.
        std::string s = randomText(300 + seed, 1 + seed, seed) + "$";
        s[7] = '\xF0';  // bytes compare as unsigned
        const unsigned char* B = reinterpret_cast<const unsigned char*>(s.data());
        unsigned int n = s.size();
        unsigned int* sa = getSA(B, n, "unused", nullptr);
        std::vector<unsigned int> expected(n);
        std::iota(expected.begin(), expected.end(), 0u);
        std::sort(expected.begin(), expected.end(),
                  [&](unsigned a, unsigned b) { return s.compare(a, std::string::npos, s, b, std::string::npos) < 0; });
        ASSERT_EQ(std::vector<unsigned int>(sa, sa + n), expected);

        unsigned int* C = getC(sa, B, n);
        unsigned char* L = getL(sa, B, n);
        // C has 257 entries: C[c] counts bytes smaller than c, so C[256] equals n.
        for (int c = 0; c <= 256; c++)
            EXPECT_EQ(C[c], std::count_if(B, B + n, [&](unsigned char b) { return b < c; }));
        // L[i] is the byte before suffix sa[i], wrapping to the last byte for the suffix at 0.
        for (unsigned i = 0; i < n; i++) EXPECT_EQ(L[i], sa[i] ? B[sa[i] - 1] : B[n - 1]);
        std::free(sa);
        std::free(C);
        std::free(L);
    }
}

TEST(LzRmq, AgreesWithScanOnEverySize) {
    std::mt19937 rng(5);
    // Sizes sit at and around 32, 64 and 1024 and reach past 70000.
    for (unsigned n : {1u, 2u, 31u, 32u, 33u, 64u, 65u, 1000u, 1024u, 1025u, 4099u, 70001u}) {
        std::vector<int> A(n);
        for (int& a : A) a = static_cast<int>(rng() % 1000);  // with ties: leftmost wins
        RMQ rmq(A.data(), n);
        for (int q = 0; q < 3000; q++) {
            unsigned i = rng() % n, j = rng() % n;
            // One query in three spans at most 70 entries and one at most 3000, so both short and
            // long ranges are covered.
            if (q % 3 == 0) j = std::min(n - 1, i + static_cast<unsigned>(rng() % 70));
            if (q % 3 == 1) j = std::min(n - 1, i + static_cast<unsigned>(rng() % 3000));
            if (i > j) std::swap(i, j);
            // min_element returns the first minimum, matching the leftmost tie expected of minpos.
            unsigned expected = std::min_element(A.begin() + i, A.begin() + j + 1) - A.begin();
            ASSERT_EQ(rmq.minpos(i, j), expected) << "n=" << n << " [" << i << "," << j << "]";
        }
        // A reversed range and a range ending at n both give NONE.
        EXPECT_EQ(rmq.minpos(1, 0), RMQ::NONE);
        EXPECT_EQ(rmq.minpos(0, n), RMQ::NONE);
    }
    RMQ empty(nullptr, 0);
    EXPECT_EQ(empty.minpos(0, 0), RMQ::NONE);
}

TEST(LzTreeList, SuccessorsMatchAnOrderedSet) {
    std::mt19937 rng(9);
    // Grown row by row, or sized for every row beforehand.
    for (bool reserved : {false, true})
    for (unsigned universe : {100u, 5000u, 3000000u}) {
        TreeList* list = newTreeList();
        if (reserved) reserveRows(list, universe + 100);
        std::set<unsigned> reference;
        // A new list has no member, so every successor query gives -1.
        EXPECT_EQ(nextValue(list, 0), -1);
        list->firstValue = universe / 2;  // seeded directly, as the parsers do
        reference.insert(universe / 2);
        for (int k = 0; k < 2000; k++) {
            unsigned row = rng() % universe;
            addValue(list, row);
            reference.insert(row);
            unsigned x = rng() % (universe + 100);
            auto it = reference.lower_bound(x);
            // nextValue gives the smallest member at or above x, or -1; x reaches up to 99 past
            // the universe.
            ASSERT_EQ(nextValue(list, x), it == reference.end() ? -1L : static_cast<long>(*it)) << x;
            // Bounded ranges, short (read from the bottom level) and long.
            unsigned end = x + (k % 2 ? rng() % 700 : rng() % 100000);
            // The member must also lie below end, which is excluded.
            long below = it == reference.end() || *it >= end ? -1L : static_cast<long>(*it);
            ASSERT_EQ(nextValueBelow(list, x, end), below) << x << " " << end;
        }
        // Edge queries at 0, at the last row, at the largest member and just past it.
        for (unsigned x : {0u, universe - 1, *reference.rbegin(), *reference.rbegin() + 1}) {
            auto it = reference.lower_bound(x);
            EXPECT_EQ(nextValue(list, x), it == reference.end() ? -1L : static_cast<long>(*it));
        }
        freeTreeList(list);
    }
}

TEST(LzTreeList, FirstValueAloneIsAMember) {
    TreeList* list = newTreeList();
    list->firstValue = 42;
    EXPECT_EQ(nextValue(list, 0), 42);
    EXPECT_EQ(nextValue(list, 42), 42);
    EXPECT_EQ(nextValue(list, 43), -1);
    // end is exclusive: [0, 42) misses 42, while [0, 43) finds it.
    EXPECT_EQ(nextValueBelow(list, 0, 42), -1);
    EXPECT_EQ(nextValueBelow(list, 0, 43), 42);
    // No reserveRows was called, yet a value this large must still be found afterwards.
    addValue(list, 100000000u);  // far beyond the rows seen so far
    EXPECT_EQ(nextValue(list, 43), 100000000L);
    freeTreeList(list);
}

TEST(LzTimer, MeasuresNanosecondsSinceStart) {
    startTime();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    long long elapsed = endTime2();
    // Thirty milliseconds of sleep must read as at least 25 million nanoseconds.
    EXPECT_GE(elapsed, 25000000LL);
    EXPECT_LT(elapsed, 2000000000LL);
    // A restart measures from the previous start and then starts afresh.
    long long first = restartTime();
    // The first restart still measures from startTime, so it covers at least the earlier reading.
    EXPECT_GE(first, elapsed);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    long long second = restartTime();
    // The second restart measures only from the first restart, about the 10 ms sleep.
    EXPECT_GE(second, 8000000LL);
    EXPECT_LT(second, first + 1000000000LL);
}

// Every string of 1 to MAX_LENGTH bytes of a text, looked up by position and
// by key, against its occurrences counted in the suffix array.
TEST(LzFirstOccurrences, KeepsExactlyTheFrequentStrings) {
    for (int alphabet : {2, 4, 26}) {
        const std::string text = randomText(3000, alphabet, 31) + "$";
        const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
        const unsigned n = text.size();
        unsigned* sa = getSA(bytes, n, nullptr, nullptr);
        const unsigned minCount = 5;
        // Strings with fewer than minCount occurrences must be left out; the last argument is
        // passed as n.
        FirstOccurrences table(bytes, sa, n, minCount, n);
        for (unsigned at = 0; at < n; at += 5) {
            // at + length < n keeps every tested string before the final '$'.
            for (unsigned length = 1; length <= FirstOccurrences::MAX_LENGTH && at + length < n; length++) {
                // Rows whose suffixes start with text[at .. at+length-1].
                auto below = [&](unsigned row) { return text.compare(sa[row], length, text, at, length) < 0; };
                auto within = [&](unsigned row) { return text.compare(sa[row], length, text, at, length) == 0; };
                unsigned first = 0, count = 0, leftmost = n;
                for (unsigned row = 0; row < n; row++) {
                    // Rows sorting below the string form a prefix of the suffix array, so first
                    // ends as the first row that starts with it.
                    if (below(row)) first = row + 1;
                    if (within(row)) count++, leftmost = std::min(leftmost, sa[row]);
                }
                const FirstOccurrences::Occurrences* kept = table.find(at, length);
                // The table must hold a string exactly when the string occurs at least minCount
                // times.
                ASSERT_EQ(kept != nullptr, count >= minCount) << at << " " << length;
                uint64_t window = 0;
                // window holds up to 8 bytes from at, with zeros past the text's end, and key
                // forms the lookup key from it and the length.
                std::memcpy(&window, bytes + at, std::min(8u, n - at));
                // Lookup by key must return the same entry as lookup by position, or null for
                // both.
                EXPECT_EQ(table.find(FirstOccurrences::key(window, length)), kept);
                if (!kept) continue;
                // first is the leftmost text position; firstRow and rowCount give the block of
                // rows holding the occurrences.
                EXPECT_EQ(kept->first, leftmost);
                EXPECT_EQ(kept->firstRow, first);
                EXPECT_EQ(kept->rowCount, count);
            }
        }
        std::free(sa);
    }
}
