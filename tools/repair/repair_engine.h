// Re-Pair over a sequence of 32-bit integers, in the manner of Larsson and
// Moffat: the most frequent pair of adjacent symbols is replaced by a new
// symbol, again and again, in expected linear time overall.  Pair counts
// live in a hash table, pairs of equal frequency in the buckets of a
// priority queue (one bucket per frequency below sqrt(n), one shared bucket
// above), and the occurrences of every pair in a doubly linked list threaded
// through the sequence itself.
//
// Non-negative values are terminals; the rule k gets the symbol
// alphabet() + k, where alphabet() is one more than the largest terminal.
// Negative values are separators: they never take part in a pair and come
// out unchanged, in place.
//
// A pair only gains occurrences while one of its symbols is being created
// (by the initial scan for pairs of terminals, by a replacement for pairs
// with the new symbol), so a pair seen once at the end of that moment never
// occurs twice: such pairs are not kept, which bounds the pair table by the
// number of distinct repeated pairs.
#ifndef TOOLS_REPAIR_REPAIR_ENGINE_H
#define TOOLS_REPAIR_REPAIR_ENGINE_H

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

namespace repair {

struct EngineOptions {
    // Working memory the engine may count on, in bytes: an allocation that
    // would take it past this is not made; the replacement under way then
    // completes without tracking the pairs it had no room for, and
    // replacing stops.
    uint64_t memoryBudget = UINT64_MAX;
    // Replacements per pass; a progress line and the break test come at the
    // end of every pass.
    uint32_t replacesPerPass = 1000;
    // Stop after a pass whose net saving (symbols removed from the sequence
    // minus two per new rule) is below this percentage of the symbols it
    // removed; 0 or less replaces until no pair occurs twice.
    double breakPercent = 0;
    // Progress and the reason for stopping go here; null for silence.
    FILE* log = nullptr;
};

enum class StopReason { NoRepeatedPair, MemoryBudget, Break, SymbolSpace };

class RePairEngine {
public:
    // Takes over `sequence`: its storage becomes the working array.
    RePairEngine(std::vector<int32_t> sequence, const EngineOptions& options);
    ~RePairEngine();
    RePairEngine(const RePairEngine&) = delete;
    RePairEngine& operator=(const RePairEngine&) = delete;

    void run();

    int32_t alphabet() const { return alphabet_; }
    // Two symbols (left, right) per rule.
    const std::vector<int32_t>& rules() const { return rules_; }
    uint64_t ruleCount() const { return rules_.size() / 2; }
    uint64_t originalLength() const { return n_; }
    uint64_t length() const { return live_; }
    StopReason stopReason() const { return stop_; }
    // Largest number of bytes the engine counted as in use.
    uint64_t peakBytes() const { return peak_; }

    // Calls f(symbol) for every symbol of the compressed sequence, in order.
    template <class F>
    void forEachSymbol(F f) const {
        std::size_t separator = 0;
        for (int64_t p = 0; p < static_cast<int64_t>(n_); p = next(p)) {
            const int32_t s = sym_[p];
            f(s == kSeparator ? separators_[separator++] : s);
        }
    }

private:
    static constexpr int32_t kSeparator = -1;  // any negative input value
    static constexpr int32_t kEmpty = -2;      // a position freed by a replacement
    static constexpr int32_t kNone = -1;       // end of an occurrence list
    static constexpr int32_t kUnlisted = -2;   // a live position in no list

    struct Pair {
        int32_t left, right;
        int32_t count;
        int32_t head;            // first occurrence, or kNone
        int32_t queuePrev, queueNext;
    };
    class PairTable;

    int64_t next(int64_t p) const {
        int64_t q = p + 1;
        if (q < static_cast<int64_t>(n_) && sym_[q] == kEmpty) q = nextOcc_[q];
        return q;
    }
    int64_t prev(int64_t p) const {
        int64_t q = p - 1;
        if (q >= 0 && sym_[q] == kEmpty) q = prevOcc_[q];
        return q;
    }
    bool listed(int64_t p) const { return nextOcc_[p] != kUnlisted; }

    bool countPairs();
    void addOccurrence(int64_t p, bool create = true);
    void dropSingle(int32_t pair);
    void removeOccurrence(int64_t p);
    void replace(int32_t pair);
    int32_t takeMostFrequent();
    int bucketOf(int32_t count) const;
    void queueInsert(int32_t pair);
    void queueRemove(int32_t pair);
    void requeue(int32_t pair, int32_t oldCount);
    uint64_t bytesInUse() const;
    bool fits(uint64_t extraBytes);
    void note(uint64_t bytes);
    void say(const char* fmt, ...) const __attribute__((format(printf, 2, 3)));

    EngineOptions options_;
    uint64_t n_;
    uint64_t live_;
    int32_t alphabet_ = 0;
    std::vector<int32_t> sym_;
    // Occurrence links, n entries each, in one block that first serves to
    // sort the pairs while counting them.
    std::vector<int32_t> links_;
    int32_t* nextOcc_ = nullptr;
    int32_t* prevOcc_ = nullptr;
    // Pairs created by the current replacement; those still seen once at
    // its end can never occur twice and are dropped.
    std::vector<int32_t> created_;
    std::vector<int32_t> separators_;
    std::vector<int32_t> rules_;
    std::unique_ptr<PairTable> pairs_;
    std::vector<int32_t> buckets_;  // heads of the frequency lists
    int topBucket_ = 0;
    int32_t replacing_ = -1;        // the pair being replaced, out of the queue
    StopReason stop_ = StopReason::NoRepeatedPair;
    uint64_t peak_ = 0;
    bool budgetReached_ = false;
};

}  // namespace repair

#endif
