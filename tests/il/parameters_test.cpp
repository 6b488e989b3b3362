/*
 * Checks how parse_parameters splits an option string into tokens, and how il_scan_pairs picks
 * key/value pairs from those tokens. One table of inputs carries both expected outcomes. The
 * 255-character cut made by il_copy_text_value is checked separately.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "il/parameters.h"

namespace {

std::vector<std::string> tokenize(const char* text) {
    int n;
    char** tokens;
    parse_parameters(text, IL_PARAMETER_DELIMITERS, &n, &tokens);
    // The tokens are copied into std::string before free_parameters releases them.
    std::vector<std::string> result(tokens, tokens + n);
    free_parameters(n, tokens);
    return result;
}

using Pairs = std::vector<std::pair<std::string, std::string>>;

Pairs pairs_of(const char* text) {
    static const char* const keys[] = {"filename", "int2"};
    int n;
    char** tokens;
    parse_parameters(text, IL_PARAMETER_DELIMITERS, &n, &tokens);
    Pairs pairs;
    // The callback gets the index of the matched key and the token after it. A captureless lambda
    // converts to a plain function pointer, so it reaches the result vector through the context
    // argument.
    il_scan_pairs(n, tokens, keys, 2,
                  [](int key, const char* value, void* context) {
                      static_cast<Pairs*>(context)->emplace_back(keys[key], value);
                  },
                  &pairs);
    free_parameters(n, tokens);
    return pairs;
}

struct Case {
    const char* text;
    std::vector<std::string> tokens;
    Pairs pairs;
};

TEST(Parameters, TokensAndPairs) {
    // Blanks, ';' and '=' all separate tokens and vanish. Keys match case-sensitively. A key with
    // no token after it gives no pair. A token taken as a value is never read as a key, and a
    // repeated key gives one pair each time.
    const std::vector<Case> cases = {
        {"", {}, {}},
        {"  filename = x ;; ", {"filename", "x"}, {{"filename", "x"}}},
        {"filename", {"filename"}, {}},
        {"other filename idx", {"other", "filename", "idx"}, {{"filename", "idx"}}},
        {"filename=a;filename=b", {"filename", "a", "filename", "b"},
         {{"filename", "a"}, {"filename", "b"}}},
        {";;==  ", {}, {}},
        {"int2 filename", {"int2", "filename"}, {{"int2", "filename"}}},
        {"Filename=x", {"Filename", "x"}, {}},
        {"a filename", {"a", "filename"}, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tokenize(c.text), c.tokens) << '"' << c.text << '"';
        EXPECT_EQ(pairs_of(c.text), c.pairs) << '"' << c.text << '"';
    }
}

TEST(Parameters, TextValuesAreCutTo255Characters) {
    // A 300-character value is cut to 255 characters; a later short value replaces it whole,
    // terminator included.
    char buffer[IL_TEXT_VALUE_SIZE];
    const std::string longer(300, 'v');
    il_copy_text_value(buffer, longer.c_str());
    EXPECT_EQ(std::string(buffer), std::string(255, 'v'));
    il_copy_text_value(buffer, "short");
    EXPECT_STREQ(buffer, "short");
}

}  // namespace
