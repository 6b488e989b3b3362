// Extraction and intersections against brute force, before and after a
// save/load, on a random collection; the search options and their slots.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>

#include "il_rice/il_rice.h"
#include "tests/il_rice/rice_test_support.h"

namespace {

// Every id is below this bound, and it is also passed to build_il as the declared max.
constexpr unsigned kUniverse = 40000;

// Thousands of lists with Zipf-like lengths, gaps of every size, runs of
// consecutive ids, some empty lists, and list 0 starting at document 0.
Lists random_collection(std::mt19937& rng) {
    // List i aims at about 8000 / (i + 1) ids, at least 1: list 0 aims at 8000, list 1 at 4000.
    // The step spread is 2 * kUniverse / target, at least 2, so ids roughly cover the universe.
    // Lists with i % 97 == 13, starting with list 13, stay empty.
    Lists lists(3000);
    for (unsigned i = 0; i < lists.size(); ++i) {
        if (i % 97 == 13) continue;
        const unsigned target = std::max(1u, static_cast<unsigned>(8000.0 / (i + 1)));
        const unsigned spread = std::max(2u, 2 * kUniverse / target);
        unsigned doc = i == 0 ? 0 : rng() % spread;
        while (doc < kUniverse && lists[i].size() < target) {
            lists[i].push_back(doc);
            // One step in four is 1, which makes runs of consecutive ids; the others jump by
            // 1..spread.
            const bool in_run = rng() % 4 == 0;
            doc += in_run ? 1 : 1 + rng() % spread;
        }
    }
    return lists;
}

std::vector<unsigned> brute_intersection(const Lists& lists, const std::vector<unsigned>& ids) {
    // Needs at least one id. Repeated ids are fine, since a list intersected with itself is
    // unchanged.
    std::vector<unsigned> common = lists[ids[0]];
    for (size_t k = 1; k < ids.size(); ++k) {
        std::vector<unsigned> next;
        std::set_intersection(common.begin(), common.end(), lists[ids[k]].begin(),
                              lists[ids[k]].end(), std::back_inserter(next));
        common.swap(next);
    }
    return common;
}

// Takes over a result block; an empty result must come as NULL.
std::vector<unsigned> take_result(unsigned* result, unsigned n) {
    // A non-empty result must come as a block and an empty one as NULL. The block is released with
    // Free.
    EXPECT_EQ(result == nullptr, n == 0);
    std::vector<unsigned> ids(result, result + n);
    Free(result);
    return ids;
}

// One collection is built, saved and reloaded per suite. Both the built and the loaded handles get
// merge options, so each test checks answers before and after a save and load.
class RandomCollection : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // A fixed seed makes the collection, and so every expected answer, repeatable.
        std::mt19937 rng(20240607);
        lists_ = new Lists(random_collection(rng));
        built_ = new Index(build_quietly(*lists_, kUniverse));
        save_quietly(built_->get(), "random");
        loaded_ = new Index(load_quietly("random"));
        for (Index* index : {built_, loaded_})
            set_options_quietly(index->get(), "int2=merge; intn=merge");
    }
    // Deleting each Index frees its handle with free_il.
    static void TearDownTestSuite() {
        delete built_;
        delete loaded_;
        delete lists_;
    }
    static std::vector<void*> handles() { return {built_->get(), loaded_->get()}; }

    static Lists* lists_;
    static Index* built_;
    static Index* loaded_;
};
Lists* RandomCollection::lists_;
Index* RandomCollection::built_;
Index* RandomCollection::loaded_;

