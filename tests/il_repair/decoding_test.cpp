// Every extraction and intersection of RepairPost against brute force, on
// indexes written by the tests' own writer in every dictionary layout, with
// and without bitmaps, and on the edge forms of the files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>

#include "tests/il_repair/collections.h"
#include "tests/support/capture_output.h"

namespace repair_test {
namespace {

// One parameterised case. `name` is both the test-name suffix and part of the file base. `plain`
// makes SetUp write the bare gap grammar instead of running naiveRepair.
struct Case {
    const char* name;
    Lists lists;
    WriterOptions options;
    bool plain = false;  // no rules at all (P = 0)
};

// Bundles the writer options for a case. By default bitmap lists stay out of the sequence, and
// maxTerminal equals the largest gap.
WriterOptions options(unsigned int threshold, Layout layout, bool bitmapsInSequence = false,
                      unsigned int extraTerminals = 0) {
    WriterOptions o;
    o.threshold = threshold;
    o.layout = layout;
    o.bitmapListsInSequence = bitmapsInSequence;
    o.extraTerminals = extraTerminals;
    return o;
}

std::vector<Case> cases() {
    // As a threshold, `none` keeps every list out of bitmaps, since isBitmap needs a size above
    // it; a threshold of 0 turns every non-empty list into a bitmap, as in OnlyBitmaps.
    const unsigned int none = 0xFFFFFFFFu;
    std::vector<Case> all = {
        {"NoLists", {}, options(none, Layout::LeafRules)},
        {"OnlyBitmaps", {{0, 5, 9}, {1, 2, 3, 4}, {7}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}}, options(0, Layout::LeafRules)},
        {"NoRules", {{0, 3, 6}, {2}, {}, {1, 2, 3}}, options(none, Layout::LeafRules), true},
        {"EmptyListsAtTheEnd", {{0, 1, 2, 3, 4, 5, 6, 7}, {0, 2, 4, 6, 8, 10}, {}, {}}, options(none, Layout::LeafRules)},
        {"EmptyListInTheMiddle", {{3, 4, 5, 6, 7, 8}, {}, {3, 4, 5, 6}}, options(none, Layout::InlineRules)},
        {"SingleIdZero", {{0}, {0, 1}}, options(none, Layout::LeafRules)},
        {"TerminalsBeyondTheGaps", {{1, 2, 3, 4, 5, 6}, {2, 4, 6}}, options(none, Layout::Mixed, false, 1000)},
        {"BitmapRangesKept", {{0, 2, 4, 6, 8, 10, 12}, {2, 4, 6}, {4, 6, 8, 10, 12}}, options(4, Layout::LeafRules, true)},
    };
    // A long run of one gap: rules of rules, nested deeply.
    Lists run(2);
    // The first gap is 1 and every later gap is 3 (or 7), so naiveRepair pairs equal gaps, then
    // equal rules, building rules many levels deep.
    for (unsigned int d = 0; d < 4000; d += 3) run[0].push_back(d);
    for (unsigned int d = 0; d < 4000; d += 7) run[1].push_back(d);
    all.push_back({"DeepRules", run, options(none, Layout::LeafRules)});
    all.push_back({"DeepRulesInline", run, options(none, Layout::InlineRules)});

    const Layout layouts[] = {Layout::LeafRules, Layout::InlineRules, Layout::Mixed};
    const unsigned int thresholds[] = {none, 150, 40};
    static const char* names[] = {"Random0", "Random1", "Random2", "Random3", "Random4",
                                  "Random5", "Random6", "Random7", "Random8"};
    // Seed picks the threshold by seed % 3 and the layout by (seed / 3) % 3, so the nine seeds
    // cover all nine pairs. Seed 5 (threshold 40, InlineRules) also keeps bitmap lists in the
    // sequence.
    for (unsigned int seed = 0; seed < 9; ++seed)
        all.push_back({names[seed], randomLists(seed, 28, 700 + 300 * seed),
                       options(thresholds[seed % 3], layouts[(seed / 3) % 3], seed == 5)});
    return all;
}

class Decoding : public ::testing::TestWithParam<Case> {
protected:
    // Each case writes its own files under "decode_<name>" and loads them before every test. The
    // grammar comes from plainGaps when the case is plain, otherwise from naiveRepair.
    void SetUp() override {
        const Case& c = GetParam();
        base_ = std::string("decode_") + c.name;
        writeIndex(base_, c.lists, c.plain ? plainGaps(c.lists) : naiveRepair(c.lists), c.options);
        post_ = loadQuietly(base_);
        lists_ = c.lists;
    }
    // Same rule the writer uses to send a list to the bitmap file: its length strictly above the
    // threshold.
    bool isBitmap(unsigned int i) const { return lists_[i].size() > GetParam().options.threshold; }

