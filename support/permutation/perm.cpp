/*
 * Stores a permutation together with backward shortcuts so that its inverse is found within
 * roughly 2t steps instead of a walk around a whole cycle. computeShortcuts marks every t-th
 * element of each cycle longer than t and records, for each mark, the earlier mark it jumps back
 * to. createPerm keeps the marks in a bit sequence made by the given builder, and the targets in
 * an array ordered by marked position, so a rank over the marks indexes that array. savePerm
 * writes n, t, the shortcut count, the elements, the targets and the marks in that order. loadPerm
 * reads them back and rebuilds the shortcuts to check them.
 */
#include "support/permutation/perm.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "succinct/static_bitsequence_builder.h"
#include "support/permutation/static_bitsequence_brw32.h"

namespace {

// Marks and shortcuts of a permutation, in the form they are built and checked.
struct Shortcuts {
    // One bit per position; the extra word keeps every position below n inside the array.
    std::vector<unsigned int> markBits;  // n / 32 + 1 words
    // Entry k is the link target of the k-th marked position, counting from the lowest, which is
    // the order inversePerm indexes by rank.
    std::vector<unsigned int> targets;   // by increasing marked position
};

// One pass over the cycles: marks c_0, c_t, c_2t, ... of every cycle longer
// than t and links each mark to the previous one (c_0 to the last).
Shortcuts computeShortcuts(const unsigned int* elements, unsigned int n, unsigned int t) {
    Shortcuts result;
    result.markBits.assign(n / 32 + 1, 0);
    // Each position is visited once, in the first cycle whose leader reaches it, so the pass is
    // linear in n.
    std::vector<bool> visited(n, false);
    std::vector<std::pair<unsigned int, unsigned int>> links;  // (marked position, target)
    std::vector<std::pair<unsigned int, unsigned int>> cycleLinks;
    for (unsigned int leader = 0; leader < n; leader++) {
        if (visited[leader]) continue;
        cycleLinks.clear();
        unsigned int previousMark = leader, steps = 0, x = leader;
        do {
            visited[x] = true;
            if (steps % t == 0 && steps > 0) {
                cycleLinks.push_back({x, previousMark});
                previousMark = x;
            }
            x = elements[x];
            steps++;
        } while (x != leader);
        // A cycle of at most t elements gets no marks at all, because walking it forward from any
        // element reaches the predecessor in fewer than t steps.
        if (steps <= t) continue;
        // Closing the cycle links the leader to the last mark. For 0→1→2→3→4→5→0 with t = 2, the
        // marks are 0, 2 and 4, with targets 4, 0 and 2.
        cycleLinks.push_back({leader, previousMark});
        for (auto& link : cycleLinks) {
            result.markBits[link.first / 32] |= 1u << (link.first % 32);
            links.push_back(link);
        }
    }
    // Sorting by marked position puts the targets in the order in which the bit sequence's ranks
    // count the marks.
    std::sort(links.begin(), links.end());
    result.targets.reserve(links.size());
    for (auto& link : links) result.targets.push_back(link.second);
    return result;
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
    // t = 0 would divide by zero in computeShortcuts. It is raised to 1, which marks every element
    // of each cycle of two or more.
    if (t == 0) t = 1;
    Shortcuts shortcuts = computeShortcuts(elements, n, t);
    // The record borrows elements: ownsElements is false, so destroyPerm leaves the caller's array
    // alone.
    sperm p = new permutation_record{elements, false, n, t, 0, nullptr, nullptr};
    p->shortcutCount = static_cast<unsigned int>(shortcuts.targets.size());
    // One spare entry keeps the allocation non-empty when there are no shortcuts.
    p->shortcuts = new unsigned int[p->shortcutCount + 1];
    std::copy(shortcuts.targets.begin(), shortcuts.targets.end(), p->shortcuts);
    p->marked = builder->build(shortcuts.markBits.data(), n);
    return p;
}

unsigned int getelemPerm(sperm p, unsigned int i) { return p->elements[i]; }

// Walks forward from j until the next element is j, taking at most one jump: up to t steps reach
// the first mark, and the mark behind j lies at most t steps before it. With the example cycle and
// t = 2, inversePerm(3) goes 3, then 4, jumps to 2 and returns 2.
unsigned int inversePerm(sperm p, unsigned int j) {
    bool jumped = false;
    unsigned int x = j;
    for (;;) {
        unsigned int next = p->elements[x];
        if (next == j) return x;
        // The first mark ahead of j links to a mark behind j, from where the
        // predecessor of j is at most t steps away.
        if (!jumped && p->marked->access(x)) {
            // rank1(x) - 1 picks x's entry among the targets, which are stored in marked-position
            // order.
            x = p->shortcuts[p->marked->rank1(x) - 1];
            jumped = true;
        } else {
            x = next;
        }
    }
}

int savePerm(sperm p, FILE* stream) {
    // The header fixes the sizes loadPerm needs before it can allocate. The || chain stops at the
    // first failed write and returns 1.
    unsigned int header[3] = {p->n, p->t, p->shortcutCount};
    if (!stream || !writeWords(header, 3, stream) || !writeWords(p->elements, p->n, stream) ||
        !writeWords(p->shortcuts, p->shortcutCount, stream) || p->marked->save(stream) != 0)
        return 1;
    return 0;
}

sperm loadPerm(FILE* stream) {
    unsigned int header[3];
    // Every failure goes through rejectLoad, which prints one line, frees whatever was built and
    // returns null.
    if (!stream || !readWords(header, 3, stream)) return rejectLoad(nullptr);
    unsigned int n = header[0], t = header[1], count = header[2];
    // createPerm never stores t = 0, and each shortcut needs its own marked position, so a count
    // above n cannot be right.
    if (t == 0 || count > n) return rejectLoad(nullptr);
    // A loaded record owns its elements, and destroyPerm then deletes them.
    sperm p = new permutation_record{nullptr, true, n, t, count, nullptr, nullptr};
    p->elements = new unsigned int[n + 1];
    p->shortcuts = new unsigned int[count + 1];
    if (!readWords(p->elements, n, stream) || !readWords(p->shortcuts, count, stream)) return rejectLoad(p);
    // The marks are always read back as static_bitsequence_brw32, whatever builder made them, and
    // they must cover exactly n positions.
    p->marked = static_bitsequence_brw32::load(stream);
    if (!p->marked || p->marked->length() != n) return rejectLoad(p);

    // Only a true permutation with exactly the shortcuts it would be built
    // with is accepted: anything else could send inversePerm around forever.
    std::vector<bool> seen(n, false);
    // Each value must be below n and appear only once, which makes elements a permutation of
    // 0..n-1.
    for (unsigned int i = 0; i < n; i++) {
        if (p->elements[i] >= n || seen[p->elements[i]]) return rejectLoad(p);
        seen[p->elements[i]] = true;
    }
    // The shortcuts are recomputed from elements and t, and both the targets and every mark bit
    // are compared. This ensures each jump in inversePerm lands at most t steps behind, so its
    // walk ends.
    Shortcuts expected = computeShortcuts(p->elements, n, t);
    if (expected.targets.size() != count || !std::equal(expected.targets.begin(), expected.targets.end(), p->shortcuts))
        return rejectLoad(p);
    for (unsigned int i = 0; i < n; i++)
        if (p->marked->access(i) != ((expected.markBits[i / 32] >> (i % 32)) & 1)) return rejectLoad(p);
    return p;
}

unsigned int sizeofPerm(sperm p) {
    // Counts the elements too, even for a record that borrows them.
    return sizeof(permutation_record) + sizeof(unsigned int) * (p->n + p->shortcutCount) + p->marked->size();
}

void destroyPerm(sperm p) {
    // Null is accepted, which rejectLoad relies on when a load fails before anything is allocated.
    if (!p) return;
    if (p->ownsElements) delete[] p->elements;
    delete[] p->shortcuts;
    delete p->marked;
    delete p;
}
