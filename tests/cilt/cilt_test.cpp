// cilt as a user runs it: every subcommand on a small collection and text,
// answers checked against an inverted index made here, exit codes and
// one-line messages for bad files and bad arguments.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <sstream>

#include "cilt_runner.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Reads whitespace-separated unsigned values and stops at the first token that is not one, so
// trailing text ends the list.
std::vector<unsigned> numbers(const std::string& text) {
    std::istringstream in(text);
    std::vector<unsigned> values;
    unsigned v;
    while (in >> v) values.push_back(v);
    return values;
}

// A collection of 300 documents over a 60-word vocabulary with a skewed
// distribution, its terms' lists computed here, and the indexes cilt builds.
class CiltCollection : public ::testing::Test {
protected:
    // Runs once for the whole fixture. The collection, its lists file, the query log and one index
    // per method are built in the folder collection and shared by all its tests.
    static void SetUpTestSuite() {
        dir_ = new std::string(fs::absolute("collection").string());
        fs::remove_all(*dir_);
        fs::create_directories(*dir_ + "/folder");
        lists_ = new std::map<std::string, std::vector<unsigned>>;
        // A fixed seed keeps the documents, and so every expected list, the same on each run.
        std::mt19937 random(7);
        std::string docs;
        for (unsigned doc = 0; doc < 300; ++doc) {
            std::string line;
            // Every document gets 1 to 12 words, so each document id, 299 included, appears in
            // some list.
            const unsigned words = 1 + random() % 12;
            for (unsigned k = 0; k < words; ++k) {
                // The smaller of two draws skews terms toward low numbers. Word k is drawn with
                // probability (119 - 2k)/3600, so word0 is the most common term and word59 the
                // rarest.
                const unsigned w = std::min(random() % 60, random() % 60);
                // Upper case and punctuation are not part of terms.
                line += (k % 3 ? "Word" : "word") + std::to_string(w) + (k % 2 ? ", " : " ");
                // lists_ records the lower-case term without punctuation, so cilt must fold case
                // and drop the commas for its lists to match.
                auto& list = (*lists_)["word" + std::to_string(w)];
                // Documents come in increasing order, so comparing with the last entry keeps each
                // list sorted and free of repeats when a word recurs within a document.
                if (list.empty() || list.back() != doc) list.push_back(doc);
            }
            docs += line + "\n";
            char name[32];
            // Four-digit names make name order match document order for the folder form of the
            // collection.
            std::snprintf(name, sizeof name, "/folder/doc%04u.txt", doc);
            write_text(*dir_ + name, line);
        }
        write_text(*dir_ + "/docs.txt", docs);
        ASSERT_EQ(run({"collection", "docs.txt", "lists"}).status, 0);
        // 40 two-term and 10 multi-term queries: the counts the query test expects.
        ASSERT_EQ(run({"queries", "lists", "log", "--pairs", "40", "--multi", "10", "--seed", "3"}).status, 0);
        built_ = new std::vector<std::string>;
        // A method missing from this build must answer with not available. Only the methods that
        // did build are recorded in built_ and tested later.
        for (const char* method : {"rice", "vbyte", "repair"}) {
            const CiltRun b = run({"build", "-m", method, "lists", method});
            if (b.status == 0) built_->push_back(method);
            else ASSERT_NE(b.err.find("not available"), std::string::npos) << b.err;
        }
    }
    static void TearDownTestSuite() {
        delete dir_;
        delete lists_;
        delete built_;
    }

    // Both helpers resolve against the collection folder, where every cilt call of the fixture
    // runs.
    static CiltRun run(const std::vector<std::string>& args) { return run_cilt(args, *dir_); }
    static std::string path(const std::string& name) { return *dir_ + "/" + name; }

