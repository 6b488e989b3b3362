/*
 * Tests static_permutation_mrrr, built from an element array, a parameter t and a bit-sequence
 * builder, which answers pi and its inverse rev_pi. Each check goes through build, which deletes
 * the builder right after construction, and through expectInverse, which compares both directions
 * with the array. Further tests cover saving and loading through a FILE, and a null load with a
 * message on stderr for damaged or oversized data. The brw32 bit-sequence builder is checked on
 * its own at the end.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <numeric>
#include <random>
#include <vector>

#include "succinct/static_bitsequence_builder_brw32.h"
#include "succinct/static_permutation_mrrr.h"
#include "tests/support/capture_output.h"

namespace {

std::unique_ptr<static_permutation_mrrr> build(std::vector<unsigned int>& elements, unsigned int t) {
    // The builder goes away right after the constructor, as the parsers do it.
    static_bitsequence_builder* builder = new static_bitsequence_builder_brw32(20);
    auto p = std::make_unique<static_permutation_mrrr>(elements.data(), elements.size(), t, builder);
    delete builder;
    return p;
}

std::vector<unsigned int> randomPermutation(unsigned int n, unsigned seed) {
    std::vector<unsigned int> elements(n);
    std::iota(elements.begin(), elements.end(), 0u);
    // The shuffle is seeded, so the same n and seed rebuild the same permutation, which
    // SaveLoadRoundTrip relies on.
    std::shuffle(elements.begin(), elements.end(), std::mt19937(seed));
    return elements;
}

void expectInverse(static_permutation& p, const std::vector<unsigned int>& elements, unsigned step = 1) {
    // step lets the large cases check only every step-th position.
    for (unsigned int i = 0; i < elements.size(); i += step) {
        ASSERT_EQ(p.pi(i), elements[i]);
        // The value elements[i] must map back to position i.
        ASSERT_EQ(p.rev_pi(elements[i]), i);
    }
}

// A permutation written to the base class's signatures: it must override
// every pure operation, or it would stay abstract and not compile here.
class Identity final : public static_permutation {
public:
    explicit Identity(unsigned int n) : n(n) {}
    unsigned int pi(unsigned int i) override { return i; }
    unsigned int rev_pi(unsigned int j) override { return j; }
    int save(FILE*) override { return 0; }
    unsigned int size() override { return n; }

private:
    unsigned int n;
};

}  // namespace

TEST(Permutation, AClassWithTheBaseSignaturesOverridesThem) {
    // Held through a base-class pointer, so each call goes through an override.
    std::unique_ptr<static_permutation> p = std::make_unique<Identity>(4);
    std::vector<unsigned int> identity = {0, 1, 2, 3};
    expectInverse(*p, identity);
    EXPECT_EQ(p->size(), 4u);
}

TEST(Permutation, SmallExample) {
    // Here pi(0) = 2, and rev_pi(1) = 3 because elements[3] = 1.
    std::vector<unsigned int> elements = {2, 0, 3, 1};
    // t = 32 exceeds the number of elements.
    for (unsigned int t : {1u, 2u, 32u}) {
        auto p = build(elements, t);
        EXPECT_EQ(p->pi(0), 2u);
        EXPECT_EQ(p->rev_pi(2), 0u);
        EXPECT_EQ(p->rev_pi(1), 3u);
        expectInverse(*p, elements);
    }
}

TEST(Permutation, CycleShapesAroundT) {
    const unsigned int t = 8;
    std::vector<std::vector<unsigned int>> shapes;
    // Cycle lengths from 1 to 1000, several just around t and 2t.
    for (unsigned int length : {1u, 2u, t - 1, t, t + 1, 2 * t, 2 * t + 1, 1000u}) {
        std::vector<unsigned int> cycle(length);  // one cycle i -> i + 1 mod length
        for (unsigned int i = 0; i < length; i++) cycle[i] = (i + 1) % length;
        shapes.push_back(cycle);
    }
    std::vector<unsigned int> reversal(999);
    // Reversing 999 elements gives 499 two-element cycles and the fixed point 499.
    for (unsigned int i = 0; i < reversal.size(); i++) reversal[i] = reversal.size() - 1 - i;
    shapes.push_back(reversal);
    for (auto& elements : shapes) {
        auto p = build(elements, t);
        expectInverse(*p, elements);
    }
}

TEST(Permutation, MillionElementsWithSeveralT) {
    std::vector<unsigned int> elements = randomPermutation(1000000, 7);
    for (unsigned int t : {1u, 5u, 32u}) expectInverse(*build(elements, t), elements);
    // With t = 1000 only every 97th position is checked.
    expectInverse(*build(elements, 1000), elements, 97);
    // Larger t, smaller representation.
    EXPECT_GT(build(elements, 4)->size(), build(elements, 64)->size());
}

TEST(Permutation, SaveLoadRoundTrip) {
    std::vector<unsigned int> elements = randomPermutation(5000, 3);
    auto p = build(elements, 16);
    FILE* f = std::tmpfile();
    ASSERT_EQ(p->save(f), 0);
    // Bytes written after the saved data show whether load stops at its own end.
    std::fputs("tail", f);
    std::rewind(f);
    std::unique_ptr<static_permutation_mrrr> loaded(static_permutation_mrrr::load(f));
    ASSERT_NE(loaded, nullptr);
    char tail[5] = {};
    EXPECT_EQ(std::fread(tail, 1, 4, f), 4u);  // the load read exactly its own bytes
    EXPECT_STREQ(tail, "tail");
    std::fclose(f);
    // The source array is zeroed and the original object dropped, so only the loaded data can
    // answer.
    elements.assign(elements.size(), 0);  // the loaded copy depends on nothing of the original
    p.reset();
    // The same seed rebuilds the original elements for the comparison.
    std::vector<unsigned int> original = randomPermutation(5000, 3);
    expectInverse(*loaded, original);
    // The loaded copy must report the same size as a fresh build with t = 16.
    EXPECT_EQ(loaded->size(), build(original, 16)->size());
}

TEST(Permutation, WrongTagLoadsAsNullWithoutReadingOn) {
    FILE* f = std::tmpfile();
    // The first word is read as a tag, and 3 is not accepted.
    unsigned int words[2] = {3, 99};
    std::fwrite(words, sizeof(unsigned int), 2, f);
    std::rewind(f);
    EXPECT_EQ(static_permutation_mrrr::load(f), nullptr);
    // The load stops after the four bytes of the tag.
    EXPECT_EQ(std::ftell(f), 4);
    std::fclose(f);
    FILE* empty = std::tmpfile();
    // An empty stream also loads as null.
    EXPECT_EQ(static_permutation_mrrr::load(empty), nullptr);
    std::fclose(empty);
}

TEST(Permutation, DamagedDataLoadsAsNull) {
    std::vector<unsigned int> elements = randomPermutation(300, 4);
    auto p = build(elements, 4);
    FILE* f = std::tmpfile();
    ASSERT_EQ(p->save(f), 0);
    long size = std::ftell(f);
    std::rewind(f);
    std::vector<unsigned char> bytes(size);
    ASSERT_EQ(std::fread(bytes.data(), 1, size, f), static_cast<size_t>(size));
    std::fclose(f);

    auto loadFrom = [](const std::vector<unsigned char>& data) {
        FILE* g = std::tmpfile();
        std::fwrite(data.data(), 1, data.size(), g);
        std::rewind(g);
        static_permutation_mrrr* loaded = nullptr;
        std::string err = capture_output([&] { loaded = static_permutation_mrrr::load(g); }).err;
        std::fclose(g);
        return std::make_pair(loaded, err);
    };
    // Cutting 3 bytes leaves the last word incomplete.
    std::vector<unsigned char> truncated(bytes.begin(), bytes.end() - 3);
    std::vector<unsigned char> duplicate = bytes;
    // The element words start at offset 16, after the header.
    std::copy(duplicate.begin() + 16, duplicate.begin() + 20, duplicate.begin() + 20);  // elements[1] = elements[0]
    std::vector<unsigned char> badShortcut = bytes;
    // The first shortcut follows the 300 element words, and flipping its low bit breaks its
    // agreement with them.
    badShortcut[16 + 4 * 300] ^= 1;  // first shortcut
    for (auto& damaged : {truncated, duplicate, badShortcut}) {
        auto [loaded, err] = loadFrom(damaged);
        EXPECT_EQ(loaded, nullptr);
        // Each refused load prints the same line on stderr.
        EXPECT_EQ(err, "loadPerm: truncated or inconsistent permutation data\n");
        delete loaded;
    }
    auto [intact, err] = loadFrom(bytes);
    ASSERT_NE(intact, nullptr);
    delete intact;
}

// Loads, under a 4 GiB address space, headers whose lengths the stream
// cannot hold: n = 2^32 - 1 (16 GiB) followed by 1 MiB of data, and the
// 16-byte header of n = 2^31 alone.  Exits 0 when both loads are refused.
void loadHugeHeaders() {
    // Soft and hard limits of 4 GiB on the address space; EXPECT_EXIT runs this function in a
    // child process, so the limit stays out of the test runner.
    rlimit limit = {4ul << 30, 4ul << 30};
    setrlimit(RLIMIT_AS, &limit);
    FILE* f = std::tmpfile();
    // The second word holds n = 2^32 - 1, and the first uses the same tag as the minimal header
    // below.
    unsigned int header[4] = {2, 0xFFFFFFFFu, 1, 0};
    std::fwrite(header, sizeof(unsigned int), 4, f);
    // 2^18 words of 4 bytes make the 1 MiB of data.
    std::vector<unsigned int> data(1 << 18, 0xFFFFFFFFu);
    std::fwrite(data.data(), sizeof(unsigned int), data.size(), f);
    std::rewind(f);
    const bool firstRefused = static_permutation_mrrr::load(f) == nullptr;
    FILE* g = std::tmpfile();
    unsigned int minimal[4] = {2, 1u << 31, 1, 0};
    std::fwrite(minimal, sizeof(unsigned int), 4, g);
    std::rewind(g);
    const bool secondRefused = static_permutation_mrrr::load(g) == nullptr;
    // Exit code 2 marks that a header was loaded.
    std::exit(firstRefused && secondRefused ? 0 : 2);
}

TEST(PermutationDeathTest, HugeLengthInAHeaderIsRefused) {
#ifdef CILT_SANITIZED
    GTEST_SKIP() << "limits the address space, which the sanitizer's shadow memory needs";
#endif
    // Nothing is allocated by a length the stream does not hold, and n + 1
    // must not wrap to an empty block that the data would overrun.
    EXPECT_EXIT(loadHugeHeaders(), testing::ExitedWithCode(0), "loadPerm: truncated or inconsistent permutation data");
}

TEST(BitSequenceBuilder, CopiesOnlyTheRequestedBits) {
    unsigned int bits[2] = {0xFFFFFFFFu, 0xFFFFFFFFu};
    static_bitsequence_builder_brw32 builder(20);
    // 40 bits are taken from two all-ones words.
    std::unique_ptr<static_bitsequence> seq(builder.build(bits, 40));
    bits[0] = 0;  // the sequence keeps its own copy
    EXPECT_EQ(seq->length(), 40u);
    EXPECT_TRUE(seq->access(39));
    // rank1(i) counts set bits up to and including position i: 40 at 39 and 11 at 10.
    EXPECT_EQ(seq->rank1(39), 40u);
    EXPECT_EQ(seq->rank1(10), 11u);
}
