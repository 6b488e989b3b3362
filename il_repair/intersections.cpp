// Intersections: the skipping walk that filters candidates against a
// grammar list without decoding it (a rule whose skip sum shows that no
// candidate lies inside it is stepped over whole), bitmap probes and ANDs,
// and the naive re-extracting baseline svs2Unc.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "il_repair/RepairPost.h"
#include "il_repair/packed_array.h"

using repair_packed::bit;

namespace {

// Candidates are 0-based documents, while list positions are running sums of gaps starting at 1.
// Gaps 3 and 2 give sums 3 and 5, which are documents 2 and 4.
inline uint64_t target(unsigned int doc) { return static_cast<uint64_t>(doc) + 1; }

// One spare slot, so an empty result (entries 0) still gets a block of one entry.
unsigned int* allocate(uint64_t entries) {
    return static_cast<unsigned int*>(std::malloc(sizeof(unsigned int) * (entries + 1)));
}

}  // namespace

// Keeps, in place and in order, the first k candidates whose bit doc + 1 is set in list L's
// bitmap. kept never passes i, so no write overtakes a read. Returns the number kept.
unsigned int RepairPost::filterByBitmap(unsigned int L, unsigned int k) {
    const unsigned int* map = bitmapOf(L);
    const uint64_t nbits = bitmapPostings->bitsPerBitmap;
    unsigned int kept = 0;
    for (unsigned int i = 0; i < k; ++i) {
        const uint64_t j = target(cand[i]);
        // A document past the bitmap's range is not in the list.
        if (j < nbits && bit(map, static_cast<unsigned int>(j))) cand[kept++] = cand[i];
    }
    return kept;
}

// Matches are written back into the front of cand and counted in nMatches. candLo is the next
// unresolved candidate. runningSum restarts at 0 because gaps are counted from each list's start.
void RepairPost::skipWalk(unsigned int F, unsigned int k) {
    nMatches = candLo = candHi = 0;
    runningSum = 0;
    // List F's symbols run from ptrAt(F - 1) up to ptrAt(F). An empty range or no candidates
    // leaves nMatches at 0.
    const unsigned int first = ptrAt(F - 1), last = ptrAt(F);
    if (first >= last || k == 0) return;
    for (unsigned int i = first; i < last && candLo < k; ++i) {
        const unsigned int s = symbolAt(i);
        const uint64_t prev = runningSum;
        // A terminal symbol is a gap. Candidates below the new sum are not in the list and are
        // passed over, and one equal to the sum is a match.
        if (!isRule(s)) {
            runningSum = prev + s;
            while (candLo < k && target(cand[candLo]) < runningSum) ++candLo;
            candHi = candLo;
            if (candLo == k) break;
            if (target(cand[candLo]) == runningSum) {
                cand[nMatches++] = cand[candLo];
                ++candLo;
                ++candHi;
            }
            continue;
        }
        // The skip sum of the rule is the total of its gaps, so t is where the list stands after
        // the whole rule without decoding it.
        const uint64_t t = prev + skipSumAt(s - maxTerminal - 1);
        const unsigned int c = cand[candLo];
        // Only a rule that reaches past the next candidate is expanded. One ending before it is
        // stepped over, and one ending exactly on it matches without expansion.
        if (t > target(c)) {
            // The last candidate the rule can reach; at least cand[candLo].
            candHi = candLo;
            while (candHi < k && target(cand[candHi]) <= t) ++candHi;
            // The scan stops one past the last candidate with target at most t, and this steps
            // back to it. Since t > target(c), the result is at least candLo.
            --candHi;
            const unsigned int reach = candHi;
            expandAndSearchSkipping(s);
            // Every candidate up to reach has been settled inside the rule, whether matched or
            // not.
            candLo = candHi = reach + 1;
        } else if (t == target(c)) {
            cand[nMatches++] = c;  // the rule ends on the candidate
        }
        // The expansion can return before the rule's end, so the sum is set to the rule's end
        // here.
        runningSum = t;
    }
}

// Walks rule s's tree in the shape bitmap in preorder. A 1 bit is an inner node and adds one
// pending subtree, and a 0 bit is a leaf and closes one. The walk ends when pending reaches 0. At
// a leaf position skipSumAt gives the leaf's symbol, and at an inner position it gives that
// subtree's sum.
void RepairPost::expandAndSearchSkipping(unsigned int s) {
    const unsigned int* shape = Rb->bitArray;
    const unsigned int root = s - maxTerminal - 1;
    unsigned int p = root;
    unsigned int pending = 1;
    do {
        // All candidates in reach are settled, so the rest of the rule is not walked. The caller
        // then sets runningSum to the rule's end.
        if (candLo > candHi) return;
        if (bit(shape, p)) {
            // A subtree written inside this rule's tree carries its skip sum
            // too: when it ends before the next candidate, step over it
            // instead of walking its leaves.
            if (p != root) {
                const uint64_t t = runningSum + skipSumAt(p);
                if (t < target(cand[candLo])) {
                    runningSum = t;
                    // continue goes to the loop test without the ++p below, so p stays where
                    // repair_subtree_end put it.
                    p = repair_subtree_end(shape, p);
                    --pending;
                    continue;
                }
            }
            ++pending;
        } else {
            --pending;
            const unsigned int x = skipSumAt(p);
            // A leaf may name another rule. It is expanded only when its end t reaches the current
            // candidate, and otherwise it is stepped over by its sum.
            if (isRule(x)) {
                const uint64_t t = runningSum + skipSumAt(x - maxTerminal - 1);
                if (t >= target(cand[candLo])) expandAndSearchSkipping(x);
                runningSum = t;
            } else {
                runningSum += x;
                const uint64_t c = target(cand[candLo]);
                if (runningSum == c) {
                    // Matches are stored only for candidates within [candLo, candHi], the range
                    // the caller computed for this rule.
                    cand[nMatches++] = cand[candLo++];
                } else if (runningSum > c) {
                    while (candLo <= candHi && target(cand[candLo]) < runningSum) ++candLo;
                    if (candLo <= candHi && target(cand[candLo]) == runningSum)
                        cand[nMatches++] = cand[candLo++];
                }
            }
        }
        ++p;
    } while (pending > 0);
}

