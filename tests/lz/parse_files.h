// Helpers of the LZ parser tests: writing texts, reading the three parse
// files back and checking what a parse must satisfy.
#ifndef TESTS_LZ_PARSE_FILES_H
#define TESTS_LZ_PARSE_FILES_H

#include <cstdint>
#include <string>
#include <vector>

struct Phrase {
    uint32_t source;
    uint32_t length;
    unsigned char trailing;
    bool operator==(const Phrase& o) const {
        return source == o.source && length == o.length && trailing == o.trailing;
    }
};

void writeFile(const std::string& name, const std::string& bytes);
std::string readFile(const std::string& name);

// The parse of `name` as the three files hold it; fails the test when the
// files disagree on the number of phrases.
std::vector<Phrase> readParse(const std::string& name);

// Asserts that the three files hold exactly the encoding of `expected`.
void expectParseFiles(const std::string& name, const std::vector<Phrase>& expected);

// Rebuilds the text by copying each phrase from its source and appending the
// trailing character; fails the test on a source that is not wholly before
// the phrase.
std::string rebuild(const std::vector<Phrase>& phrases);

// Text generators for the randomized checks (deterministic per seed).
std::string randomText(size_t n, int alphabet, unsigned seed);
// Copies of one random block, each with a few random point mutations.
std::string repetitiveText(size_t n, size_t block, unsigned seed);

// A random text over 4 letters and a repetitive one, each with the
// terminator '$', for the checks on texts of megabytes.
struct NamedText {
    const char* what;
    std::string text;
};
std::vector<NamedText> largeTexts(size_t randomBytes, size_t repetitiveBytes, size_t block);

#endif
