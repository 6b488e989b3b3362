/*
 * Tests the byte code. Each number is written as seven-bit groups, low group first, with the top
 * bit set on every byte but the last. Decoding turns the numbers back into ids by running sums.
 * The helpers encode with byte_code::put, rebuild the expected ids, and run byte_code::decode into
 * a buffer sized by the limit.
 */
#include "il_vbyte_lzma/byte_code.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

Bytes encode_numbers(const std::vector<uint32_t>& numbers) {
    // Room for kMaxBytes per number is reserved up front, and the vector is then trimmed to the
    // bytes put actually wrote, found from the pointer it returns.
    Bytes out(numbers.size() * byte_code::kMaxBytes);
    unsigned char* p = out.data();
    for (uint32_t t : numbers) p = byte_code::put(p, t);
    out.resize(p - out.data());
    return out;
}

// The ids the numbers stand for: each id is the previous one + t + 1,
// starting from -1.
std::vector<uint32_t> ids_of(const std::vector<uint32_t>& numbers) {
    std::vector<uint32_t> ids;
    // Starting at UINT32_MAX makes the first addition wrap, so the first id equals the first
    // number.
    uint32_t id = UINT32_MAX;
    for (uint32_t t : numbers) ids.push_back(id += t + 1);
    return ids;
}

std::vector<uint32_t> decode_all(const Bytes& codes, unsigned limit) {
    std::vector<uint32_t> out(limit);
    // decode returns how many ids it wrote, at most limit, and the vector is cut to that count.
    out.resize(byte_code::decode(codes.data(), codes.data() + codes.size(), limit, out.data()));
    return out;
}

// For example, 300 is 0b100101100: its low seven bits 0x2C with the continue bit give 0xAC, and
// 300 >> 7 = 2 gives the final byte 0x02.
TEST(ByteCode, NumbersAreWrittenInSevenBitGroupsLowFirst) {
    const struct {
        uint32_t number;
        Bytes bytes;
    } cases[] = {
        {0, {0x00}},
        {127, {0x7F}},
        {128, {0x80, 0x01}},
        {300, {0xAC, 0x02}},
        {16383, {0xFF, 0x7F}},
        {16384, {0x80, 0x80, 0x01}},
        {UINT32_MAX, {0xFF, 0xFF, 0xFF, 0xFF, 0x0F}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(encode_numbers({c.number}), c.bytes) << c.number;
        EXPECT_EQ(byte_code::length_of(c.number), c.bytes.size()) << c.number;
        uint32_t back;
        EXPECT_EQ(byte_code::get(c.bytes.data(), c.bytes.data() + c.bytes.size(), back),
                  c.bytes.data() + c.bytes.size());
        EXPECT_EQ(back, c.number);
    }
}

TEST(ByteCode, DecodingDeliversRunningSumsMinusOne) {
    // First id 0 is the number 0; consecutive ids give the number 0.
    EXPECT_EQ(decode_all(encode_numbers({0, 0, 0, 299}), 10),
              (std::vector<uint32_t>{0, 1, 2, 302}));
}

// Mixes of one-byte and longer numbers around the eight-byte fast path.
TEST(ByteCode, DecodeMatchesTheNumbersForEveryMixAndLength) {
    std::mt19937 rng(3);
    const uint32_t limits[] = {127, 300, 20000, 1u << 28, UINT32_MAX / 4096};
    for (uint32_t limit : limits) {
        for (unsigned len : {0u, 1u, 7u, 8u, 9u, 12u, 13u, 16u, 31u, 200u, 5000u}) {
            std::uniform_int_distribution<uint32_t> small(0, 127), any(0, limit);
            std::vector<uint32_t> numbers(len);
            // Three draws in four are one-byte numbers; the rest range up to the limit.
            for (auto& t : numbers) t = rng() % 4 ? small(rng) : any(rng);
            const Bytes codes = encode_numbers(numbers);
            EXPECT_EQ(decode_all(codes, len), ids_of(numbers)) << limit << " " << len;
        }
    }
}

TEST(ByteCode, DecodeStopsAtTheLimitAndAtTheEndOfTheBytes) {
    std::vector<uint32_t> numbers(100, 3);
    numbers[50] = 1u << 30;
    const Bytes codes = encode_numbers(numbers);
    const auto all = ids_of(numbers);
    EXPECT_EQ(decode_all(codes, 20), std::vector<uint32_t>(all.begin(), all.begin() + 20));
    // A stream cut inside a number yields what its bytes hold, nothing beyond.
    const Bytes cut(codes.begin(), codes.begin() + 52);
    // The first 50 numbers take one byte each and 1 << 30 needs five bytes starting at byte 50, so
    // 52 bytes hold 50 whole numbers and two bytes of the next, which still yields a 51st id.
    EXPECT_EQ(decode_all(cut, 100).size(), 51u);
}

TEST(ByteCode, DamagedBytesNeverTakeMoreThanFiveBytesPerNumber) {
    // Every 0xFF byte has its continue bit set, so no number in this stream ends by itself.
    const Bytes endless(12, 0xFF);
    EXPECT_EQ(decode_all(endless, 100).size(), 3u);  // 5 + 5 + 2 bytes
}

TEST(ByteCode, CursorWalksIdsUntilCountOrBytesRunOut) {
    const Bytes codes = encode_numbers({4, 0, 200});
    byte_code::Cursor byCount(codes.data(), codes.data() + codes.size(), 2);
    std::vector<uint32_t> seen;
    while (byCount.next()) seen.push_back(byCount.id());
    // With the count capped at two, the third number is never read.
    EXPECT_EQ(seen, (std::vector<uint32_t>{4, 5}));
    byte_code::Cursor byBytes(codes.data(), codes.data() + codes.size(), 10);
    seen.clear();
    while (byBytes.next()) seen.push_back(byBytes.id());
    // The last id is 5 + 200 + 1 = 206; here the bytes run out before the limit of 10 is reached.
    EXPECT_EQ(seen, (std::vector<uint32_t>{4, 5, 206}));
}

}  // namespace