TEST_F(RandomCollection, EveryListExtractsAsItsSource) {
    const Lists& lists = *lists_;
    for (void* h : handles()) {
        unsigned maxlen = 0;
        maxSizePosting_il(h, &maxlen);
        // The buffer is sized by the longest list, so extractListNoMalloc_il has room for any
        // list.
        std::vector<unsigned> buffer(maxlen);
        for (unsigned id = 0; id < lists.size(); ++id) {
            unsigned len = 0;
            lenlist(h, id, &len);
            ASSERT_EQ(len, lists[id].size());
            ASSERT_EQ(extract(h, id), lists[id]) << "list " << id;
            extractListNoMalloc_il(h, id, buffer.data(), &len);
            ASSERT_EQ(std::vector<unsigned>(buffer.begin(), buffer.begin() + len), lists[id]);
        }
    }
}

TEST_F(RandomCollection, SavedCodesAreThoseOfTheReferenceCoder) {
    RiceFile file = parse_rice_file(read_bytes("random.il.rice"));
    std::string expected;
    for (unsigned id = 0; id < lists_->size(); ++id) {
        // occs holds each list's starting bit in the gcs, the running total of the reference bits
        // before it.
        ASSERT_EQ(file.occs[id], expected.size());
        const unsigned b = reference_parameter((*lists_)[id]);
        ASSERT_EQ(file.b_golomb[id], b) << "list " << id;
        expected += reference_list_bits((*lists_)[id], b);
    }
    ASSERT_EQ(file.gcsBits, expected.size());
    // The unused bits of the last word are clear.
    expected.append(32 * file.gcsSize - expected.size(), '0');
    EXPECT_EQ(gcs_bits(file, 0, expected.size()), expected);
}

TEST_F(RandomCollection, TwoListIntersectionsMatchBruteForce) {
    const Lists& lists = *lists_;
    std::mt19937 rng(7);
    // Fixed pairs cover a list with itself, the empty list 13 on either side, and both orders of
    // one pair.
    std::vector<std::pair<unsigned, unsigned>> pairs = {{0, 0}, {0, 13}, {13, 0}, {1, 2}, {2, 1}};
    // The first list is one of the 60 longest; the second is any list, empty ones included.
    for (int q = 0; q < 1500; ++q) pairs.emplace_back(rng() % 60, rng() % lists.size());
    for (void* h : handles()) {
        for (auto [a, b] : pairs) {
            unsigned n = 0, *result = nullptr;
            ASSERT_EQ(intersect_2_il(h, a, b, &n, &result), 0);
            ASSERT_EQ(take_result(result, n), brute_intersection(lists, {a, b})) << a << " " << b;
        }
    }
}

TEST_F(RandomCollection, NListIntersectionsMatchBruteForce) {
    const Lists& lists = *lists_;
    std::mt19937 rng(11);
    // Fixed queries cover a single list, the empty list alone, repeated ids and an empty list
    // among others.
    std::vector<std::vector<unsigned>> queries = {{0}, {13}, {0, 1, 2}, {5, 5, 5}, {0, 13, 1}};
    for (int q = 0; q < 600; ++q) {
        std::vector<unsigned> ids(2 + rng() % 5);
        // Three ids in four come from the 40 longest lists, so the results are rarely empty.
        for (auto& id : ids) id = rng() % 4 == 0 ? rng() % lists.size() : rng() % 40;
        queries.push_back(ids);
    }
    for (void* h : handles()) {
        for (auto& ids : queries) {
            unsigned n = 0, *result = nullptr;
            ASSERT_EQ(intersect_N_il(h, ids.data(), static_cast<unsigned>(ids.size()), &n, &result),
                      0);
            ASSERT_EQ(take_result(result, n), brute_intersection(lists, ids));
        }
        // Sentinels show that a count of zero with null ids still sets n to 0 and result to NULL.
        unsigned n = 7, *result = reinterpret_cast<unsigned*>(1);
        ASSERT_EQ(intersect_N_il(h, nullptr, 0, &n, &result), 0);
        EXPECT_EQ(n, 0u);
        EXPECT_EQ(result, nullptr);
    }
}

