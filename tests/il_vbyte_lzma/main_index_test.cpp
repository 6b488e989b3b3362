// Queries over the main collection, on the index as built and as loaded
// back from its files: every answer must agree with a brute-force one.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "il_vbyte_lzma/il_vbyte_lzma.h"
#include "tests/il_vbyte_lzma/fixtures.h"

namespace {

// The parameter picks the index: true for the one loaded back from "main", false for the one as
// build_il left it, and both must answer the same queries.
class MainIndex : public ::testing::TestWithParam<bool> {
protected:
    static const MainCollection& source() { return fixtures().main; }
    void* index() const { return GetParam() ? fixtures().loaded : fixtures().built; }
    t_il* il() const { return static_cast<t_il*>(index()); }
    unsigned int lists() const { return static_cast<unsigned int>(source().lists.size()); }

    void set_options(const char* options) {
        // The output of the options call is captured so that it stays out of the test log.
        capture_output([&] { setDefaultSearchOptions_il(index(), const_cast<char*>(options)); });
    }
    // The result of intersect_2_il; a null result must come with n = 0.
    List intersect2(unsigned int id1, unsigned int id2) {
        // n and result start at 0 and null, so a call that leaves them unset still meets the check
        // below.
        unsigned int n = 0, *result = nullptr;
        EXPECT_EQ(intersect_2_il(index(), id1, id2, &n, &result), 0);
        EXPECT_EQ(n == 0, result == nullptr);
        List out(result, result + n);
        Free(result);
        return out;
    }
    List intersectN(std::vector<unsigned int> ids) {
        unsigned int n = 0, *result = nullptr;
        // ids.size() becomes the list count passed to intersect_N_il.
        EXPECT_EQ(intersect_N_il(index(), ids.data(), ids.size(), &n, &result), 0);
        EXPECT_EQ(n == 0, result == nullptr);
        List out(result, result + n);
        Free(result);
        return out;
    }
};

// Names the two instances Built and Loaded.
INSTANTIATE_TEST_SUITE_P(BuiltAndLoaded, MainIndex, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Loaded" : "Built"; });

TEST_P(MainIndex, EveryListDecodesToItsSourceIds) {
    ASSERT_NE(index(), nullptr);
    unsigned int longest = 0;
    maxSizePosting_il(index(), &longest);
    // One slot beyond the longest list holds a sentinel that extractListNoMalloc_il must not
    // overwrite.
    std::vector<unsigned int> buffer(longest + 1);
    for (unsigned int id = 0; id < lists(); ++id) {
        const List& expected = source().lists[id];
        unsigned int len = 0, n = 0, *list = nullptr;
        // lenlist must match the source length for every list, empty ones included.
        lenlist(index(), id, &len);
        EXPECT_EQ(len, expected.size());
        extractList_il(index(), id, &list, &n);
        EXPECT_EQ(List(list, list + n), expected) << "list " << id;
        Free(list);
        // The sentinel is set again each round because it is checked after every list.
        buffer.back() = 0xC0FFEE;
        extractListNoMalloc_il(index(), id, buffer.data(), &n);
        EXPECT_EQ(List(buffer.begin(), buffer.begin() + n), expected) << "list " << id;
        EXPECT_EQ(buffer.back(), 0xC0FFEEu);
    }
}

// The collection is only a good test if both forms occur among the lists
// offered to LZMA, and LZMA lists on both workers' sides.
TEST_P(MainIndex, ListsOfferedToLzmaEndUpInBothForms) {
    unsigned int lzma[2] = {0, 0}, plain = 0;
    for (unsigned int id = 0; id < lists(); ++id) {
        // LZMA lists are tallied by id parity, one count per worker side. A plain list counts only
        // with more than 10 code bytes, as read from the bcpos offsets.
        if (shouldUseLZMA(il(), id)) ++lzma[id % 2];
        else if (il()->bcpos[id + 1] - il()->bcpos[id] > 10) ++plain;
    }
    EXPECT_GT(lzma[0], 0u);
    EXPECT_GT(lzma[1], 0u);
    EXPECT_GT(plain, 3u);
}

TEST_P(MainIndex, TwoListIntersectionsAgreeWithTheReference) {
    // The third option string is the space-separated spelling of svs with fsearch unc.
    for (const char* options : {"int2=merge", "int2=svs; fsearch=seqM", "int2 svs fsearch unc"}) {
        set_options(options);
        // With fsearch unc, pairs in which both lists exceed 40 ids are skipped.
        const bool probesDecodeWholeLists = std::string(options).find("unc") != std::string::npos;
        for (unsigned int a = 0; a < lists(); ++a) {
            // b starts at a, so each list is also intersected with itself.
            for (unsigned int b = a; b < lists(); ++b) {
                const List& la = source().lists[a];
                const List& lb = source().lists[b];
                if (probesDecodeWholeLists && std::min(la.size(), lb.size()) > 40) continue;
                EXPECT_EQ(intersect2(a, b), intersection(la, lb))
                    << options << " lists " << a << ", " << b;
            }
        }
    }
}

TEST_P(MainIndex, NListMergeAgreesWithTheReference) {
    set_options("intn=merge");
    const MainCollection& c = source();
    std::vector<unsigned int> everyRandomList;
    // Ids 0 to 23 are the random lists that main_collection adds first.
    for (unsigned int id = 0; id < 24; ++id) everyRandomList.push_back(id);
    // The cases cover single lists, an empty list in the middle, a repeated id and all 24 random
    // lists at once.
    const std::vector<std::vector<unsigned int>> cases = {
        {0},            {1},
        {c.hugeIds},    {0, 1},
        {1, 4, 7},      {3, 0, 6, 9},
        {1, c.empty, 4}, {4, 4},
        {c.tenBytes, c.elevenBytes, c.smallIds}, everyRandomList,
    };
    for (const auto& ids : cases) {
        EXPECT_EQ(intersectN(ids), intersection_of(c, ids)) << ids.size() << " lists from " << ids[0];
    }
}

TEST_P(MainIndex, SvsProbesTheLongerListOrTheSecondOfTwoEqualOnes) {
    // The vector is static so that the captureless lambda, which converts to a plain function
    // pointer, can record its calls.
    static std::vector<std::pair<unsigned int, unsigned int>> probes;
    set_options("int2=svs");
    // Answering 0 makes every probe miss, so the result is empty and only the recorded probes
    // matter.
    il()->fsearch = [](void*, unsigned int id, unsigned int x) {
        probes.push_back({id, x});
        return 0;
    };
    const MainCollection& c = source();
    // tenBytes is longer than id300; hugeIds and smallIds have two ids each.
    for (auto [id1, id2, probed] : {std::tuple{c.tenBytes, c.id300, c.tenBytes},
                                    std::tuple{c.id300, c.tenBytes, c.tenBytes},
                                    std::tuple{c.hugeIds, c.smallIds, c.smallIds}}) {
        probes.clear();
        intersect2(id1, id2);
        // The other list supplies the probes, one per id and in order.
        const unsigned int other = probed == id1 ? id2 : id1;
        ASSERT_EQ(probes.size(), c.lists[other].size());
        for (unsigned int k = 0; k < probes.size(); ++k) {
            EXPECT_EQ(probes[k].first, probed);
            EXPECT_EQ(probes[k].second, c.lists[other][k]);
        }
    }
}

// Ids at or above the number of lists are refused by every query that
// takes one, whatever intersection is installed.
TEST_P(MainIndex, ListIdsOutOfRangeGiveCode32) {
    for (const char* options : {"int2=merge;intn=merge", "int2=svs;fsearch=unc", "int2=svs;fsearch=seqM"}) {
        set_options(options);
        for (unsigned int bad : {lists(), 999999u, 0xFFFFFFFFu}) {
            SCOPED_TRACE(std::string(options) + " id " + std::to_string(bad));
            // len and list start as sentinels, with list pointing at len, so any output a refusing
            // call writes would show.
            unsigned int len = 77, buffer[4];
            unsigned int* list = reinterpret_cast<unsigned int*>(&len);
            EXPECT_EQ(lenlist(index(), bad, &len), IL_ERR_LIST_ID_RANGE);
            EXPECT_EQ(len, 77u);
            EXPECT_EQ(extractList_il(index(), bad, &list, &len), IL_ERR_LIST_ID_RANGE);
            EXPECT_EQ(extractListNoMalloc_il(index(), bad, buffer, &len), IL_ERR_LIST_ID_RANGE);
            EXPECT_EQ(intersect_2_il(index(), bad, 0, &len, &list), IL_ERR_LIST_ID_RANGE);
            EXPECT_EQ(intersect_2_il(index(), 0, bad, &len, &list), IL_ERR_LIST_ID_RANGE);
            unsigned int ids[] = {0, bad};
            EXPECT_EQ(intersect_N_il(index(), ids, 2, &len, &list), IL_ERR_LIST_ID_RANGE);
            EXPECT_EQ(mergeN(index(), ids, 2, &len, &list), IL_ERR_LIST_ID_RANGE);
            // For a bad list id, fsearchUnc gives 0, not an error code.
            EXPECT_EQ(fsearchUnc(index(), bad, 0), 0);
            EXPECT_EQ(list, reinterpret_cast<unsigned int*>(&len));  // nothing handed out
        }
    }
}

// fsearchUnc keeps the list it decoded: probes into two lists in turn, and
// a svs after them, still answer from the right list.
TEST_P(MainIndex, UncompressedSearchAnswersFromTheListAskedFor) {
    // id300 holds only 300 and smallIds holds 0 and 129, so probing smallIds with 300 must miss.
    const List& a = source().lists[source().id300];
    const List& b = source().lists[source().smallIds];
    // The two rounds switch between the lists twice, so each search follows a search in the other
    // list.
    for (int round = 0; round < 2; ++round) {
        for (unsigned int x : a) EXPECT_EQ(fsearchUnc(index(), source().id300, x), 1);
        for (unsigned int x : a)
            EXPECT_EQ(fsearchUnc(index(), source().smallIds, x),
                      std::binary_search(b.begin(), b.end(), x) ? 1 : 0);
    }
}

TEST_P(MainIndex, SearchOptionsChooseTheFunctionsAndCodes) {
    // The cases are null and empty text, svs with no fsearch, and "bogus" taken as int2's value
    // while fsearch unc still counts. They also cover intn svs, both merge, and a later intn value
    // that replaces an earlier one.
    const struct {
        const char* options;
        int code2, codeN;
    } cases[] = {
        {nullptr, 40, 41},
        {"", 40, 41},
        {"int2 svs", 42, 41},                  // no fsearch function
        {"int2 bogus fsearch unc", 40, 41},    // "bogus" is int2's value
        {"intn svs", 40, 99},
        {"int2=merge;intn=merge", 0, 0},
        {"fsearch seqM int2 svs intn merge intn svs", 0, 99},
    };
    for (const auto& c : cases) {
        const std::string what = c.options ? c.options : "(null)";
        const auto text = capture_output(
            [&] { setDefaultSearchOptions_il(index(), const_cast<char*>(c.options)); });
        // Every call echoes its option text on stderr, with (null) for a null pointer.
        EXPECT_EQ(text.err, "\n ** Call to setDefaultSearchOptions_il: \"" +
                                (c.options ? what : std::string("(null)")) + "\"\n");
        // result points at n as a sentinel, so a failing intersect_2_il must leave it unchanged.
        unsigned int n = 777, *result = reinterpret_cast<unsigned int*>(&n);
        const int code2 = intersect_2_il(index(), 0, 1, &n, &result);
        EXPECT_EQ(code2, c.code2) << what;
        if (code2 == 0) {
            Free(result);
        } else {
            EXPECT_EQ(result, reinterpret_cast<unsigned int*>(&n)) << what;  // left untouched
        }
        unsigned int ids[] = {0, 1};
        n = 777;
        result = nullptr;
        const int codeN = intersect_N_il(index(), ids, 2, &n, &result);
        EXPECT_EQ(codeN, c.codeN) << what;
        // When intersect_N_il returns 99, it must still set n to 0.
        if (codeN == 99) {
            EXPECT_EQ(n, 0u);
        }
        Free(result);
    }
    // Checks directly that the unreadable int2 value leaves defaultIntersect2 null while fsearch
    // is still installed.
    set_options("int2 bogus fsearch unc");
    EXPECT_EQ(il()->fsearch, &fsearchUnc);
    EXPECT_EQ(il()->defaultIntersect2, nullptr);
}

TEST_P(MainIndex, SizesFollowTheirFormulas) {
    // Every expected value is derived from the source lists and the index's own bcpos offsets.
    unsigned int n = lists(), longest = 0, postings = 0, largestOffset = 0;
    for (const List& l : source().lists) {
        longest = std::max<unsigned int>(longest, l.size());
        postings += l.size();
    }
    for (unsigned int i = 0; i <= n; ++i) largestOffset = std::max(largestOffset, il()->bcpos[i]);
    // Lengths take bits(longest) bits for each of n lists, and offsets take bits(largestOffset)
    // bits for each of n + 1 positions. Both are counted in whole 32-bit words, plus 2 words,
    // times 4 bytes. With n = 32 and bits(longest) = 14, the lengths alone give 32 * 14 / 32 = 14
    // words.
    const unsigned int packed = 4 * (n * bits(longest) / 32 + (n + 1) * bits(largestOffset) / 32 + 2);
    EXPECT_EQ(sizetobits(il()), packed);
    il_ulong bytes = 0;
    const auto text = capture_output([&] { size_il(index(), &bytes); });
    // This is 324 fixed bytes plus the packed arrays, the byte codes and one bit per list in
    // 32-bit words; for 32 lists the bits take 4 * ((32 + 31) / 32) = 4 bytes.
    EXPECT_EQ(bytes, 324 + packed + il()->bcsSize + 4 * ((n + 31) / 32));
    EXPECT_EQ(text.err, "\n\t size of: lenlist+occs = " + std::to_string(packed) +
                            " bytes; byteCodes = " + std::to_string(il()->bcsSize) + " bytes;");
    size_il_uncompressed(index(), &bytes);
    // Uncompressed, each list costs 8 bytes and each posting 4.
    EXPECT_EQ(bytes, 8 * n + 4 * postings);
    unsigned int maxlen = 0;
    maxSizePosting_il(index(), &maxlen);
    // maxSizePosting_il must report the longest source list.
    EXPECT_EQ(maxlen, longest);
}

}  // namespace
