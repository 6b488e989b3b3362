/*
 * Tests il_install_search_functions, which reads an option string and fills three search slots
 * from a catalog of named functions. It also tests the il_dispatch_intersect_* wrappers, which
 * call a slot or return 40 or 41 when the slot is empty. Small search functions with known outputs
 * let the tests check results and codes exactly. Installing runs under capture_output because each
 * call writes a trace line.
 */
#include <gtest/gtest.h>

#include "il/search_slots.h"
#include "support/memory_bits.h"
#include "tests/support/capture_output.h"

namespace {

// Fake search functions: "intersect" returns {id1, id2} or nothing.
int pair_of_ids(void*, unsigned id1, unsigned id2, unsigned* n, unsigned** result) {
    *result = static_cast<unsigned*>(Malloc(2 * sizeof(unsigned)));
    (*result)[0] = id1;
    (*result)[1] = id2;
    *n = id1 == id2 ? 0 : 2;
    // The block is allocated even when n is 0, so the dispatch test can check that an empty result
    // is released and nulled.
    return 0;
}
// Returns 99, so dispatch can be seen passing a nonzero code through unchanged.
int failing(void*, unsigned, unsigned, unsigned*, unsigned**) { return 99; }
int count_ids(void*, unsigned*, unsigned count, unsigned* n, unsigned** result) {
    *result = static_cast<unsigned*>(Malloc(sizeof(unsigned)));
    **result = count;
    *n = count ? 1 : 0;
    return 0;
}
int found(void*, unsigned, unsigned) { return 1; }

// Each table ends in a null entry, and both the int2 and intn tables name an entry "merge", so the
// key decides which table a name is looked up in.
const il_named_intersect2 kInt2[] = {{"merge", pair_of_ids}, {"fail", failing}, {nullptr, nullptr}};
const il_named_intersectN kIntN[] = {{"merge", count_ids}, {nullptr, nullptr}};
const il_named_fsearch kFsearch[] = {{"unc", found}, {nullptr, nullptr}};
// With no fsearch table the fsearch key is not recognised at all, as
// FsearchKeyOnlyWhereTheLibraryKnowsIt checks.
const il_search_catalog kWithoutFsearch = {kInt2, kIntN, nullptr};
const il_search_catalog kWithFsearch = {kInt2, kIntN, kFsearch};

il_search_slots installed(const char* options, const il_search_catalog& catalog) {
    il_search_slots slots{found, failing, count_ids};  // stale slots must be emptied
    // capture_output drops the trace line the installer prints on each call.
    capture_output([&] { il_install_search_functions(&slots, options, &catalog); });
    return slots;
}

TEST(SearchSlots, OptionsFillTheNamedSlots) {
    // '=' and ';' act as delimiters, so this reads as the tokens int2 merge intn merge.
    il_search_slots s = installed("int2=merge; intn=merge", kWithoutFsearch);
    EXPECT_EQ(s.defaultIntersect2, &pair_of_ids);
    EXPECT_EQ(s.defaultIntersectN, &count_ids);
    EXPECT_EQ(s.fsearch, nullptr);
}

TEST(SearchSlots, NothingRecognisedLeavesEverySlotEmpty) {
    // Covers a null options pointer, a value that names nothing, a key without a value, an fsearch
    // key when the catalog has no fsearch table, and an upper-case key.
    for (const char* options : {static_cast<const char*>(nullptr), "", "int2 bogus", "intn",
                                "fsearch unc", "INT2 merge"}) {
        il_search_slots s = installed(options, kWithoutFsearch);
        EXPECT_EQ(s.defaultIntersect2, nullptr) << (options ? options : "NULL");
        EXPECT_EQ(s.defaultIntersectN, nullptr);
        EXPECT_EQ(s.fsearch, nullptr);
    }
}

TEST(SearchSlots, UnknownValueIsConsumedAndDoesNotUndoAnEarlierPair) {
    // A pair whose value names nothing leaves the slot as an earlier pair set it, while a later
    // valid pair overrides an earlier one.
    il_search_slots s = installed("int2 merge int2 bogus", kWithoutFsearch);
    EXPECT_EQ(s.defaultIntersect2, &pair_of_ids);
    s = installed("int2 fail int2 merge", kWithoutFsearch);
    EXPECT_EQ(s.defaultIntersect2, &pair_of_ids);
    // "intn" is consumed as the value of "int2", so it is not read as a key.
    s = installed("int2 intn merge", kWithoutFsearch);
    EXPECT_EQ(s.defaultIntersect2, nullptr);
    EXPECT_EQ(s.defaultIntersectN, nullptr);
}

TEST(SearchSlots, FsearchKeyOnlyWhereTheLibraryKnowsIt) {
    EXPECT_EQ(installed("fsearch=unc", kWithFsearch).fsearch, &found);
    EXPECT_EQ(installed("fsearch=unc", kWithoutFsearch).fsearch, nullptr);
}

TEST(SearchSlots, TraceLineQuotesTheOptions) {
    il_search_slots slots{};
    CapturedOutput o = capture_output(
        [&] { il_install_search_functions(&slots, "int2=merge", &kWithoutFsearch); });
    // The trace goes to stderr and quotes the options verbatim, '=' included; stdout stays empty.
    EXPECT_EQ(o.err, "\n ** Call to setDefaultSearchOptions_il: \"int2=merge\"\n");
    EXPECT_EQ(o.out, "");
}

TEST(SearchSlots, EmptySlotGives40And41WithTheLibrarysPolicy) {
    il_search_slots empty{};
    // n = 7 and the sentinel address show whether the empty-slot path writes the outputs.
    unsigned n = 7, ids[2] = {1, 2}, sentinel = 0;
    unsigned* result = &sentinel;
    // With IL_EMPTY_SLOT_LEAVES_RESULT the code comes back without n or result being written.
    EXPECT_EQ(il_dispatch_intersect_2(&empty, IL_EMPTY_SLOT_LEAVES_RESULT, nullptr, 1, 2, &n, &result), 40);
    EXPECT_EQ(n, 7u);
    EXPECT_EQ(result, &sentinel);
    EXPECT_EQ(il_dispatch_intersect_N(&empty, IL_EMPTY_SLOT_LEAVES_RESULT, nullptr, ids, 2, &n, &result), 41);
    EXPECT_EQ(result, &sentinel);
    // With IL_EMPTY_SLOT_CLEARS_RESULT the code is the same, but n becomes 0 and result becomes
    // null.
    EXPECT_EQ(il_dispatch_intersect_2(&empty, IL_EMPTY_SLOT_CLEARS_RESULT, nullptr, 1, 2, &n, &result), 40);
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(result, nullptr);
    n = 7;
    result = &sentinel;
    EXPECT_EQ(il_dispatch_intersect_N(&empty, IL_EMPTY_SLOT_CLEARS_RESULT, nullptr, ids, 2, &n, &result), 41);
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(result, nullptr);
}

TEST(SearchSlots, DispatchPassesResultsAndCodesThrough) {
    // In aggregate order the slots are fsearch, defaultIntersect2 and defaultIntersectN, so
    // fsearch is left null here.
    il_search_slots slots{nullptr, pair_of_ids, count_ids};
    unsigned n = 0, *result = nullptr, ids[3] = {4, 5, 6};
    ASSERT_EQ(il_dispatch_intersect_2(&slots, IL_EMPTY_SLOT_LEAVES_RESULT, nullptr, 3, 8, &n, &result), 0);
    // pair_of_ids called with 3 and 8 returns {3, 8}, so result[1] is 8.
    ASSERT_EQ(n, 2u);
    EXPECT_EQ(result[1], 8u);
    Free(result);

    // An empty result is released and handed out as NULL.
    ASSERT_EQ(il_dispatch_intersect_2(&slots, IL_EMPTY_SLOT_LEAVES_RESULT, nullptr, 3, 3, &n, &result), 0);
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(result, nullptr);
    // A count of 0 makes count_ids report n = 0, so this block is also released and handed out as
    // null.
    ASSERT_EQ(il_dispatch_intersect_N(&slots, IL_EMPTY_SLOT_LEAVES_RESULT, nullptr, ids, 0, &n, &result), 0);
    EXPECT_EQ(result, nullptr);
    ASSERT_EQ(il_dispatch_intersect_N(&slots, IL_EMPTY_SLOT_LEAVES_RESULT, nullptr, ids, 3, &n, &result), 0);
    // With three ids, count_ids stores the count, 3.
    EXPECT_EQ(*result, 3u);
    Free(result);

    slots.defaultIntersect2 = failing;
    // The function's own code, 99, comes back unchanged.
    EXPECT_EQ(il_dispatch_intersect_2(&slots, IL_EMPTY_SLOT_LEAVES_RESULT, nullptr, 1, 2, &n, &result), 99);
}

}  // namespace