TEST_F(RandomCollection, AliasesAnswerAlike) {
    // Each alias must answer exactly as its counterpart on the same ids.
    void* h = built_->get();
    unsigned ids[] = {3, 1, 2};
    unsigned n1, n2, *r1, *r2;
    merge_N_uncompressFst(h, ids, 3, &n1, &r1);
    mergeN(h, ids, 3, &n2, &r2);
    EXPECT_EQ(take_result(r1, n1), take_result(r2, n2));
    merge_2_uncompressFst(h, 1, 2, &n1, &r1);
    merge2(h, 1, 2, &n2, &r2);
    EXPECT_EQ(take_result(r1, n1), take_result(r2, n2));
}

class SearchOptions : public ::testing::Test {
protected:
    // Three small lists, built afresh for each test, so options never carry over between tests.
    SearchOptions() : index_(build_quietly({{1, 2, 3}, {2, 3, 4}, {7}}, 10)) {}

    int intersect2(unsigned a, unsigned b, std::vector<unsigned>* ids) {
        // Sentinels let the test see that n and result are cleared when a query is refused.
        unsigned n = 99, *result = reinterpret_cast<unsigned*>(1);
        const int code = intersect_2_il(index_.get(), a, b, &n, &result);
        *ids = code == 0 ? take_result(result, n) : std::vector<unsigned>{};
        if (code != 0) {
            EXPECT_TRUE(n == 0 && result == nullptr);
        }
        return code;
    }
    int intersectN(std::vector<unsigned> list_ids, std::vector<unsigned>* ids) {
        unsigned n = 99, *result = reinterpret_cast<unsigned*>(1);
        const int code = intersect_N_il(index_.get(), list_ids.data(),
                                        static_cast<unsigned>(list_ids.size()), &n, &result);
        *ids = code == 0 ? take_result(result, n) : std::vector<unsigned>{};
        if (code != 0) {
            EXPECT_TRUE(n == 0 && result == nullptr);
        }
        return code;
    }
    Index index_;
};

TEST_F(SearchOptions, NothingInstalledGives40And41WithAnEmptyResult) {
    std::vector<unsigned> ids;
    for (const char* options :
         {static_cast<const char*>(nullptr), "", "int2=skip", "intn", "fsearch=merge"}) {
        // A null entry stands for a handle with no call made. None of the texts installs a method,
        // so both slots stay empty.
        if (options) set_options_quietly(index_.get(), options);
        EXPECT_EQ(intersect2(0, 1, &ids), 40) << (options ? options : "fresh handle");
        EXPECT_EQ(intersectN({0, 1}, &ids), 41);
    }
}

TEST_F(SearchOptions, EachKeyFillsOnlyItsSlot) {
    std::vector<unsigned> ids;
    // Installing the pair slot leaves the N-list slot empty.
    set_options_quietly(index_.get(), "int2=merge");
    EXPECT_EQ(intersect2(0, 1, &ids), 0);
    EXPECT_EQ(ids, (std::vector<unsigned>{2, 3}));
    EXPECT_EQ(intersectN({0, 1}, &ids), 41);
    // A new call empties both slots again, so the pair slot is lost. A space works as the
    // separator just like "=".
    set_options_quietly(index_.get(), "intn merge");
    EXPECT_EQ(intersect2(0, 1, &ids), 40);
    EXPECT_EQ(intersectN({1, 0}, &ids), 0);
    EXPECT_EQ(ids, (std::vector<unsigned>{2, 3}));
}

