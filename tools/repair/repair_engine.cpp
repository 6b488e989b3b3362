#include "tools/repair/repair_engine.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <limits>

#include "tools/repair/tool_main.h"

namespace repair {

// Pair records in fixed chunks (so growing never copies them) and an open
// addressing hash table of record ids keyed by (left, right), with linear
// probing and backward-shift deletion.
class RePairEngine::PairTable {
public:
    static constexpr int kChunkBits = 12;
    static constexpr int32_t kChunk = 1 << kChunkBits;

    PairTable() { slots_.assign(std::size_t(1) << kMinBits, 0); bits_ = kMinBits; }

    Pair& operator[](int32_t id) { return chunks_[id >> kChunkBits][id & (kChunk - 1)]; }
    const Pair& operator[](int32_t id) const { return chunks_[id >> kChunkBits][id & (kChunk - 1)]; }

    int32_t find(int32_t left, int32_t right) const {
        for (std::size_t s = home(left, right);; s = (s + 1) & mask()) {
            const uint32_t v = slots_[s];
            if (v == 0) return -1;
            const Pair& p = (*this)[int32_t(v - 1)];
            if (p.left == left && p.right == right) return int32_t(v - 1);
        }
    }

    // Adds an absent pair with count 0.
    int32_t insert(int32_t left, int32_t right) {
        if ((live_ + 1) * 4 > slots_.size() * 3) grow();
        int32_t id;
        if (free_ != -1) {
            id = free_;
            free_ = (*this)[id].head;
        } else {
            if ((used_ & (kChunk - 1)) == 0) chunks_.emplace_back(new Pair[kChunk]);
            id = used_++;
        }
        Pair& p = (*this)[id];
        p = Pair{left, right, 0, -1, -1, -1};
        std::size_t s = home(left, right);
        while (slots_[s] != 0) s = (s + 1) & mask();
        slots_[s] = uint32_t(id) + 1;
        ++live_;
        return id;
    }

    void erase(int32_t id) {
        const Pair& p = (*this)[id];
        std::size_t s = home(p.left, p.right);
        while (slots_[s] != uint32_t(id) + 1) s = (s + 1) & mask();
        // Shift later members of the probe run back over the hole.
        std::size_t hole = s;
        for (std::size_t t = (s + 1) & mask(); slots_[t] != 0; t = (t + 1) & mask()) {
            const Pair& q = (*this)[int32_t(slots_[t] - 1)];
            const std::size_t h = home(q.left, q.right);
            // Movable when its home is not in (hole, t] cyclically.
            const bool between = hole <= t ? (h > hole && h <= t) : (h > hole || h <= t);
            if (!between) {
                slots_[hole] = slots_[t];
                hole = t;
            }
        }
        slots_[hole] = 0;
        (*this)[id].head = free_;
        (*this)[id].count = -1;  // marks a free record
        free_ = id;
        --live_;
    }

