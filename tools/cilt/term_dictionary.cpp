/*
 * Writes and reads the tab-separated term dictionary. ListNames turns a word into a list id,
 * taking plain numbers as ids unless all_terms is set, and reads the dictionary on the first word
 * that needs it.
 */
#include "tools/cilt/term_dictionary.h"

#include <cstdio>
#include <fstream>

#include "tools/cilt/failure.h"

namespace cilt {

void write_term_dictionary(const std::string& file, const std::vector<std::string>& terms,
                           const std::vector<uint32_t>& lengths) {
    std::FILE* f = std::fopen(file.c_str(), "w");
    if (f == nullptr) fail_file_errno(file, "cannot create");
    std::fprintf(f, "# term\tlist id\tlength\n");
    // lengths is indexed by list id and must have at least terms.size() entries.
    for (size_t id = 0; id < terms.size(); ++id) std::fprintf(f, "%s\t%zu\t%u\n", terms[id].c_str(), id, lengths[id]);
    if (std::fclose(f) != 0) fail_file_errno(file, "write error");
}

// Blank lines and lines starting with '#' are skipped. Each other line needs two tabs, and its id
// must equal the number of terms read so far, so ids run 0, 1, 2, …. The length field is not
// parsed, and for a repeated term, emplace keeps the first id.
TermDictionary read_term_dictionary(const std::string& file) {
    std::ifstream in(file);
    if (!in) fail_file_errno(file, "cannot open the term dictionary");
    TermDictionary d;
    std::string line;
    size_t number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (line.empty() || line[0] == '#') continue;
        const size_t tab = line.find('\t');
        const size_t tab2 = tab == std::string::npos ? tab : line.find('\t', tab + 1);
        if (tab2 == std::string::npos) fail_file(file, "line " + std::to_string(number) + " is not term, list id, length");
        const uint32_t id = static_cast<uint32_t>(std::stoul(line.substr(tab + 1, tab2 - tab - 1)));
        if (id != d.terms.size()) fail_file(file, "line " + std::to_string(number) + ": list ids out of order");
        d.terms.push_back(line.substr(0, tab));
        d.ids.emplace(d.terms.back(), id);
    }
    return d;
}

uint32_t ListNames::resolve(const std::string& word) {
    // Words of more than 12 digits are replaced by an 11-digit number, so stoull cannot overflow
    // and the UINT32_MAX check still rejects them. Example: "4294967296" is out of range.
    if (!all_terms_ && !word.empty() && word.find_first_not_of("0123456789") == std::string::npos) {
        const unsigned long long id = std::stoull(word.size() > 12 ? std::string("99999999999") : word);
        if (id > UINT32_MAX) throw Failure("list id " + word + " out of range");
        return static_cast<uint32_t>(id);
    }
    // The dictionary is read at most once and reused by every later call.
    if (!loaded_) {
        dictionary_ = read_term_dictionary(file_);
        loaded_ = true;
    }
    const auto found = dictionary_.ids.find(word);
    if (found == dictionary_.ids.end()) fail_file(file_, "no term \"" + word + "\"");
    return found->second;
}

}  // namespace cilt
