// The three parse files of an LZ parse (.start, .len, .char) and a fourth
// part with the queries, one input cut by fuzz::split_files, loaded by each
// of the three extractors in turn; one that accepts the files then extracts
// ranges: the whole text when it is short, the queried ranges, and ranges
// around the ends.  Query part: the sample step (first byte), then pairs of
// 4-byte positions.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/fuzz_files.h"
#include "lz/extractor77.h"
#include "lz/extractorend.h"
#include "lz/extractorend2.h"

namespace {

// Texts longer than kMaxText are not decoded whole, and no range is longer
// than kMaxRange: a parse of a few bytes may rightly describe a text of 4 GB.
constexpr unsigned int kMaxText = 1u << 16;
constexpr unsigned int kMaxRange = 1u << 12;

struct Range {
    unsigned int a, b;
};

uint32_t word(const std::string& bytes, size_t at) {
    uint32_t v = 0;
    for (int k = 0; k < 4; ++k) v |= uint32_t(static_cast<unsigned char>(bytes[at + k])) << (8 * k);
    return v;
}

std::vector<Range> ranges(const std::string& queries, unsigned int n) {
    std::vector<Range> out = {{0, 0}, {n - 1, n + 5}, {n, n + 1}, {n / 2, n / 2 + 100},
                              {5, 2}, {n > 40 ? n - 40 : 0, 0xFFFFFFFFu}};
    for (size_t at = 1; at + 8 <= queries.size() && out.size() < 24; at += 8) {
        const unsigned int a = static_cast<unsigned int>(word(queries, at) % (uint64_t(n) + 2));
        out.push_back({a, a + word(queries, at + 4) % kMaxRange});
    }
    return out;
}

template <class E, class Release>
void exercise(const char* base, unsigned int sampling, const std::string& queries, Release release) {
    E* e = nullptr;
    try {
        e = new E(base, sampling);
    } catch (const ParseError&) {
        return;
    }
    const unsigned int n = e->textLength;
    if (n <= kMaxText) e->extractAll();
    std::vector<unsigned char> buffer(kMaxRange + 8);
    for (const Range& r : ranges(queries, n)) {
        release(e->extract(r.a, r.b));
        const unsigned int b = r.b - r.a < kMaxRange ? r.b : r.a + kMaxRange - 1;
        e->extractInto(buffer.data(), r.a, b);
        e->getChar(r.a);
    }
    e->size();
    delete e;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<std::string> files = fuzz::split_files(data, size, 4);
    const char* const suffixes[] = {".start", ".len", ".char"};
    for (int k = 0; k < 3; ++k)
        fuzz::write_file(std::string("parse") + suffixes[k],
                         reinterpret_cast<const uint8_t*>(files[k].data()), files[k].size());
    // No text file: its size would only be compared with the lengths.
    const std::string base = fuzz::scratch() + "parse";
    const std::string& queries = files[3];
    const unsigned int sampling = 1 + (queries.empty() ? 15 : static_cast<unsigned char>(queries[0]) % 32);
    exercise<Extractor77>(base.c_str(), sampling, queries, [](unsigned char* r) { delete[] r; });
    exercise<ExtractorEnd>(base.c_str(), sampling, queries, [](unsigned char* r) { delete[] r; });
    exercise<ExtractorEnd2>(base.c_str(), sampling, queries, [](unsigned char* r) { std::free(r); });
    return 0;
}