    // The list id of a term, from the dictionary cilt wrote.
    static unsigned id_of(const std::string& term) {
        // lists.terms holds a term, its id and its length on each line; lines starting with # are
        // skipped.
        std::istringstream in(read_text(path("lists.terms")));
        std::string t, line;
        unsigned id, length;
        while (std::getline(in, line))
            if (line[0] != '#' && std::istringstream(line) >> t >> id >> length && t == term) return id;
        // The failure is recorded and 0 is returned, so the calling test goes on and reports its
        // own mismatch too.
        ADD_FAILURE() << "no term " << term;
        return 0;
    }

    static std::vector<unsigned> expected_intersection(const std::vector<std::string>& terms) {
        // Folds std::set_intersection over the sorted lists from left to right; at throws for a
        // term the collection never produced.
        std::vector<unsigned> common = lists_->at(terms[0]);
        for (size_t k = 1; k < terms.size(); ++k) {
            std::vector<unsigned> next;
            const auto& other = lists_->at(terms[k]);
            std::set_intersection(common.begin(), common.end(), other.begin(), other.end(), std::back_inserter(next));
            common = next;
        }
        return common;
    }

    static std::string* dir_;
    static std::map<std::string, std::vector<unsigned>>* lists_;
    static std::vector<std::string>* built_;
};

std::string* CiltCollection::dir_;
std::map<std::string, std::vector<unsigned>>* CiltCollection::lists_;
std::vector<std::string>* CiltCollection::built_;

TEST_F(CiltCollection, SourceListsHoldEveryTermsDocuments) {
    const std::vector<unsigned> words = read_words(path("lists"));
    ASSERT_GE(words.size(), 2u);
    // The file starts with the number of lists and the largest document id, then holds each list
    // as its length followed by its ids.
    EXPECT_EQ(words[0], lists_->size());
    EXPECT_EQ(words[1], 299u);  // the largest document id
    size_t p = 2;
    // std::map orders terms as strings, so word10 comes before word2, and the list ids must follow
    // that same order.
    for (const auto& [term, list] : *lists_) {  // the map is in term order, as list ids are
        ASSERT_LT(p, words.size());
        EXPECT_EQ(std::vector<unsigned>(words.begin() + p + 1, words.begin() + p + 1 + words[p]), list) << term;
        p += words[p] + 1;
    }
    // Every word must be consumed by some list, with nothing left over.
    EXPECT_EQ(p, words.size());
    // One document per file of a folder gives the same lists.
    ASSERT_EQ(run({"collection", "folder", "folder_lists"}).status, 0);
    EXPECT_EQ(read_words(path("folder_lists")), words);
}

TEST_F(CiltCollection, EveryMethodExtractsAndIntersectsLikeTheSource) {
    // At least two methods must have built for the cross-method checks to compare anything.
    ASSERT_GE(built_->size(), 2u);
    for (const auto& method : *built_) {
        SCOPED_TRACE(method);
        const CiltRun info = run({"info", method, "--json"});
        ASSERT_EQ(info.status, 0) << info.err;
        const json j = json::parse(info.out);
        EXPECT_EQ(j["method"], method);
        EXPECT_EQ(j["lists"], lists_->size());
        // By term and by id.
        EXPECT_EQ(numbers(run({"extract", method, "word0"}).out), lists_->at("word0"));
        // word5 is looked up by the numeric id read from lists.terms, the other way extract can
        // name a list.
        EXPECT_EQ(numbers(run({"extract", method, std::to_string(id_of("word5"))}).out), lists_->at("word5"));
        const CiltRun two = run({"intersect", method, "word1", "word2"});
        EXPECT_EQ(two.status, 0) << two.err;
        EXPECT_EQ(numbers(two.out), expected_intersection({"word1", "word2"}));
        EXPECT_EQ(numbers(run({"intersect", method, "word0", "word3", "word4"}).out),
                  expected_intersection({"word0", "word3", "word4"}));
        // --count prints only the size of the answer, as a single number.
        EXPECT_EQ(numbers(run({"intersect", "--count", method, "word0", "word1"}).out),
                  std::vector<unsigned>{static_cast<unsigned>(expected_intersection({"word0", "word1"}).size())});
    }
}