// Ids at or above the number of lists (3 here) are refused by every query
// that takes one, before any list is touched.
TEST_F(SearchOptions, ListIdsOutOfRangeGiveCode32) {
    set_options_quietly(index_.get(), "int2=merge;intn=merge");
    std::vector<unsigned> ids;
    // 3 is the first id out of range; the largest unsigned value is also refused.
    for (unsigned bad : {3u, 999999u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(bad);
        unsigned len = 77, buffer[4];
        unsigned* list = reinterpret_cast<unsigned*>(1);
        EXPECT_EQ(lenlist(index_.get(), bad, &len), IL_ERR_LIST_ID_RANGE);
        EXPECT_EQ(len, 77u);
        EXPECT_EQ(extractList_il(index_.get(), bad, &list, &len), IL_ERR_LIST_ID_RANGE);
        // A refused extraction leaves the caller's pointer untouched.
        EXPECT_EQ(list, reinterpret_cast<unsigned*>(1));
        EXPECT_EQ(extractListNoMalloc_il(index_.get(), bad, buffer, &len), IL_ERR_LIST_ID_RANGE);
        EXPECT_EQ(intersect2(bad, 0, &ids), IL_ERR_LIST_ID_RANGE);
        EXPECT_EQ(intersect2(0, bad, &ids), IL_ERR_LIST_ID_RANGE);
        EXPECT_EQ(intersectN({0, 1, bad}, &ids), IL_ERR_LIST_ID_RANGE);
        EXPECT_EQ(mergeN(index_.get(), std::vector<unsigned>{bad}.data(), 1, &len, &list),
                  IL_ERR_LIST_ID_RANGE);
        EXPECT_EQ(merge2(index_.get(), 0, bad, &len, &list), IL_ERR_LIST_ID_RANGE);
    }
    EXPECT_STREQ(error_il(IL_ERR_LIST_ID_RANGE), "List id out of range");
}

TEST_F(SearchOptions, CountsBelowTwoAndDisjointLists) {
    std::vector<unsigned> ids;
    set_options_quietly(index_.get(), "int2=merge;intn=merge");
    // Lists 0 and 2 share no id, so the answer is code 0 with an empty result.
    EXPECT_EQ(intersect2(0, 2, &ids), 0);  // disjoint: n = 0, NULL
    EXPECT_TRUE(ids.empty());
    EXPECT_EQ(intersectN({2, 0, 1}, &ids), 0);
    EXPECT_TRUE(ids.empty());
    // One list gives that list, and no list gives nothing, both with code 0.
    EXPECT_EQ(intersectN({1}, &ids), 0);  // one list: the list itself
    EXPECT_EQ(ids, (std::vector<unsigned>{2, 3, 4}));
    EXPECT_EQ(intersectN({}, &ids), 0);  // no list: nothing in common
    EXPECT_TRUE(ids.empty());
}

TEST(IntersectAux, MergesInPlaceAndReleasesAnEmptyResult) {
    struct Case {
        std::vector<unsigned> a, b, common;
    } cases[] = {
        {{1, 3, 5, 7}, {3, 4, 7, 9}, {3, 7}},
        {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}},
        {{2, 4}, {1, 3, 5}, {}},
        {{5}, {}, {}},
        {{}, {5}, {}},
    };
    for (const Case& c : cases) {
        auto* a = static_cast<unsigned*>(Malloc(c.a.size() * sizeof(unsigned)));
        std::copy(c.a.begin(), c.a.end(), a);
        std::vector<unsigned> b = c.b;
        unsigned n = 99;
        // The common ids are written into a's own block, and that block is returned. When nothing
        // is common, take_result checks that a NULL result comes with n equal to 0.
        unsigned* result = intersect_aux(a, static_cast<unsigned>(c.a.size()), b.data(),
                                         static_cast<unsigned>(b.size()), &n);
        if (!c.common.empty()) {
            EXPECT_EQ(result, a);  // in place
        }
        EXPECT_EQ(take_result(result, n), c.common);
    }
}

TEST(LpairCompare, OneOnlyWhenTheFirstPairIsLonger) {
    const unsigned short_pair[] = {9, 2}, long_pair[] = {1, 5};
    // Only the second elements are compared: 5 > 2 gives 1, while smaller or equal gives 0.
    EXPECT_EQ(lpair_compare(long_pair, short_pair), 1);
    EXPECT_EQ(lpair_compare(short_pair, long_pair), 0);
    EXPECT_EQ(lpair_compare(short_pair, short_pair), 0);
}

}  // namespace