    std::string base_;
    Lists lists_;
    std::unique_ptr<RepairPost> post_;
};

// RepairPost numbers lists from 1, so list i of the vector is queried as i + 1. Counts start at 99
// so an untouched output shows as a mismatch. adj returns the count in slot 0 followed by every id
// plus one; the results are released with std::free.
TEST_P(Decoding, ExtractionsGiveEveryList) {
    for (unsigned int i = 0; i < lists_.size(); ++i) {
        const unsigned int L = i + 1;
        SCOPED_TRACE("list " + std::to_string(L));
        unsigned int n = 99;
        unsigned int* ids = post_->adj_il(static_cast<int>(L), &n);
        EXPECT_EQ(asVector(ids, n), lists_[i]);
        std::free(ids);

        unsigned int* values = post_->adj(static_cast<int>(L));
        std::vector<unsigned int> plusOne;
        for (unsigned int d : lists_[i]) plusOne.push_back(d + 1);
        EXPECT_EQ(values[0], lists_[i].size());
        EXPECT_EQ(asVector(values + 1, values[0]), plusOne);
        std::free(values);
        EXPECT_EQ(post_->outdegree(static_cast<int>(L)), lists_[i].size());
        EXPECT_EQ(post_->shouldUseBitmap(L), isBitmap(i));

        // The last-value print reads the skipping data of the sequence, so only non-empty,
        // non-bitmap lists are checked; the printed value is the last id plus one.
        if (!isBitmap(i) && !lists_[i].empty()) {
            const std::string err = capture_output([&] { post_->showLastValueSkipping(L); }).err;
            EXPECT_EQ(err, "\n Last value of list, using skipping info && no sampling ::[" +
                               std::to_string(lists_[i].back() + 1) + "]\n");
        }
    }
}

// Every ordered pair, a == b included, so both argument orders and self-intersection are compared
// against the brute-force result.
TEST_P(Decoding, TwoListIntersectionsMatchBruteForce) {
    const unsigned int n = static_cast<unsigned int>(lists_.size());
    for (unsigned int a = 0; a < n; ++a) {
        for (unsigned int b = 0; b < n; ++b) {
            SCOPED_TRACE("lists " + std::to_string(a + 1) + " and " + std::to_string(b + 1));
            const auto expected = intersection(lists_, {a, b});
            unsigned int count = 99;
            unsigned int* result = nullptr;
            EXPECT_EQ(post_->int2Skipping(a + 1, b + 1, &count, &result), 0);
            EXPECT_EQ(asVector(result, count), expected);
            std::free(result);
            // The naive baseline re-extracts the longer list per candidate.
            if (std::min(lists_[a].size(), lists_[b].size()) <= 40) {
                EXPECT_EQ(post_->svs2Unc(a + 1, b + 1, &count, &result), 0);
                EXPECT_EQ(asVector(result, count), expected);
                std::free(result);
            }
        }
    }
}

// Returns on an empty collection, where rng() % n would divide by zero. Rng seed 7 makes the 300
// queries repeatable; each has 1 to 8 ids, repeats allowed, and must leave the caller's id array
// unchanged.
TEST_P(Decoding, NListIntersectionsMatchBruteForce) {
    const unsigned int n = static_cast<unsigned int>(lists_.size());
    if (n == 0) return;
    std::mt19937 rng(7);
    for (int query = 0; query < 300; ++query) {
        std::vector<unsigned int> ids(1 + rng() % 8);
        for (auto& id : ids) id = rng() % n;
        std::vector<unsigned int> oneBased;
        for (unsigned int id : ids) oneBased.push_back(id + 1);
        const std::vector<unsigned int> untouched = oneBased;
        unsigned int count = 99;
        unsigned int* result = nullptr;
        EXPECT_EQ(post_->intNSkipping(oneBased.data(), static_cast<unsigned int>(oneBased.size()),
                                      &count, &result), 0);
        EXPECT_EQ(asVector(result, count), intersection(lists_, ids)) << ::testing::PrintToString(ids);
        EXPECT_EQ(oneBased, untouched);
        std::free(result);

        // mergeNBitmap gets only the query's bitmap lists, one-based. The expected result takes
        // the same lists zero-based, as indexes into lists_.
        std::vector<unsigned int> bitmapIds, zeroBased;
        for (unsigned int id : ids)
            if (isBitmap(id)) {
                bitmapIds.push_back(id + 1);
                zeroBased.push_back(id);
            }
        if (bitmapIds.empty()) continue;
        EXPECT_EQ(post_->mergeNBitmap(bitmapIds.data(), static_cast<unsigned int>(bitmapIds.size()),
                                      &count, &result), 0);
        EXPECT_EQ(asVector(result, count), intersection(lists_, zeroBased));
        std::free(result);
    }
}

// Each instance is named by Case::name, so the names must be unique valid identifiers.
INSTANTIATE_TEST_SUITE_P(WriterIndexes, Decoding, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

}  // namespace
}  // namespace repair_test