TEST_F(CiltCollection, QueryChecksumsAgreeAcrossMethodsAndOptions) {
    std::set<std::string> checksums;
    for (const auto& method : *built_) {
        const CiltRun q = run({"query", method, "log", "--json"});
        ASSERT_EQ(q.status, 0) << q.err;
        const json j = json::parse(q.out);
        // The 50 queries are the 40 pairs and the 10 multi-term queries generated in setup.
        EXPECT_EQ(j["queries"], 50);
        EXPECT_EQ(j["two_term"]["queries"], 40);
        EXPECT_EQ(j["n_term"]["queries"], 10);
        checksums.insert(j["checksum"].get<std::string>());
    }
    // vbyte run with other intersection and search options must still agree: every run, across
    // methods and options alike, must collapse to a single checksum.
    const CiltRun svs = run({"query", "vbyte", "log", "--options", "int2=svs; fsearch=seqM; intn=merge", "--json"});
    ASSERT_EQ(svs.status, 0) << svs.err;
    checksums.insert(json::parse(svs.out)["checksum"].get<std::string>());
    EXPECT_EQ(checksums.size(), 1u);
}

TEST_F(CiltCollection, CompareReportsTheSameAnswersForEveryMethod) {
    // compare is given its own work folder, cmp, and reports for each method whether it decoded
    // and whether it agreed with the source lists.
    const CiltRun c = run({"compare", "lists", "log", "--work", "cmp", "--json"});
    ASSERT_EQ(c.status, 0) << c.err << c.out;
    const json j = json::parse(c.out);
    EXPECT_TRUE(j["same_answers"].get<bool>());
    EXPECT_GT(j["lower_bound_bits_per_posting"].get<double>(), 0);
    std::set<std::string> methods;
    for (const auto& row : j["rows"]) {
        // Rows carrying a note are skipped; the remaining rows must name exactly the methods that
        // built.
        if (row.contains("note")) continue;
        methods.insert(row["method"].get<std::string>());
        EXPECT_TRUE(row["decode_ok"].get<bool>());
        EXPECT_GT(row["bits_per_posting"].get<double>(), j["lower_bound_bits_per_posting"].get<double>());
    }
    EXPECT_EQ(methods.size(), built_->size());
    // The plot is required only when gnuplot is installed.
    if (std::system("command -v gnuplot >/dev/null") == 0) {
        EXPECT_TRUE(fs::exists(path("cmp/sizes.png")));
    }
    // The table states the agreement.
    const CiltRun table = run({"compare", "lists", "log", "--work", "cmp", "--methods", "rice"});
    EXPECT_NE(table.out.find("returned the same answers as the source lists"), std::string::npos) << table.out;
}

TEST_F(CiltCollection, LibraryTracesGoToTheLogUnlessVerbose) {
    // Library traces such as CALL TO BUILD_IL go to quiet.log, named after the output, unless
    // --verbose sends them to standard output.
    const CiltRun quiet = run({"build", "-m", "rice", "lists", "quiet"});
    ASSERT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.out.find("CALL TO BUILD_IL"), std::string::npos);
    EXPECT_NE(read_text(path("quiet.log")).find("CALL TO BUILD_IL"), std::string::npos);
    const CiltRun loud = run({"build", "-m", "rice", "lists", "loud", "--verbose"});
    ASSERT_EQ(loud.status, 0);
    EXPECT_NE(loud.out.find("CALL TO BUILD_IL"), std::string::npos);
}

