#include "support/lz/first_occurrences.h"

#include <algorithm>
#include <cstring>
#include <deque>

namespace {

uint64_t slotHash(uint64_t key) { return key * 0x9E3779B97F4A7C15ull; }

}  // namespace

// A string of `length` bytes packed little-endian, tagged with its length in
// the top byte so that strings of different lengths never share a key.
uint64_t FirstOccurrences::keyAt(unsigned int at, unsigned int length) const {
    uint64_t bytes = 0;
    if (at + 8 <= n) std::memcpy(&bytes, text + at, 8);
    else std::memcpy(&bytes, text + at, n - at);
    return key(bytes, length);
}

FirstOccurrences::FirstOccurrences(const unsigned char* text, const unsigned int* SA, unsigned int n,
                                   unsigned int minCount, std::size_t maxEntries)
    : text(text), n(n) {
    // Walking the suffix array, the rows sharing their first q bytes form a
    // group for each q; a group's first position is its smallest entry.
    // Kept groups wait in deques (no spare room doubled, no copy when
    // growing), without their keys: these are read from the text when the
    // table is filled.  The waiting groups are the peak of the construction.
    std::deque<Occurrences> found[MAX_LENGTH + 1];
    unsigned int longest = MAX_LENGTH;
    std::size_t total = 0;
    unsigned int groupStart[MAX_LENGTH + 1] = {}, groupFirst[MAX_LENGTH + 1] = {};
    auto close = [&](unsigned int q, unsigned int end) {
        if (q > longest || end - groupStart[q] < minCount) return;
        found[q].push_back({groupFirst[q], groupStart[q], end - groupStart[q]});
        // Over the limit: give up the longest strings kept so far.
        for (total++; total > maxEntries && longest > 0; longest--) {
            total -= found[longest].size();
            std::deque<Occurrences>().swap(found[longest]);
        }
    };
    const unsigned int PREFETCH = 16;
    for (unsigned int r = 0; r < n; r++) {
        if (r + PREFETCH < n) __builtin_prefetch(text + SA[r + PREFETCH]);
        unsigned int common = 0;
        if (r > 0) {
            // Bytes shared with the previous row, up to MAX_LENGTH; the unique
            // last byte stops the comparison before the end of the text.
            unsigned int a = SA[r - 1], b = SA[r];
            if (a <= n - 8 && b <= n - 8 && n >= 8) {
                // Eight bytes of each at once: the first differing byte is
                // the lowest set one of their difference.
                uint64_t x, y;
                std::memcpy(&x, text + a, 8);
                std::memcpy(&y, text + b, 8);
                const uint64_t differ = x ^ y;
                common = differ ? std::min<unsigned int>(MAX_LENGTH, __builtin_ctzll(differ) / 8) : MAX_LENGTH;
            } else {
                unsigned int limit = std::min({MAX_LENGTH, n - a, n - b});
                while (common < limit && text[a + common] == text[b + common]) common++;
            }
        }
        for (unsigned int q = 1; q <= MAX_LENGTH; q++) {
            if (q <= common) {
                groupFirst[q] = std::min(groupFirst[q], SA[r]);
            } else {
                if (r > 0) close(q, r);
                groupStart[q] = r;
                groupFirst[q] = SA[r];
            }
        }
    }
    for (unsigned int q = 1; q <= MAX_LENGTH; q++) close(q, n);

    clear(total);
    for (unsigned int q = 1; q <= longest; q++) {
        while (!found[q].empty()) {
            insert(Slot(keyAt(found[q].front().first, q), found[q].front()));
            found[q].pop_front();
        }
    }
}

FirstOccurrences::FirstOccurrences(std::vector<std::pair<uint64_t, Occurrences>> entries, std::size_t maxEntries)
    : text(nullptr), n(0) {
    // The length of a key's string is its top byte.
    auto length = [](uint64_t key) { return static_cast<unsigned int>(key >> 56); };
    std::size_t perLength[MAX_LENGTH + 1] = {};
    for (const auto& entry : entries) perLength[length(entry.first)]++;
    unsigned int longest = MAX_LENGTH;
    std::size_t total = entries.size();
    for (; total > maxEntries && longest > 0; longest--) total -= perLength[longest];
    clear(total);
    for (const auto& entry : entries)
        if (length(entry.first) <= longest) insert(Slot(entry.first, entry.second));
}

void FirstOccurrences::clear(std::size_t total) {
    // At most 60 % full, so that a search for a string not kept stays short.
    slots.assign(total + total * 2 / 3 + 16, Slot(0, {NONE, 0, 0}));
}

void FirstOccurrences::insert(const Slot& entry) {
    for (std::size_t at = home(entry.key());; at = at + 1 == slots.size() ? 0 : at + 1) {
        if (slots[at].key() == 0) {
            slots[at] = entry;
            return;
        }
    }
}

const FirstOccurrences::Occurrences* FirstOccurrences::find(unsigned int at, unsigned int length) const {
    return find(keyAt(at, length));
}

const FirstOccurrences::Occurrences* FirstOccurrences::find(uint64_t key) const {
    for (std::size_t slot = home(key);; slot = slot + 1 == slots.size() ? 0 : slot + 1) {
        if (slots[slot].key() == key) return &slots[slot].value;
        if (slots[slot].key() == 0) return nullptr;
    }
}

void FirstOccurrences::prefetch(unsigned int at, unsigned int length) const { prefetch(keyAt(at, length)); }

std::size_t FirstOccurrences::home(uint64_t key) const {
    return static_cast<std::size_t>(((slotHash(key) >> 32) * slots.size()) >> 32);
}

void FirstOccurrences::prefetch(uint64_t key) const { __builtin_prefetch(&slots[home(key)]); }
