/*
 * Checks error_il, which maps an integer code to a message. Each listed code gives its own text,
 * and codes below, between or above the listed ones give "Unknown error". Every call returns the
 * same buffer.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "il/interface.h"

namespace {

TEST(ErrorTable, EveryCodeHasItsMessage) {
    // Codes 21-22, 23-26 and 27-28 each share one message, so text alone cannot tell those codes
    // apart.
    const std::vector<std::pair<int, std::string>> table = {
        {0, "No error"},
        {1, "Out of memory"},
        {2, "The text must end with a \\0"},
        {5, "You can't free the text if you don't copy it"},
        {20, "Cannot create files"},
        {21, "Error writing the index"},
        {22, "Error writing the index"},
        {23, "Error reading the index"},
        {24, "Error reading the index"},
        {25, "Error reading the index"},
        {26, "Error reading the index"},
        {27, "Error reading the text"},
        {28, "Error reading the text"},
        {30, "Error reading source posting lists"},
        {31, "Empty Source list or incomplete !!"},
        {32, "List id out of range"},
        {33, "Too many lists for one intersection"},
        {40, "default function for Intersect_2-op not initialized"},
        {41, "default function for Intersect_N-op not initialized"},
        {42, "default function for fsearch-op not initialized"},
        {99, "Not implemented"},
    };
    // The code is streamed so that a failure names its entry, since several entries expect the
    // same text.
    for (const auto& [code, message] : table) EXPECT_EQ(error_il(code), message) << code;
}

TEST(ErrorTable, CodesOutsideTheTableAreUnknown) {
    for (int code : {-1, 3, 4, 29, 43, 98, 100, 1 << 30})
        EXPECT_STREQ(error_il(code), "Unknown error") << code;
}

TEST(ErrorTable, MessageLivesInOneStaticBuffer) {
    char* first = error_il(0);
    char* second = error_il(31);
    EXPECT_EQ(first, second);
    // The first pointer now reads as the text of code 31, so a caller must copy a message before
    // calling error_il again.
    EXPECT_STREQ(first, "Empty Source list or incomplete !!");
}

}  // namespace