// Bad input files: exit status 1 and one line naming the file.
TEST_F(CiltCollection, BadFilesAreRefusedWithTheirName) {
    // Each file is malformed in one way: empty, three words short, five bytes that are not whole
    // words, text where numbers belong, a one-entry log, or lists out of order.
    write_text(path("empty"), "");
    std::vector<unsigned> words = read_words(path("lists"));
    write_words(path("truncated"), std::vector<unsigned>(words.begin(), words.end() - 3));
    write_text(path("odd"), "abcde");
    write_text(path("text_log"), "word1 word2\n");
    write_text(path("short_log"), "1\n");
    // One list, largest id 5, then a list of length 3 holding 4, 2 and 9, which is not increasing.
    write_words(path("unordered"), {1, 5, 3, 4, 2, 9});
    const std::string rice_file = read_text(path("rice.il.rice"));
    // Half of the rice index and a two-byte file, both named like the rice index file
    // rice.il.rice.
    write_text(path("cut.il.rice"), rice_file.substr(0, rice_file.size() / 2));
    write_text(path("tiny.il.rice"), "ab");
    struct Case {
        std::vector<std::string> args;
        // file is the name the message must contain, and words a phrase it must contain; an empty
        // phrase checks only the name.
        std::string file, words;
    } cases[] = {
        {{"build", "-m", "rice", "missing", "x"}, "missing", "cannot open"},
        {{"build", "-m", "rice", "empty", "x"}, "empty", "empty"},
        {{"build", "-m", "rice", "truncated", "x"}, "truncated", "truncated"},
        {{"build", "-m", "rice", "odd", "x"}, "odd", "not a source-lists file"},
        {{"build", "-m", "rice", "docs.txt", "x"}, "docs.txt", "source-lists"},
        {{"build", "-m", "rice", "unordered", "x"}, "unordered", "not strictly increasing"},
        {{"queries", "empty", "q"}, "empty", "empty"},
        {{"query", "rice", "text_log"}, "text_log", "not a query"},
        {{"query", "rice", "short_log"}, "short_log", "fewer than two"},
        {{"query", "rice", "lists"}, "lists", ""},
        {{"query", "rice", "missing_log"}, "missing_log", "cannot open"},
        {{"compare", "lists", "empty"}, "empty", "empty"},
        {{"info", "nothing"}, "nothing", "no index"},
        {{"info", "tiny"}, "tiny", ""},
        {{"info", "cut"}, "cut", ""},
        {{"extract", "rice", "noterm"}, "rice.terms", "no term \"noterm\""},
        {{"collection", "missing_docs", "x"}, "missing_docs", "no such file"},
        {{"collection", "empty", "x"}, "empty", "empty"},
        {{"lz", "parse", "--lz77", "empty"}, "empty", "empty"},
        {{"sa", "count", "docs.txt", "word"}, "docs.txt.sa", "no suffix-array index"},
        {{"lz", "extract", "docs.txt", "0", "1"}, "docs.txt", ""},
    };
    for (const auto& c : cases) {
        std::string shown;
        for (const auto& a : c.args) shown += a + " ";
        SCOPED_TRACE(shown);
        const CiltRun r = run(c.args);
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_NE(r.err.find(c.file), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.words), std::string::npos) << r.err;
        // Exactly one newline: the refusal is a single line, with no library output or trace on
        // standard error.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
}

// Calls the libraries would not survive are stopped before they are made.
TEST_F(CiltCollection, ListIdsAreCheckedAgainstTheIndex) {
    // Ids run from 0 to the number of lists minus one, so that number is the first id out of
    // range.
    const std::string lists = std::to_string(lists_->size());
    for (const auto& method : *built_) {
        const CiltRun r = run({"intersect", method, "0", lists});
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("list id " + lists + " out of range"), std::string::npos) << r.err;
        // 4294967295 is the largest unsigned 32-bit value, and it must be refused like any other
        // id out of range.
        EXPECT_EQ(run({"extract", method, "4294967295"}).status, 1);
    }
    // The second query names list 100000, far past the collection's ids, so both query and compare
    // must refuse the log.
    write_text(path("far_log"), "0 1\n3 100000\n");
    const CiltRun q = run({"query", "rice", "far_log"});
    EXPECT_EQ(q.status, 1);
    EXPECT_NE(q.err.find("out of range"), std::string::npos);
    EXPECT_EQ(run({"compare", "lists", "far_log", "--work", "far"}).status, 1);
}