    uint64_t bytes() const {
        return uint64_t(chunks_.size()) * kChunk * sizeof(Pair) + slots_.size() * sizeof(uint32_t);
    }
    // Extra bytes that `more` insertions could need: a new table (while the
    // old one still exists) and new chunks.
    uint64_t bytesForInserting(uint64_t more) const {
        uint64_t extra = 0;
        uint64_t slots = slots_.size();
        while ((live_ + more) * 4 > slots * 3) slots *= 2;
        if (slots != slots_.size()) extra += slots * sizeof(uint32_t);
        const uint64_t capacity = uint64_t(chunks_.size()) * kChunk;
        const uint64_t freeIds = capacity - used_ + freeCount();
        if (more > freeIds) extra += ((more - freeIds) / kChunk + 1) * kChunk * sizeof(Pair);
        return extra;
    }
    uint64_t size() const { return live_; }
    // Bytes of a table sized for `count` pairs.
    static uint64_t bytesFor(uint64_t count) {
        return slotsFor(count) * sizeof(uint32_t) + (count / kChunk + 1) * kChunk * sizeof(Pair);
    }
    // Sizes the empty table for `count` pairs at once.
    void reserve(uint64_t count) {
        bits_ = 0;
        while ((uint64_t(1) << bits_) < slotsFor(count)) ++bits_;
        slots_.assign(std::size_t(1) << bits_, 0);
        chunks_.reserve(count / kChunk + 1);
    }
    bool live(int32_t id) const { return (*this)[id].count >= 0; }
    template <class F>
    void forEach(F f) const {
        for (int32_t id = 0; id < used_; ++id)
            if (live(id)) f(id, (*this)[id]);
    }

private:
    static constexpr int kMinBits = 10;
    static uint64_t slotsFor(uint64_t count) {
        uint64_t slots = uint64_t(1) << kMinBits;
        while (count * 4 > slots * 3) slots *= 2;
        return slots;
    }
    std::size_t mask() const { return slots_.size() - 1; }
    std::size_t home(int32_t left, int32_t right) const {
        uint64_t key = (uint64_t(uint32_t(left)) << 32) | uint32_t(right);
        key *= 0x9E3779B97F4A7C15ull;
        return std::size_t(key >> (64 - bits_));
    }
    uint64_t freeCount() const { return uint64_t(used_) - live_; }
    void grow() {
        std::vector<uint32_t> old(std::size_t(slots_.size()) * 2, 0);
        old.swap(slots_);
        ++bits_;
        for (uint32_t v : old) {
            if (v == 0) continue;
            const Pair& p = (*this)[int32_t(v - 1)];
            std::size_t s = home(p.left, p.right);
            while (slots_[s] != 0) s = (s + 1) & mask();
            slots_[s] = v;
        }
    }

