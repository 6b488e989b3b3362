// Pattern queries by binary search over the suffix array, and substring
// extraction.
#include <cstdio>
#include <cstring>

#include "sa_index/SAu.h"
#include "sa_index/blocks.h"

using sa_index_detail::allocate;
using sa_index_detail::Block;

namespace {

const sa_index_t& record_of(void* index) { return *static_cast<const sa_index_t*>(index); }

// How the suffix at s compares with the pattern: 0 when the pattern is a
// prefix of it, negative when it is smaller (a suffix that ends inside the
// pattern is smaller), positive when it is greater.
int compare_suffix(const sa_index_t& index, unsigned long s, const unsigned char* pattern,
                   unsigned long m) {
    const unsigned long tail = s < index.n ? index.n - s : 0;
    const unsigned long common = m < tail ? m : tail;
    const int order = common > 0 ? std::memcmp(index.text + s, pattern, common) : 0;
    if (order != 0) return order;
    return common == m ? 0 : -1;
}

// Suffix-array positions left .. right of the matching suffixes; when none
// match, right = left - 1 (modulo 2^64), so the count right - left + 1 is 0.
struct Range {
    unsigned long left;
    unsigned long right;
    unsigned long count() const { return right - left + 1; }
};

Range find_range(const sa_index_t& index, const unsigned char* pattern, unsigned long m) {
    const unsigned long n = index.n;
    // An empty text has no suffix to probe and nothing matches.
    if (n == 0) return {0, 0UL - 1};
    auto compare_at = [&](unsigned long j) {
        return compare_suffix(index, index.sa[j], pattern, m);
    };
    const int first = compare_at(0);
    if (first > 0) return {0, 0UL - 1};

    unsigned long left = 0;
    if (first < 0) {
        // Invariant: suffix at lo is smaller, suffix at hi (or the end) is not.
        unsigned long lo = 0, hi = n;
        while (lo < hi - 1) {
            const unsigned long probe = lo + (hi - lo) / 2;
            if (compare_at(probe) < 0) lo = probe; else hi = probe;
        }
        left = hi;
    }
    // Invariant: suffix at lo is not greater, suffix at hi (or the end) is.
    unsigned long lo = 0, hi = n;
    while (lo < hi - 1) {
        const unsigned long probe = lo + (hi - lo) / 2;
        if (compare_at(probe) > 0) hi = probe; else lo = probe;
    }
    return {left, lo};
}

}  // namespace

extern "C" {

int count(void* index, const unsigned char* pattern, unsigned long m, unsigned long* numocc) {
    const Range range = find_range(record_of(index), pattern, m);
    std::printf("\n");
    std::printf("Count: %lu de %lu hasta %lu\n", range.count(), range.left, range.right);
    std::fflush(stdout);
    *numocc = range.count();
    return 0;
}

int locate(void* index, const unsigned char* pattern, unsigned long m, unsigned long** occ,
           unsigned long* numocc) {
    const sa_index_t& record = record_of(index);
    const Range range = find_range(record, pattern, m);
    const unsigned long found = range.count();
    if (found == 0) {
        *occ = nullptr;
        *numocc = 0;
        return 0;
    }
    unsigned long* positions = allocate<unsigned long>(found);
    if (positions == nullptr) return 1;
    std::memcpy(positions, record.sa + range.left, found * sizeof *positions);
    *occ = positions;
    *numocc = found;
    return 0;
}

int extract(void* index, unsigned long from, unsigned long to, unsigned char** snippet,
            unsigned long* length) {
    const sa_index_t& record = record_of(index);
    if (record.n == 0 || from >= record.n) {
        *snippet = nullptr;
        *length = 0;
        return 0;
    }
    if (to >= record.n) to = record.n - 1;
    if (to < from) {
        *snippet = nullptr;
        *length = 0;
        return 0;
    }
    const unsigned long bytes = to - from + 1;
    unsigned char* copy = allocate<unsigned char>(bytes);
    if (copy == nullptr) return 1;
    std::memcpy(copy, record.text + from, bytes);
    *snippet = copy;
    *length = bytes;
    return 0;
}

int display(void* index, const unsigned char* pattern, unsigned long m, unsigned long numc,
            unsigned long* numocc, unsigned char** snippets, unsigned long** lengths) {
    const sa_index_t& record = record_of(index);
    unsigned long* occ = nullptr;
    unsigned long found = 0;
    const int code = locate(index, pattern, m, &occ, &found);
    if (code != 0) return code;
    Block<unsigned long> positions(occ);
    if (found == 0) {
        *numocc = 0;
        *snippets = nullptr;
        *lengths = nullptr;
        return 0;
    }

    // A slot size or buffer size beyond 64 bits can never be allocated.
    const unsigned long max = 0UL - 1;
    if (numc > (max - m) / 2) return 1;
    const unsigned long stride = m + 2 * numc;
    if (stride > 0 && found > max / stride) return 1;
    Block<unsigned long> used(allocate<unsigned long>(found));
    Block<unsigned char> text(allocate<unsigned char>(stride * found));
    if (!used || !text) return 1;

    const unsigned long n = record.n;
    for (unsigned long j = 0; j < found; ++j) {
        // A match ends inside the text; context is cut at both edges.  The
        // bounds hold on their own even for entries that do not (a damaged
        // suffix array): no sum here can pass n.
        const unsigned long p = positions.get()[j] < n ? positions.get()[j] : n;
        const unsigned long matchEnd = m <= n - p ? p + m : n;
        const unsigned long from = numc >= p ? 0 : p - numc;
        const unsigned long after = n - matchEnd;
        const unsigned long end = matchEnd + (numc < after ? numc : after);
        std::memcpy(text.get() + j * stride, record.text + from, end - from);
        used.get()[j] = end - from;
    }
    *numocc = found;
    *snippets = text.release();
    *lengths = used.release();
    return 0;
}

}  // extern "C"