TEST(CiltArguments, BadArgumentsExitWithStatus2) {
    // Each case is a usage error, run in the current folder where none of the named files need
    // exist; status 2 and some text on standard error are required.
    const std::string dir = fs::absolute(".").string();
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"nosuchcommand"},
        {"build", "lists", "x"},
        {"build", "-m", "zip", "lists", "x"},
        {"intersect", "base"},
        {"intersect", "base", "1"},
        {"queries", "lists", "log", "--terms", "2"},
        {"lz", "parse", "docs.txt"},
        {"lz", "parse", "--lz77", "--lzend", "docs.txt"},
        {"lz"},
        {"sa", "extract", "t", "5"},
        {"compare", "lists", "log", "--methods", "zip"},
        {"info", "base", "--bogus"},
    };
    for (const auto& args : cases) {
        std::string shown;
        for (const auto& a : args) shown += a + " ";
        const CiltRun r = run_cilt(args, dir);
        EXPECT_EQ(r.status, 2) << shown << "\n" << r.err;
        EXPECT_FALSE(r.err.empty()) << shown;
    }
}

TEST(CiltArguments, EverySubcommandHasHelp) {
    const std::string dir = fs::absolute(".").string();
    // The top-level help and the help of every subcommand must exit 0 with Usage on standard
    // output.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--help"}, {"collection", "--help"}, {"queries", "--help"}, {"build", "--help"},
          {"info", "--help"}, {"extract", "--help"}, {"intersect", "--help"}, {"query", "--help"},
          {"compare", "--help"}, {"lz", "parse", "--help"}, {"lz", "extract", "--help"}, {"sa", "build", "--help"},
          {"sa", "count", "--help"}, {"sa", "locate", "--help"}, {"sa", "display", "--help"},
          {"sa", "extract", "--help"}}) {
        const CiltRun r = run_cilt(args, dir);
        EXPECT_EQ(r.status, 0) << args[0];
        EXPECT_NE(r.out.find("Usage"), std::string::npos) << args[0] << r.out;
    }
}

class CiltText : public ::testing::Test {
protected:
    // Unlike the collection, the text is rebuilt before every test in a fresh text folder.
    void SetUp() override {
        dir_ = fs::absolute("text").string();
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        std::mt19937 random(11);
        const char* words[] = {"alpha ", "beta ", "gamma ", "delta ", "alphabet ", "bet "};
        // 3000 words skewed toward the first entries. alpha and bet also occur inside alphabet and
        // beta, so matches are not whole words only.
        for (int k = 0; k < 3000; ++k) text_ += words[std::min(random() % 6, random() % 6)];
        write_text(dir_ + "/t", text_);
    }
    CiltRun run(const std::vector<std::string>& args) { return run_cilt(args, dir_); }
    size_t occurrences(const std::string& p) const {
        size_t n = 0;
        // Advancing one byte past each hit counts overlapping occurrences, as a suffix-array count
        // does.
        for (size_t at = text_.find(p); at != std::string::npos; at = text_.find(p, at + 1)) ++n;
        return n;
    }
    std::string dir_, text_;
};

