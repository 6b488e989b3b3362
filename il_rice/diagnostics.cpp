// Diagnostics of the Rice code on runs of consecutive integers: they code
// the values v as v - 1 (plain codes, no run pairs), decode them back and
// print what they wrote.  Inputs whose codes would not fit their buffers,
// or that have no code at all, are refused with a line of explanation.
#include <cstdio>
#include <numeric>
#include <vector>

#include "il_rice/il_rice.h"
#include "il_rice/rice_code.h"
#include "il_rice/rice_index.h"

namespace {

// A cleared bit buffer of `words` words and the padding the decoder's
// windows may touch.
std::vector<uint32_t> bit_buffer(uint64_t words) {
    return std::vector<uint32_t>(words + kGcsPaddingWords, 0);
}

void refuse(const char* routine, unsigned first, unsigned end, const char* why) {
    std::printf("\n %s(%u, %u): %s; nothing checked\n", routine, first, end, why);
}

// Why the values first .. end-1 cannot be coded, or nullptr.
const char* uncodable(unsigned first, unsigned end) {
    if (first > end) return "first is beyond end";
    if (first == 0 && end > 0) return "0 has no code (values start at 1)";
    return nullptr;
}

}  // namespace

extern "C" {

int print_bits(unsigned int* buffer, unsigned int start, unsigned int len, char const* label) {
    std::printf("%s[%d bits ==>", label, len);
    for (uint64_t p = start; p < static_cast<uint64_t>(start) + len; ++p)
        std::putchar((buffer[p / 32] >> (p % 32)) & 1 ? '1' : '0');
    return std::printf("]");
}

void check_GOLOMB_works2(unsigned int first, unsigned int end, unsigned int b) {
    const char* const routine = "check_GOLOMB_works2";
    if (const char* why = uncodable(first, end)) return refuse(routine, first, end, why);
    if (b > 31) return refuse(routine, first, end, "the parameter must be at most 31");
    const uint64_t k = end - first;
    uint64_t needed = 0;
    for (uint64_t v = first; v < end; ++v)
        needed += rice_code_length(static_cast<uint32_t>(v - 1), b);
    if (needed > 64 * k)
        return refuse(routine, first, end,
                      "the codes need more bits than the buffer of 64 per value");

    std::printf("\n checking golomb compression: b= %d [INTS= %d..%d]", b, first, end - 1);
    std::vector<uint32_t> buffer = bit_buffer(2 * k);
    std::vector<uint32_t> values(k);
    std::iota(values.begin(), values.end(), first);
    RiceWriter writer(buffer.data());
    for (uint32_t v : values) writer.put_code(v - 1, b);
    writer.finish();
    const uint64_t total = writer.position();
    print_bits(buffer.data(), 0, static_cast<unsigned>(total), "\n codigo generado:: ");

    std::vector<uint32_t> decoded;
    decoded.reserve(k);
    for (uint64_t pos = 0; pos < total;)
        decoded.push_back(rice_read_code(buffer.data(), &pos, b) + 1);
    for (uint64_t i = 0; i < k; ++i) {
        const uint32_t got = i < decoded.size() ? decoded[i] : 0;
        if (values[i] != got) {
            std::printf("\n DISTINTOS %d!=%d!!!!", values[i], got);
            return;
        }
    }
    std::printf("\n Golomb encode/decode worked fine!\n");
}

void check_GOLOMB_works_show(unsigned int first, unsigned int end) {
    // No values at all (first >= end) is well defined: only the header line.
    if (const char* why = first < end ? uncodable(first, end) : nullptr)
        return refuse("check_GOLOMB_works_show", first, end, why);
    constexpr unsigned b = 4;
    std::vector<uint32_t> buffer = bit_buffer(2ull * end);
    std::printf("\n num %6d is encoded with %d bits ", 1, 5);
    for (uint64_t v = first; v < end; ++v) {
        RiceWriter writer(buffer.data());
        writer.put_code(static_cast<uint32_t>(v - 1), b);
        writer.finish();
        const unsigned length = static_cast<unsigned>(writer.position());
        std::printf("\n pos = %6d, num=%6d, golomb= %6d ", length, static_cast<unsigned>(v), b);
        std::fflush(stdout);
        print_bits(buffer.data(), 0, length, ".. codigo:: ");
        uint64_t pos = 0;
        const uint32_t x = rice_read_code(buffer.data(), &pos, b);
        std::printf(", pos after decoding = %d", static_cast<unsigned>(pos));
        if (x + 1 != v) {
            std::printf("\n DISTINTOS %d!=%d!!!!", static_cast<unsigned>(v), x + 1);
            return;
        }
    }
    std::fflush(stderr);
}

void show_Optimal_GOLOMB_works(unsigned int first, unsigned int end) {
    if (first >= end)
        return refuse("show_Optimal_GOLOMB_works", first, end, "no values to average");
    std::vector<uint32_t> values(static_cast<uint64_t>(end) - first);
    std::iota(values.begin(), values.end(), first);
    const unsigned b =
        computeGolombRiceParameter_forList(values.data(), static_cast<unsigned>(values.size()));
    std::printf("\n ** optimal parameter is %d **", b);
    check_GOLOMB_works2(first, end, b);
}

}  // extern "C"