    std::vector<std::unique_ptr<Pair[]>> chunks_;
    std::vector<uint32_t> slots_;
    int bits_;
    int32_t used_ = 0;
    int32_t free_ = -1;
    uint64_t live_ = 0;
};

RePairEngine::RePairEngine(std::vector<int32_t> sequence, const EngineOptions& options)
    : options_(options), n_(sequence.size()), live_(sequence.size()), sym_(std::move(sequence)) {
    if (n_ >= uint64_t(std::numeric_limits<int32_t>::max()))
        throw ToolError(format("a sequence of %llu integers is too long (at most %d)",
                               static_cast<unsigned long long>(n_),
                               std::numeric_limits<int32_t>::max() - 1));
    int32_t largest = -1;
    for (int32_t& s : sym_) {
        if (s == std::numeric_limits<int32_t>::max())
            throw ToolError(format("value %d at position %lld is too large: the alphabet size "
                                   "(largest value + 1) must fit a signed 32-bit integer",
                                   s, static_cast<long long>(&s - sym_.data())));
        if (s < 0) {
            separators_.push_back(s);
            s = kSeparator;
        } else if (s > largest) {
            largest = s;
        }
    }
    alphabet_ = largest + 1;
    if (options_.replacesPerPass == 0) options_.replacesPerPass = 1;
    note(bytesInUse());
}

RePairEngine::~RePairEngine() = default;

void RePairEngine::say(const char* fmt, ...) const {
    if (options_.log == nullptr) return;
    va_list args;
    va_start(args, fmt);
    std::vfprintf(options_.log, fmt, args);
    va_end(args);
    std::fflush(options_.log);
}

uint64_t RePairEngine::bytesInUse() const {
    return (sym_.capacity() + links_.capacity() + separators_.capacity() + rules_.capacity() +
            buckets_.capacity() + created_.capacity()) *
               sizeof(int32_t) +
           (pairs_ ? pairs_->bytes() : 0);
}

void RePairEngine::note(uint64_t bytes) { peak_ = std::max(peak_, bytes); }

// Whether `extra` more bytes (allocated while the current ones still
// exist) stay within the budget; records the peak when they do.
bool RePairEngine::fits(uint64_t extra) {
    const uint64_t need = bytesInUse() + extra;
    if (need > options_.memoryBudget) return false;
    note(need);
    return true;
}

// Room for `more` values: the vectors the engine grows double, and only
// here, so the growth it checks with growthBytes is the one that happens.
static std::size_t grownCapacity(const std::vector<int32_t>& v, std::size_t more) {
    return std::max<std::size_t>(2 * v.capacity(), v.size() + more + 64);
}
static uint64_t growthBytes(const std::vector<int32_t>& v, std::size_t more) {
    return v.size() + more <= v.capacity() ? 0 : grownCapacity(v, more) * sizeof(int32_t);
}
static void makeRoom(std::vector<int32_t>& v, std::size_t more) {
    if (v.size() + more > v.capacity()) v.reserve(grownCapacity(v, more));
}

int RePairEngine::bucketOf(int32_t count) const {
    if (count < 2) return 0;
    return std::min<int64_t>(count, int64_t(buckets_.size()) - 1);
}

void RePairEngine::queueInsert(int32_t id) {
    Pair& p = (*pairs_)[id];
    const int b = bucketOf(p.count);
    if (b == 0) return;
    p.queuePrev = -1;
    p.queueNext = buckets_[b];
    if (p.queueNext != -1) (*pairs_)[p.queueNext].queuePrev = id;
    buckets_[b] = id;
    topBucket_ = std::max(topBucket_, b);
}

void RePairEngine::queueRemove(int32_t id) {
    Pair& p = (*pairs_)[id];
    const int b = bucketOf(p.count);
    if (b == 0) return;
    if (p.queuePrev != -1)
        (*pairs_)[p.queuePrev].queueNext = p.queueNext;
    else
        buckets_[b] = p.queueNext;
    if (p.queueNext != -1) (*pairs_)[p.queueNext].queuePrev = p.queuePrev;
}

// Moves a pair whose count changed from oldCount to the bucket it now
// belongs in.  The pair being replaced stays out of the queue.
void RePairEngine::requeue(int32_t id, int32_t oldCount) {
    if (id == replacing_) return;
    Pair& p = (*pairs_)[id];
    const int32_t now = p.count;
    if (bucketOf(now) == bucketOf(oldCount)) return;
    p.count = oldCount;
    queueRemove(id);
    p.count = now;
    queueInsert(id);
}

// Registers the occurrence of the pair that starts at live position p.  An
// occurrence of a pair (x, x) that would overlap a registered one is left
// out, so the registered occurrences of a pair never overlap.
void RePairEngine::addOccurrence(int64_t p, bool create) {
    const int64_t q = next(p);
    const int32_t left = sym_[p], right = sym_[q];
    if (left == right) {
        const int64_t before = prev(p);
        if (before >= 0 && sym_[before] == left && listed(before)) return;
        if (listed(q)) {
            const int64_t after = next(q);
            if (after < int64_t(n_) && sym_[after] == left) return;
        }
    }
    int32_t id = pairs_->find(left, right);
    if (id < 0) {
        if (!create) return;
        // A pair the budget has no room for is not tracked: it will not be
        // replaced, and replacing stops after the current pair.
        if (!fits(pairs_->bytesForInserting(1) + growthBytes(created_, 1))) {
            budgetReached_ = true;
            return;
        }
        id = pairs_->insert(left, right);
        makeRoom(created_, 1);
        created_.push_back(id);
    }
    Pair& pair = (*pairs_)[id];
    nextOcc_[p] = pair.head;
    prevOcc_[p] = kNone;
    if (pair.head != kNone) prevOcc_[pair.head] = int32_t(p);
    pair.head = int32_t(p);
    ++pair.count;
    requeue(id, pair.count - 1);
}

// Unregisters the occurrence at p; its symbols must still be in place.
void RePairEngine::removeOccurrence(int64_t p) {
    const int32_t id = pairs_->find(sym_[p], sym_[next(p)]);
    Pair& pair = (*pairs_)[id];
    const int32_t before = prevOcc_[p], after = nextOcc_[p];
    if (before != kNone)
        nextOcc_[before] = after;
    else
        pair.head = after;
    if (after != kNone) prevOcc_[after] = before;
    nextOcc_[p] = kUnlisted;
    --pair.count;
    if (pair.count == 0 && id != replacing_) {
        queueRemove(id);  // a count of 1 is in no bucket: nothing happens
        pairs_->erase(id);
        return;
    }
    requeue(id, pair.count + 1);
}

// Forgets a pair seen once (or not at all) and its occurrence.
void RePairEngine::dropSingle(int32_t id) {
    Pair& pair = (*pairs_)[id];
    if (pair.head != kNone) nextOcc_[pair.head] = kUnlisted;
    pairs_->erase(id);
}

// Counts the pairs of adjacent terminals: sorts them to find those that
// occur at least twice, enters only those, then registers their
// occurrences.  Returns false when the budget runs out first.
bool RePairEngine::countPairs() {
    if (bytesInUse() + 2 * n_ * sizeof(int32_t) > options_.memoryBudget) return false;
    links_.assign(2 * n_, 0);
    nextOcc_ = links_.data();
    prevOcc_ = links_.data() + n_;
    pairs_.reset(new PairTable());
    const int64_t top = std::max<int64_t>(2, int64_t(std::sqrt(double(n_))));
    buckets_.assign(std::size_t(top) + 1, -1);
    note(bytesInUse());

    struct Key {
        int32_t left, right;
        uint64_t value() const { return (uint64_t(uint32_t(left)) << 32) | uint32_t(right); }
    };
    Key* keys = reinterpret_cast<Key*>(links_.data());
    std::size_t count = 0;
    for (int64_t p = 0; p + 1 < int64_t(n_); ++p)
        if (sym_[p] >= 0 && sym_[p + 1] >= 0) keys[count++] = Key{sym_[p], sym_[p + 1]};
    std::sort(keys, keys + count, [](const Key& a, const Key& b) { return a.value() < b.value(); });
    auto forEachRepeated = [&](auto f) {
        for (std::size_t k = 0; k < count;) {
            std::size_t end = k + 1;
            while (end < count && keys[end].value() == keys[k].value()) ++end;
            if (end - k >= 2) f(keys[k]);
            k = end;
        }
    };
    uint64_t repeated = 0;
    forEachRepeated([&](const Key&) { ++repeated; });
    if (!fits(PairTable::bytesFor(repeated))) return false;
    pairs_->reserve(repeated);
    forEachRepeated([&](const Key& key) { pairs_->insert(key.left, key.right); });
    note(bytesInUse());

    std::fill(nextOcc_, nextOcc_ + n_, kUnlisted);
    std::fill(prevOcc_, prevOcc_ + n_, kNone);
    for (int64_t p = 0; p + 1 < int64_t(n_); ++p)
        if (sym_[p] >= 0 && sym_[p + 1] >= 0) addOccurrence(p, false);
    // Overlapping runs (x x x) may leave a pair counted once.
    std::vector<int32_t> single;
    pairs_->forEach([&](int32_t id, const Pair& pair) {
        if (pair.count < 2) single.push_back(id);
    });
    for (int32_t id : single) dropSingle(id);
    return true;
}

// Takes the most frequent pair out of the queue; -1 when no pair occurs twice.
int32_t RePairEngine::takeMostFrequent() {
    const int shared = int(buckets_.size()) - 1;
    int32_t best = -1;
    if (buckets_[shared] != -1) {
        for (int32_t id = buckets_[shared]; id != -1; id = (*pairs_)[id].queueNext)
            if (best == -1 || (*pairs_)[id].count > (*pairs_)[best].count) best = id;
    } else {
        while (topBucket_ >= 2 && buckets_[topBucket_] == -1) --topBucket_;
        if (topBucket_ < 2) return -1;
        best = buckets_[topBucket_];
    }
    queueRemove(best);
    return best;
}

// Replaces every registered occurrence of `id` by a new rule symbol.
void RePairEngine::replace(int32_t id) {
    replacing_ = id;
    const int32_t symbol = alphabet_ + int32_t(ruleCount());
    makeRoom(rules_, 2);
    rules_.push_back((*pairs_)[id].left);
    rules_.push_back((*pairs_)[id].right);
    for (;;) {
        Pair& pair = (*pairs_)[id];
        const int64_t i = pair.head;
        if (i == kNone) break;
        pair.head = nextOcc_[i];
        if (pair.head != kNone) prevOcc_[pair.head] = kNone;
        nextOcc_[i] = kUnlisted;
        --pair.count;

        const int64_t j = next(i), k = next(j), h = prev(i);
        if (h >= 0 && sym_[h] >= 0 && listed(h)) removeOccurrence(h);
        if (k < int64_t(n_) && sym_[k] >= 0 && listed(j)) removeOccurrence(j);
        sym_[i] = symbol;
        sym_[j] = kEmpty;
        nextOcc_[i + 1] = int32_t(k);   // the freed run i + 1 .. k - 1
        prevOcc_[k - 1] = int32_t(i);
        --live_;
        if (h >= 0 && sym_[h] >= 0) addOccurrence(h);
        if (k < int64_t(n_) && sym_[k] >= 0) addOccurrence(i);
    }
    replacing_ = -1;
    pairs_->erase(id);
    for (int32_t pair : created_)
        if (pairs_->live(pair) && (*pairs_)[pair].count == 1) dropSingle(pair);
    created_.clear();
}

void RePairEngine::run() {
    if (!countPairs()) {
        pairs_.reset();
        std::vector<int32_t>().swap(links_);
        nextOcc_ = prevOcc_ = nullptr;
        stop_ = StopReason::MemoryBudget;
        say("Re-Pair: the memory budget of %llu bytes does not hold the pair counts of %llu "
            "integers; nothing was replaced\n",
            static_cast<unsigned long long>(options_.memoryBudget),
            static_cast<unsigned long long>(n_));
        return;
    }
    uint64_t passes = 0, passReplaced = 0, passStart = live_;
    for (;;) {
        const int32_t id = takeMostFrequent();
        if (id == -1) {
            stop_ = StopReason::NoRepeatedPair;
            break;
        }
        const int32_t count = (*pairs_)[id].count;
        if (int64_t(alphabet_) + int64_t(ruleCount()) >= std::numeric_limits<int32_t>::max()) {
            stop_ = StopReason::SymbolSpace;
            say("Re-Pair: no 32-bit symbol left for a new rule; stopped replacing\n");
            break;
        }
        if (!fits(growthBytes(rules_, 2))) budgetReached_ = true;
        if (!budgetReached_) replace(id);
        if (budgetReached_) {
            stop_ = StopReason::MemoryBudget;
            say("Re-Pair: the memory budget of %llu bytes is reached; stopped replacing with "
                "pairs of frequency %d left\n",
                static_cast<unsigned long long>(options_.memoryBudget), count);
            break;
        }
        if (++passReplaced < options_.replacesPerPass) continue;

        ++passes;
        const uint64_t removed = passStart - live_;
        const double saving = removed == 0 ? 0.0
                                           : 100.0 * (double(removed) - 2.0 * double(passReplaced)) /
                                                 double(removed);
        if ((passes & (passes - 1)) == 0)
            say("Re-Pair pass %llu: %llu rules, sequence %llu of %llu, last frequency %d\n",
                static_cast<unsigned long long>(passes),
                static_cast<unsigned long long>(ruleCount()),
                static_cast<unsigned long long>(live_), static_cast<unsigned long long>(n_),
                count);
        if (options_.breakPercent > 0 && saving < options_.breakPercent) {
            stop_ = StopReason::Break;
            say("Re-Pair: pass %llu saved %.2f%% of the symbols it removed, below %.2f%%; "
                "stopped replacing\n",
                static_cast<unsigned long long>(passes), saving, options_.breakPercent);
            break;
        }
        passReplaced = 0;
        passStart = live_;
    }
    say("Re-Pair: %llu integers -> %llu symbols and %llu rules\n",
        static_cast<unsigned long long>(n_), static_cast<unsigned long long>(live_),
        static_cast<unsigned long long>(ruleCount()));
    pairs_.reset();
    std::vector<int32_t>().swap(buckets_);
}

}  // namespace repair
