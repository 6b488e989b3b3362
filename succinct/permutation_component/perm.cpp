#include "succinct/permutation_component/perm.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <utility>
#include <vector>

#include "succinct/static_bitsequence_builder.h"
#include "succinct/permutation_component/static_bitsequence_brw32.h"
#include "succinct/word_stream.h"

namespace {

// Marks and shortcuts of a permutation, in the form they are built and checked.
struct Shortcuts {
    std::vector<unsigned int> markBits;  // n / 32 + 1 words
    std::vector<unsigned int> targets;   // by increasing marked position
};

// About one element in t is a mark chosen by a hash of its index.  Walking
// from each such mark to the next one covers the cycles in disjoint pieces, so
// many walks can run at once and their memory reads overlap; a walk that goes
// t steps without meeting a mark sets one itself.  Cycles without a hashed
// mark are then walked one at a time, marked every t steps when longer than
// t.  Every mark links to the previous mark of its cycle, at most t steps back.
bool hashedMark(unsigned int i, unsigned int t) {
    return (static_cast<uint64_t>(i) * 0x9E3779B97F4A7C15ull >> 40) % t == 0;
}

class ShortcutBuilder {
public:
    ShortcutBuilder(const unsigned int* elements, unsigned int n, unsigned int t)
        : elements(elements), n(n), t(t), visited(n / 64 + 1, 0) {
        result.markBits.assign(n / 32 + 1, 0);
    }

    Shortcuts build() {
        walkFromHashedMarks();
        walkUnmarkedCycles();
        std::sort(links.begin(), links.end());
        result.targets.reserve(links.size());
        for (auto& link : links) result.targets.push_back(link.second);
        return std::move(result);
    }

private:
    struct Walk {
        unsigned int lastMark, at, steps;
    };
    static constexpr int WALKS = 16;

    void setVisited(unsigned int i) { visited[i / 64] |= 1ull << (i % 64); }
    bool isVisited(unsigned int i) const { return visited[i / 64] >> (i % 64) & 1; }
    void mark(unsigned int i, unsigned int previous) {
        result.markBits[i / 32] |= 1u << (i % 32);
        links.push_back({i, previous});
    }

    // Starts a walk at the next hashed mark, if any is left.
    bool start(Walk& walk) {
        for (; nextSeed < n; nextSeed++) {
            if (!hashedMark(nextSeed, t)) continue;
            setVisited(nextSeed);
            walk = {nextSeed, nextSeed, 0};
            __builtin_prefetch(&elements[nextSeed]);
            nextSeed++;
            return true;
        }
        return false;
    }

    void walkFromHashedMarks() {
        Walk walks[WALKS];
        int active = 0;
        while (active < WALKS && start(walks[active])) active++;
        while (active > 0) {
            for (int w = 0; w < active; w++) {
                Walk& walk = walks[w];
                unsigned int next = elements[walk.at];
                if (hashedMark(next, t)) {
                    mark(next, walk.lastMark);
                    if (!start(walk)) walk = walks[--active], w--;
                    continue;
                }
                setVisited(next);
                if (++walk.steps == t) {
                    mark(next, walk.lastMark);
                    walk.lastMark = next;
                    walk.steps = 0;
                }
                __builtin_prefetch(&elements[next]);
                walk.at = next;
            }
        }
    }

    void walkUnmarkedCycles() {
        std::vector<std::pair<unsigned int, unsigned int>> cycleLinks;
        for (unsigned int leader = 0; leader < n; leader++) {
            if (isVisited(leader)) continue;
            cycleLinks.clear();
            unsigned int previousMark = leader, steps = 0, x = leader;
            do {
                setVisited(x);
                if (steps == t) {
                    cycleLinks.push_back({x, previousMark});
                    previousMark = x;
                    steps = 0;
                }
                x = elements[x];
                steps++;
            } while (x != leader);
            if (cycleLinks.empty()) continue;  // t elements or fewer: no shortcut needed
            mark(leader, previousMark);
            for (auto& link : cycleLinks) mark(link.first, link.second);
        }
    }

