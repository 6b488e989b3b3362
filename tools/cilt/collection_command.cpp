// cilt collection INPUT LISTS: a text collection to source lists and a term
// dictionary.  A file holds one document per line; a folder one document per
// regular file beneath it, in path order.  Terms are the maximal runs of
// ASCII letters and digits, lower-cased; list ids follow the terms' sorted
// order.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "tools/cilt/commands.h"
#include "tools/cilt/failure.h"
#include "tools/cilt/progress.h"
#include "tools/cilt/source_lists_file.h"
#include "tools/cilt/term_dictionary.h"
#include "tools/cilt/trace_log.h"

namespace cilt {
namespace {

namespace fs = std::filesystem;

struct CollectionOptions {
    std::string input;
    std::string lists;
};

// Builds an in-memory inverted index that maps each term to the ascending list of documents
// holding it. add must receive nondecreasing doc numbers, because duplicates are removed only by
// comparing with the list's last entry.
class Inverter {
public:
    // Adds the terms of `text` to document `doc` (documents come in order).
    void add(const std::string& text, uint32_t doc) {
        std::string term;
        // Running one position past the end, with a blank as sentinel, flushes a term that ends
        // the text.
        for (size_t i = 0; i <= text.size(); ++i) {
            const unsigned char c = i < text.size() ? static_cast<unsigned char>(text[i]) : ' ';
            // Bytes of 128 and above always act as separators. For example, "Foo bar-foo" in doc 3
            // adds 3 once to foo and once to bar.
            if (c < 128 && std::isalnum(c)) {
                term.push_back(static_cast<char>(std::tolower(c)));
            } else if (!term.empty()) {
                auto& docs = postings_[term];
                if (docs.empty() || docs.back() != doc) docs.push_back(doc);
                term.clear();
            }
        }
    }

    // Writes the lists in term order, and the dictionary; returns the postings.
    uint64_t write(const std::string& lists_file, uint32_t documents) {
        // Entries are moved out of the map and sorted by byte order, which fixes the list ids; the
        // map is left empty.
        std::vector<std::pair<std::string, std::vector<uint32_t>>> sorted(
            std::make_move_iterator(postings_.begin()), std::make_move_iterator(postings_.end()));
        postings_.clear();
        std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        // The header holds the number of lists and the highest document id. Each list then follows
        // as its length and its ids. Two documents with a:[0,1] and b:[1] give 2 1 2 0 1 1 1.
        std::vector<uint32_t> words{static_cast<uint32_t>(sorted.size()), documents ? documents - 1 : 0};
        std::vector<std::string> terms;
        std::vector<uint32_t> lengths;
        uint64_t total = 0;
        for (auto& [term, docs] : sorted) {
            words.push_back(static_cast<uint32_t>(docs.size()));
            words.insert(words.end(), docs.begin(), docs.end());
            terms.push_back(term);
            lengths.push_back(static_cast<uint32_t>(docs.size()));
            total += docs.size();
        }
        write_source_lists(lists_file, words);
        write_term_dictionary(lists_file + kTermsSuffix, terms, lengths);
        // terms() reports 0 until write has run.
        terms_ = terms.size();
        return total;
    }

    size_t terms() const { return terms_; }

private:
    std::unordered_map<std::string, std::vector<uint32_t>> postings_;
    size_t terms_ = 0;
};

uint32_t read_documents(const std::string& input, Inverter& inverter) {
    std::error_code error;
    // The error_code overload keeps a missing path from throwing here, so it reaches fail_file
    // with a plain message.
    const auto status = fs::status(input, error);
    if (!fs::exists(status)) fail_file(input, "no such file or folder");
    uint32_t doc = 0;
    if (fs::is_directory(status)) {
        std::vector<fs::path> files;
        for (const auto& entry : fs::recursive_directory_iterator(input))
            if (entry.is_regular_file()) files.push_back(entry.path());
        // Sorting the paths makes document ids independent of the order in which the directory is
        // listed.
        std::sort(files.begin(), files.end());
        for (const auto& path : files) {
            std::ifstream in(path, std::ios::binary);
            if (!in) fail_file_errno(path.string(), "cannot open");
            // The whole file is read in binary, so every byte reaches add unchanged.
            std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            inverter.add(text, doc++);
        }
        return doc;
    }
    std::ifstream in(input, std::ios::binary);
    if (!in) fail_file_errno(input, "cannot open");
    std::string line;
    while (std::getline(in, line)) inverter.add(line, doc++);
    return doc;
}

void run(const CollectionOptions& o) {
    Step step("reading " + o.input);
    Inverter inverter;
    const uint32_t documents = read_documents(o.input, inverter);
    // An empty file, or a folder without regular files, ends here.
    if (documents == 0) fail_file(o.input, "empty collection: no documents");
    const uint64_t postings = inverter.write(o.lists, documents);
    const double seconds = step.finish();
    std::fprintf(out(), "documents %u, terms %zu, postings %llu (%.1f s)\n", documents, inverter.terms(),
                 static_cast<unsigned long long>(postings), seconds);
    std::fprintf(out(), "wrote %s (source lists) and %s%s (term dictionary)\n", o.lists.c_str(), o.lists.c_str(),
                 kTermsSuffix);
}

}  // namespace

void add_collection_command(CLI::App& app, CommonOptions&) {
    // Shared ownership keeps the options alive for the callback, which runs after parsing has
    // filled them.
    auto o = std::make_shared<CollectionOptions>();
    auto* cmd = app.add_subcommand(
        "collection",
        "Turn a text collection into a source-lists file and a term dictionary (LISTS.terms). "
        "INPUT is a file with one document per line, or a folder with one document per file.");
    cmd->add_option("INPUT", o->input, "collection file or folder")->required();
    cmd->add_option("LISTS", o->lists, "source-lists file to write")->required();
    cmd->callback([o] { run(*o); });
}

}  // namespace cilt
