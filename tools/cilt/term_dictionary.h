// The term dictionary written beside a source-lists file (LISTS + ".terms"):
// a text file, one term per line in list-id order, "term<TAB>list id<TAB>
// length", after one header line beginning with '#'.
#ifndef TOOLS_CILT_TERM_DICTIONARY_H
#define TOOLS_CILT_TERM_DICTIONARY_H

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace cilt {

constexpr const char* kTermsSuffix = ".terms";

struct TermDictionary {
    std::vector<std::string> terms;  // by list id
    std::unordered_map<std::string, uint32_t> ids;
};

void write_term_dictionary(const std::string& file, const std::vector<std::string>& terms,
                           const std::vector<uint32_t>& lengths);
TermDictionary read_term_dictionary(const std::string& file);

// A list id given as a number, or a term looked up in `dictionary_file`
// (loaded on first need); with `all_terms` every word is a term, numbers
// included.  A Failure names the term and the dictionary.
class ListNames {
public:
    ListNames(std::string dictionary_file, bool all_terms)
        : file_(std::move(dictionary_file)), all_terms_(all_terms) {}
    uint32_t resolve(const std::string& word);

private:
    std::string file_;
    bool all_terms_;
    bool loaded_ = false;
    TermDictionary dictionary_;
};

}  // namespace cilt

#endif