TEST_F(CiltText, ParsersAddTheTerminatorAndWriteAWholeParse) {
    for (const char* parser : {"--lz77", "--lzend", "--lzend2"}) {
        SCOPED_TRACE(parser);
        // The text ends in a space that occurs throughout it, so each parser must append a
        // terminator and say so.
        const CiltRun r = run({"lz", "parse", parser, "t"});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find("does not end with a unique terminator"), std::string::npos) << r.out;
        const std::vector<unsigned> lengths = read_words(dir_ + "/t.term.len");
        unsigned total = 0;
        for (unsigned l : lengths) total += l;
        // The phrase lengths read from t.term.len must cover the text plus the one terminator
        // byte.
        EXPECT_EQ(total, text_.size() + 1);
        EXPECT_NE(r.out.find(std::to_string(lengths.size()) + " "), std::string::npos) << r.out;
        // The terminator is a zero byte, the last character stored in t.term.char.
        EXPECT_EQ(read_text(dir_ + "/t.term.char").back(), '\0');
    }
    // A text that ends with a unique byte is parsed as it is.
    write_text(dir_ + "/u", text_ + "$");
    // $ appears nowhere else in the text, so u is parsed as given and its files carry no .term
    // part.
    const CiltRun r = run({"lz", "parse", "--lzend", "u"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.find("terminator"), std::string::npos);
    EXPECT_TRUE(fs::exists(dir_ + "/u.len"));
}

TEST_F(CiltText, ExtractorsDecodeTheTextOrSayTheyAreMissing) {
    ASSERT_EQ(run({"lz", "parse", "--lzend", "t"}).status, 0);
    // Positions 6 to 15 are inclusive, giving ten bytes; the test is skipped when this build has
    // no extractor.
    const CiltRun r = run({"lz", "extract", "t", "6", "15"});
    if (r.status == 1 && r.err.find("not available") != std::string::npos) GTEST_SKIP() << r.err;
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, text_.substr(6, 10) + "\n");
    // Twenty random extractions of 30 bytes each are checked by cilt itself, which must report
    // none wrong.
    const CiltRun random = run({"lz", "extract", "t", "--random", "20", "--length", "30"});
    EXPECT_EQ(random.status, 0) << random.out << random.err;
    EXPECT_NE(random.out.find("0 wrong"), std::string::npos);
}

TEST_F(CiltText, SuffixArrayQueriesMatchTheText) {
    ASSERT_EQ(run({"sa", "build", "t"}).status, 0);
    // zeta never occurs and must count 0; the counts for alpha and bet include their matches
    // inside alphabet and beta.
    const CiltRun c = run({"sa", "count", "t", "alpha", "bet", "zeta", "--json"});
    ASSERT_EQ(c.status, 0) << c.err;
    const json counts = json::parse(c.out)["counts"];
    EXPECT_EQ(counts[0]["count"], occurrences("alpha"));
    EXPECT_EQ(counts[1]["count"], occurrences("bet"));
    EXPECT_EQ(counts[2]["count"], 0);

    // --max 0 must print every position, in increasing order, to match the positions found by
    // scanning the text.
    const CiltRun l = run({"sa", "locate", "t", "gamma", "--max", "0"});
    ASSERT_EQ(l.status, 0);
    std::vector<unsigned> expected;
    for (size_t at = text_.find("gamma"); at != std::string::npos; at = text_.find("gamma", at + 1))
        expected.push_back(static_cast<unsigned>(at));
    EXPECT_EQ(numbers(l.out), expected);

    const CiltRun d = run({"sa", "display", "t", "delta", "--context", "2", "--max", "1"});
    ASSERT_EQ(d.status, 0);
    EXPECT_NE(d.out.find("delta"), std::string::npos);
    // Positions are inclusive here too: 3 to 9 is seven bytes.
    EXPECT_EQ(run({"sa", "extract", "t", "3", "9"}).out, text_.substr(3, 7) + "\n");
    // Positions past the end of the text must be refused with a message containing beyond.
    const CiltRun beyond = run({"sa", "extract", "t", "999999", "1000000"});
    EXPECT_EQ(beyond.status, 1);
    EXPECT_NE(beyond.err.find("beyond"), std::string::npos);
    // The library's own lines went to the log.
    EXPECT_EQ(c.out.find("Count:"), std::string::npos);
}

}  // namespace
