/*
 * Tests the LZMA adapter round trip: compress bytes, wrap them in a t_lzma form and serialise it,
 * then read the form back and decode it. The helpers follow the call order of a build worker and
 * of a reader. The tests cover exact round trips, damaged forms, external encoder programs and the
 * stable simple sort.
 */
#include "support/lzma/lzma_adapter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <vector>

#include "support/lzma/simple_sort.h"
#include "support/memory_bits.h"
#include "tests/support/capture_output.h"

namespace {

using Bytes = std::vector<unsigned char>;

// compressDataExt, loadDataExt, createLzmaExt and writeBuffLzmaStruct, as a
// build worker calls them; empty when compression fails.
Bytes serialised(const Bytes& input, const char* encoder = "") {
    // Empty Bytes signal a failed compression to the tests.
    if (compressDataExt(input.data(), static_cast<unsigned>(input.size()), encoder) != 0) return {};
    unsigned char* data;
    unsigned int length;
    loadDataExt(&data, &length);
    t_lzma* lzma;
    initLzmaStruct(&lzma);
    EXPECT_EQ(createLzmaExt(data, length, lzma), 0);
    // The buffer is sized by sizeBytesLzmaStruct, and writing from offset 0 must fill it exactly.
    Bytes form(sizeBytesLzmaStruct(lzma));
    EXPECT_EQ(writeBuffLzmaStruct(form.data(), 0, lzma), form.size());
    // The compressed data is freed only after the struct has been built from it and written out.
    Free(data);
    freeLzmaStruct(lzma);
    return form;
}

// readBuffLzmaStruct and decodeLzma, as every reader calls them; the code
// of the first that fails, else 0 with the bytes in *out.
int decoded(const Bytes& form, Bytes* out) {
    t_lzma* lzma;
    initLzmaStruct(&lzma);
    int code = readBuffLzmaStruct(form.data(), static_cast<unsigned>(form.size()), lzma);
    if (code == 0) {
        unsigned char* data;
        // length is preset to the form's size; after a success, the decoded length is read from
        // it.
        unsigned int length = static_cast<unsigned>(form.size());
        code = decodeLzma(lzma, &data, &length);
        if (code == 0) {
            out->assign(data, data + length);
        } else {
            // A failing decode must leave data null, so the single Free below serves both paths.
            EXPECT_EQ(data, nullptr);
        }
        Free(data);
    }
    freeLzmaStruct(lzma);
    return code;
}

Bytes sample(unsigned length, unsigned alphabet) {
    // Seeding by length makes each sample the same on every run.
    std::mt19937 rng(length);
    Bytes b(length);
    for (auto& x : b) x = static_cast<unsigned char>(rng() % alphabet);
    return b;
}

bool have_xz() { return std::system("command -v xz > /dev/null 2>&1") == 0; }

TEST(LzmaAdapter, FormsDecodeToExactlyTheirInput) {
    // The inputs are one byte, a two-symbol stream, all zeros, fully random bytes and a
    // 300000-byte stream of five symbols.
    for (const Bytes& input : {Bytes{7}, sample(11, 2), Bytes(100000, 0), sample(100000, 256),
                               sample(300000, 5)}) {
        const Bytes form = serialised(input);
        ASSERT_FALSE(form.empty());
        Bytes back;
        ASSERT_EQ(decoded(form, &back), 0) << input.size();
        EXPECT_EQ(back, input);
    }
    // 100000 zeros must shrink below 1000 bytes.
    EXPECT_LT(serialised(Bytes(100000, 0)).size(), 1000u);
}

TEST(LzmaAdapter, DamagedFormsAreRefusedWithoutOutput) {
    const Bytes input = sample(5000, 4);
    const Bytes form = serialised(input);
    auto with = [&](auto change) {
        // Each damaged form is a changed copy, so form itself stays intact for the next case.
        Bytes f = form;
        change(f);
        return f;
    };
    // Going by the cases, bytes 0 to 3 announce the decoded length, low byte first, and byte 4
    // names the format.
    const Bytes damaged[] = {
        {},
        Bytes(form.begin(), form.begin() + 5),                   // header only
        with([](Bytes& f) { f[4] = 230; }),                       // unknown format byte
        Bytes(form.begin(), form.end() - 10),                     // stream cut short
        with([](Bytes& f) { f[0] += 1; }),                        // announces one byte more
        with([](Bytes& f) { f[0] -= 1; }),                        // announces one byte less
        with([](Bytes& f) { f[3] = 0x7F; }),                      // announces 2 GiB
        with([](Bytes& f) { for (size_t i = 5; i < f.size(); ++i) f[i] = 0xA5; }),
    };
    for (const Bytes& f : damaged) {
        Bytes back;
        // Every damaged form must give a nonzero code, and decoded also checks that no data is
        // handed out.
        EXPECT_NE(decoded(f, &back), 0) << f.size();
    }
}

TEST(LzmaAdapter, AnEncoderProgramIsRunOnTheBytes) {
    if (!have_xz()) GTEST_SKIP() << "xz is not installed";
    const Bytes input = sample(20000, 3);
    // The script is run from the current directory through its relative path.
    std::ofstream("xz_encoder.sh") << "#!/bin/sh\nexec xz -z -c\n";
    std::system("chmod +x xz_encoder.sh");
    const Bytes form = serialised(input, "./xz_encoder.sh");
    ASSERT_FALSE(form.empty());
    // A form made by an encoder program carries 0xFF in byte 4.
    EXPECT_EQ(form[4], 0xFF);
    Bytes back;
    ASSERT_EQ(decoded(form, &back), 0);
    EXPECT_EQ(back, input);
}

TEST(LzmaAdapter, AnEncoderThatFailsOrDoesNotGiveTheInputBackIsAFailure) {
    const Bytes input = sample(300, 3);
    // Each of these must make compression fail: a missing program, one that exits with failure,
    // and cat, whose output is just its input.
    for (const char* encoder : {"/nonexistent/encoder", "/bin/false", "/bin/cat"}) {
        capture_output([&] {
            EXPECT_NE(compressDataExt(input.data(), 300, encoder), 0) << encoder;
        });
        unsigned char* data;
        unsigned int length;
        // After a failure, loadDataExt hands back null and length 0.
        loadDataExt(&data, &length);
        EXPECT_EQ(data, nullptr);
        EXPECT_EQ(length, 0u);
    }
}

TEST(SimpleSort, OrdersByAscendingKeyKeepingEqualKeysInOrder) {
    tsort records[] = {{5, 0}, {2, 1}, {5, 2}, {0, 3}, {2, 4}};
    simplesortAsc(records, 5);
    // Keys 5, 2, 5, 0, 2 sorted stably give the values 3, 1, 4, 0, 2: key 0 first, then both 2s
    // and both 5s in input order.
    const unsigned expected[] = {3, 1, 4, 0, 2};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(records[i].value, expected[i]);
    // Sorting zero records must be accepted.
    simplesortAsc(records, 0);
}

}  // namespace