// Intersects lists held as bitmaps by ANDing their words into a copy of the first bitmap. n of 0
// gives an empty malloc'd result.
int RepairPost::mergeNBitmap(unsigned int* ids, unsigned int n, unsigned int* count,
                             unsigned int** result) {
    if (n == 0) {
        *count = 0;
        *result = allocate(0);
        return 0;
    }
    const unsigned int words = bitmapPostings->wordsPerBitmap;
    std::vector<unsigned int> work(bitmapOf(ids[0]), bitmapOf(ids[0]) + words);
    for (unsigned int i = 1; i < n; ++i) {
        const unsigned int* map = bitmapOf(ids[i]);
        for (unsigned int w = 0; w < words; ++w) work[w] &= map[w];
    }
    // The result cannot hold more documents than the first list, so that list's length plus the
    // spare slot sizes it.
    unsigned int* out = allocate(lenPosts[ids[0]]);
    *count = repair_bitmap_documents(work.data(), bitmapPostings->bitsPerBitmap, out);
    *result = out;
    return 0;
}

int RepairPost::int2Skipping(unsigned int a, unsigned int b, unsigned int* count,
                             unsigned int** result) {
    // When both lists are bitmaps, their words are ANDed. Otherwise the shorter list is decoded
    // into candidates, and the longer one filters them.
    if (shouldUseBitmap(a) && shouldUseBitmap(b)) {
        unsigned int ids[2] = {a, b};
        return mergeNBitmap(ids, 2, count, result);
    }
    const bool aShorter = lenPosts[a] <= lenPosts[b];
    const unsigned int shorter = aShorter ? a : b, longer = aShorter ? b : a;
    unsigned int k = 0;
    // cand is the malloc'd array from adj_il, and it is returned to the caller as the result with
    // the matches at its front.
    cand = adj_il(static_cast<int>(shorter), &k);
    nMatches = 0;
    if (shouldUseBitmap(longer)) {
        k = filterByBitmap(longer, k);
    } else {
        skipWalk(longer, k);
        k = nMatches;
    }
    *count = k;
    *result = cand;
    return 0;
}

int RepairPost::intNSkipping(unsigned int* ids, unsigned int n, unsigned int* count,
                             unsigned int** result) {
    std::vector<unsigned int> bitmapIds;
    std::vector<tsort_Rep> grammar;
    for (unsigned int i = 0; i < n; ++i) {
        if (shouldUseBitmap(ids[i]))
            bitmapIds.push_back(ids[i]);
        else
            grammar.push_back(tsort_Rep{lenPosts[ids[i]], ids[i]});
    }
    // With no grammar lists, the bitmaps alone give the answer.
    if (grammar.empty()) return mergeNBitmap(bitmapIds.data(), static_cast<unsigned int>(bitmapIds.size()), count, result);

    if (grammar.size() > 1) simplesortAsc_Rep(grammar.data(), static_cast<unsigned int>(grammar.size()));
    unsigned int k = 0;
    // After the ascending sort, grammar[0] is the list decoded into candidates. Each further
    // grammar list walks only the survivors, and the loop stops once none are left.
    cand = adj_il(static_cast<int>(grammar[0].value), &k);
    for (size_t r = 1; r < grammar.size() && k > 0; ++r) {
        skipWalk(grammar[r].value, k);  // an empty symbol range matches nothing
        k = nMatches;
    }
    // The bitmap lists filter last, each by probing one bit per surviving candidate.
    for (size_t i = 0; i < bitmapIds.size() && k > 0; ++i) k = filterByBitmap(bitmapIds[i], k);
    *count = k;
    *result = cand;
    return 0;
}

// A baseline that decodes the longer list again for every candidate of the shorter one and scans
// it linearly.
int RepairPost::svs2Unc(unsigned int a, unsigned int b, unsigned int* count,
                        unsigned int** result) {
    const bool aShorter = lenPosts[a] <= lenPosts[b];
    const unsigned int shorter = aShorter ? a : b, longer = aShorter ? b : a;
    // adj gives the count at index 0 and the values from index 1. Matches are written from index 0
    // over them as x - 1, and found never passes i - 1, so no unread value is overwritten.
    unsigned int* values = adj(static_cast<int>(shorter));
    const unsigned int n = values[0];
    unsigned int found = 0;
    for (unsigned int i = 1; i <= n; ++i) {
        const unsigned int x = values[i];
        unsigned int* other = adj(static_cast<int>(longer));
        bool present = false;
        for (unsigned int j = 1; j <= other[0] && !present; ++j) present = other[j] == x;
        std::free(other);
        if (present) values[found++] = x - 1;
    }
    *count = found;
    *result = values;
    return 0;
}