    const unsigned int* elements;
    unsigned int n, t;
    std::vector<uint64_t> visited;
    unsigned int nextSeed = 0;
    std::vector<std::pair<unsigned int, unsigned int>> links;  // (marked position, previous mark)
    Shortcuts result;
};

Shortcuts computeShortcuts(const unsigned int* elements, unsigned int n, unsigned int t) {
    return ShortcutBuilder(elements, n, t).build();
}

bool writeWords(const unsigned int* words, size_t count, FILE* stream) {
    return std::fwrite(words, sizeof(unsigned int), count, stream) == count;
}

bool readWords(unsigned int* words, size_t count, FILE* stream) {
    return std::fread(words, sizeof(unsigned int), count, stream) == count;
}

sperm rejectLoad(sperm partial) {
    std::fprintf(stderr, "loadPerm: truncated or inconsistent permutation data\n");
    destroyPerm(partial);
    return nullptr;
}

}  // namespace

sperm createPerm(unsigned int* elements, unsigned int n, unsigned int t, static_bitsequence_builder* builder) {
    if (t == 0) t = 1;
    Shortcuts shortcuts = computeShortcuts(elements, n, t);
    sperm p = new permutation_record{elements, false, n, t, 0, nullptr, nullptr};
    p->shortcutCount = static_cast<unsigned int>(shortcuts.targets.size());
    p->shortcuts = new unsigned int[p->shortcutCount + 1];
    std::copy(shortcuts.targets.begin(), shortcuts.targets.end(), p->shortcuts);
    p->marked = builder->build(shortcuts.markBits.data(), n);
    return p;
}

unsigned int getelemPerm(sperm p, unsigned int i) { return p->elements[i]; }

unsigned int inversePerm(sperm p, unsigned int j) {
    bool jumped = false;
    unsigned int x = j;
    for (;;) {
        unsigned int next = p->elements[x];
        if (next == j) return x;
        // The first mark ahead of j links to a mark behind j, from where the
        // predecessor of j is at most t steps away.
        if (!jumped && p->marked->access(x)) {
            x = p->shortcuts[p->marked->rank1(x) - 1];
            jumped = true;
        } else {
            x = next;
        }
    }
}

int savePerm(sperm p, FILE* stream) {
    unsigned int header[3] = {p->n, p->t, p->shortcutCount};
    if (!stream || !writeWords(header, 3, stream) || !writeWords(p->elements, p->n, stream) ||
        !writeWords(p->shortcuts, p->shortcutCount, stream) || p->marked->save(stream) != 0)
        return 1;
    return 0;
}

sperm loadPerm(FILE* stream) {
    unsigned int header[3];
    if (!stream || !readWords(header, 3, stream)) return rejectLoad(nullptr);
    unsigned int n = header[0], t = header[1], count = header[2];
    if (t == 0 || count > n) return rejectLoad(nullptr);
    sperm p = new permutation_record{nullptr, true, n, t, count, nullptr, nullptr};
    // n and count come from the stream: the words are read only as far as
    // the stream holds them, so a damaged header ends in a refused load, not
    // in gigabytes allocated before the first read.
    if (succinct_detail::readWords(stream, n, &p->elements) != 0 ||
        succinct_detail::readWords(stream, count, &p->shortcuts) != 0)
        return rejectLoad(p);
    p->marked = static_bitsequence_brw32::load(stream);
    if (!p->marked || p->marked->length() != n) return rejectLoad(p);

    // Only a true permutation with exactly the shortcuts it would be built
    // with is accepted: anything else could send inversePerm around forever.
    std::vector<bool> seen(n, false);
    for (unsigned int i = 0; i < n; i++) {
        if (p->elements[i] >= n || seen[p->elements[i]]) return rejectLoad(p);
        seen[p->elements[i]] = true;
    }
    Shortcuts expected = computeShortcuts(p->elements, n, t);
    if (expected.targets.size() != count || !std::equal(expected.targets.begin(), expected.targets.end(), p->shortcuts))
        return rejectLoad(p);
    for (unsigned int i = 0; i < n; i++)
        if (p->marked->access(i) != ((expected.markBits[i / 32] >> (i % 32)) & 1)) return rejectLoad(p);
    return p;
}

unsigned int sizeofPerm(sperm p) {
    return sizeof(permutation_record) + sizeof(unsigned int) * (p->n + p->shortcutCount) + p->marked->size();
}

void destroyPerm(sperm p) {
    if (!p) return;
    if (p->ownsElements) delete[] p->elements;
    delete[] p->shortcuts;
    delete p->marked;
    delete p;
}
