// Indexes built end to end by build_il with the build programs of this
// tree, queried through the il interface and compared with brute force.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <random>
#include <string>

#include "il_repair/ilistimp.h"
#include "tests/il_repair/collections.h"
#include "tests/support/capture_output.h"

namespace repair_test {
namespace {

// REPAIR_TOOLS_DIR must be defined by the build as the directory holding the four programs below.
const std::string kTools = REPAIR_TOOLS_DIR;
const char* const kPrograms[] = {"repair_convert", "repair_build_bitmap", "repair_build_index",
                                 "repair_compress_dictionary"};

// Every program must exist and be executable (access with X_OK); if any one fails the check, the
// test skips instead of failing.
bool toolsPresent() {
    for (const char* program : kPrograms)
        if (access((kTools + "/" + program).c_str(), X_OK) != 0) return false;
    return true;
}

// Semicolon-separated key=value pairs for build_il: the output base name, lenBitmapDiv and the
// path of each build program.
std::string parameters(const std::string& base, unsigned int lenBitmapDiv) {
    return "filename=" + base + "; lenBitmapDiv=" + std::to_string(lenBitmapDiv) +
           "; path2convert=" + kTools + "/repair_convert; path2build_bitmap=" + kTools +
           "/repair_build_bitmap; path2build_index=" + kTools +
           "/repair_build_index; path2compress_dictionary=" + kTools + "/repair_compress_dictionary";
}

// seed feeds randomLists and the N-list query generator; lists and universe go to randomLists,
// universe also to sourceArray; lenBitmapDiv is passed to the build.
struct Collection {
    const char* name;
    unsigned int seed, lists, universe, lenBitmapDiv;
};

class EndToEnd : public ::testing::TestWithParam<Collection> {};

// Builds with output captured, so a failure shows both streams. The success message is matched as
// printed, and build_il must leave the source array unchanged. Ids on the il interface start at 0.
TEST_P(EndToEnd, EveryOperationMatchesBruteForce) {
    if (!toolsPresent()) GTEST_SKIP() << "the build programs are not in " << kTools;
    const Collection& c = GetParam();
    const Lists lists = randomLists(c.seed, c.lists, c.universe);
    std::vector<unsigned int> source = sourceArray(lists, c.universe);
    const std::vector<unsigned int> sourceBefore = source;
    const std::string params = parameters(std::string("e2e_") + c.name, c.lenBitmapDiv);

    void* index = nullptr;
    int code = -1;
    const CapturedOutput out = capture_output([&] {
        code = build_il(source.data(), source.size(), const_cast<char*>(params.c_str()), &index);
    });
    ASSERT_EQ(code, 0) << out.out << out.err;
    ASSERT_NE(out.out.find("\n THE INDEX HAS BEEN BUILT SUCCESFULLY: e2e_"), std::string::npos);
    EXPECT_EQ(source, sourceBefore);

    const unsigned int n = static_cast<unsigned int>(lists.size());
    for (unsigned int id = 0; id < n; ++id) {
        unsigned int len = 0, *list = nullptr;
        ASSERT_EQ(lenlist(index, id, &len), 0);
        EXPECT_EQ(len, lists[id].size());
        ASSERT_EQ(extractList_il(index, id, &list, &len), 0);
        EXPECT_EQ(asVector(list, len), lists[id]) << "list " << id;
        std::free(list);
    }

    // "int2=svs" is recognised by its characters 5 and 6, and skips pairs whose shorter list
    // exceeds 30 entries.
    for (const char* method : {"int2=skip", "int2=svs"}) {
        capture_output([&] { setDefaultSearchOptions_il(index, const_cast<char*>(method)); });
        for (unsigned int a = 0; a < n; ++a)
            for (unsigned int b = 0; b < n; ++b) {
                if (method[5] == 's' && method[6] == 'v' && std::min(lists[a].size(), lists[b].size()) > 30) continue;
                unsigned int count = 0, *result = nullptr;
                ASSERT_EQ(intersect_2_il(index, a, b, &count, &result), 0);
                EXPECT_EQ(asVector(result, count), intersection(lists, {a, b}))
                    << method << " " << a << " " << b;
                std::free(result);
            }
    }

    // N-list queries use the collection's seed: 400 queries of 1 to 8 ids each, repeats allowed.
    capture_output([&] { setDefaultSearchOptions_il(index, const_cast<char*>("intn=skip")); });
    std::mt19937 rng(c.seed);
    for (int query = 0; query < 400; ++query) {
        std::vector<unsigned int> ids(1 + rng() % 8);
        for (auto& id : ids) id = rng() % n;
        unsigned int count = 0, *result = nullptr;
        ASSERT_EQ(intersect_N_il(index, ids.data(), static_cast<unsigned int>(ids.size()), &count, &result), 0);
        EXPECT_EQ(asVector(result, count), intersection(lists, ids)) << ::testing::PrintToString(ids);
        std::free(result);
    }
    // The files outlive free_il, so the same base name loads again through load_il and the last
    // list is checked once more.
    free_il(index);

    // The same files load again without the build.
    capture_output([&] { ASSERT_EQ(load_il(const_cast<char*>((std::string("e2e_") + c.name).c_str()), &index), 0); });
    unsigned int len = 0, *list = nullptr;
    ASSERT_EQ(extractList_il(index, n - 1, &list, &len), 0);
    EXPECT_EQ(asVector(list, len), lists[n - 1]);
    std::free(list);
    free_il(index);
}

// lenBitmapDiv is 1 or 2 across the collections; both values go through the same checks.
const Collection kCollections[] = {
    {"Bitmaps", 11, 40, 2000, 1},
    {"FewBitmaps", 12, 35, 3000, 2},
    {"ManyLists", 13, 120, 1500, 1},
};

INSTANTIATE_TEST_SUITE_P(Builds, EndToEnd, ::testing::ValuesIn(kCollections),
                         [](const ::testing::TestParamInfo<Collection>& info) { return info.param.name; });

}  // namespace
}  // namespace repair_test
