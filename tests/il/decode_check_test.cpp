// The build's self-check over a fake library whose extract operations hand
// out whatever lists the test puts in its "index".
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "il/decode_check.h"
#include "il/interface.h"
#include "tests/support/capture_output.h"

namespace {

// decoded[id] is the list the two extract functions below return for id, already in external ids.
struct FakeIndex {
    std::vector<std::vector<unsigned>> decoded;  // what extraction delivers
};

}  // namespace

// Defined with C linkage under the names the checker calls, so it gets the FakeIndex's lists. The
// list goes into a fresh Malloc buffer that the caller receives.
extern "C" int extractList_il(void* index, unsigned id, unsigned** list, unsigned* len) {
    const auto& ids = static_cast<FakeIndex*>(index)->decoded[id];
    *list = static_cast<unsigned*>(Malloc(ids.size() * sizeof(unsigned)));
    std::copy(ids.begin(), ids.end(), *list);
    *len = static_cast<unsigned>(ids.size());
    return 0;
}

// Copies into the caller's buffer instead of allocating, for the checker's extract_no_malloc
// round.
extern "C" int extractListNoMalloc_il(void* index, unsigned id, unsigned* list, unsigned* len) {
    const auto& ids = static_cast<FakeIndex*>(index)->decoded[id];
    std::copy(ids.begin(), ids.end(), list);
    *len = static_cast<unsigned>(ids.size());
    return 0;
}

namespace {

// Source lists in internal values (id + 1): {0, 4}, {}, {7}.
std::vector<std::vector<unsigned>> source_values = {{1, 5}, {}, {8}};

// Hands the checker the three source lists as a count, an array of lengths and an array of list
// pointers.
void check(FakeIndex& index) {
    std::vector<unsigned> lengths;
    std::vector<unsigned*> lists;
    for (auto& l : source_values) {
        lengths.push_back(static_cast<unsigned>(l.size()));
        lists.push_back(l.data());
    }
    il_check_decoded_lists(&index, static_cast<unsigned>(lists.size()), lengths.data(),
                           lists.data());
}

TEST(DecodeCheck, MatchingListsPassBothRounds) {
    // Each delivered list is its source list minus one per value, so both rounds report success
    // and nothing goes to standard output.
    FakeIndex index{{{0, 4}, {}, {7}}};
    const CapturedOutput o = capture_output([&] { check(index); });
    EXPECT_EQ(o.err,
              "\n ! CHECKING that the decoded lists are identical to the original ones. "
              "\n ! Decoding the list of occurrences worked fine (the same as previous values) "
              "\n ! CHECKING that the decoded lists are identical to the original ones "
              "(extract_no_malloc). "
              "\n ! Decoding the list of occurrences worked fine (the same as previous values) ");
    EXPECT_EQ(o.out, "");
}

TEST(DecodeCheckDeathTest, DifferentIdEndsWithStatus1) {
    // Id 2 delivers 6 where the source holds 8, that is id 7. EXPECT_EXIT runs the check in a
    // child process, so exit status 1 does not end the test.
    FakeIndex index{{{0, 4}, {}, {6}}};
    EXPECT_EXIT(check(index), ::testing::ExitedWithCode(1),
                "decoding of lists failed for id = 2: DIFFERENT!!: \\(6,8\\)");
}

TEST(DecodeCheckDeathTest, ShortOrLongListEndsWithStatus1) {
    FakeIndex shorter{{{0}, {}, {7}}};
    // Id 0 delivers one value against two in the source. The expected message carries 1 and 2.
    EXPECT_EXIT(check(shorter), ::testing::ExitedWithCode(1),
                "decoding of lists failed for id = 0: DIFFERENT!!: \\(1,2\\)");
    FakeIndex longer{{{0, 4}, {3}, {7}}};
    // Id 1 delivers a value where the source list is empty. The pattern stops at DIFFERENT!!, so
    // whatever follows is not checked.
    EXPECT_EXIT(check(longer), ::testing::ExitedWithCode(1),
                "decoding of lists failed for id = 1: DIFFERENT!!");
}

}  // namespace
