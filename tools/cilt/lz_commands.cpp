// cilt lz parse and cilt lz extract: LZ77 and LZ-End parses of a text.
//
// The parsers need a text whose last byte occurs nowhere else.  When TEXT
// lacks one, cilt writes TEXT.term, the text followed by a byte value the
// text does not use, and parses that; the parse files are named after the
// file actually parsed (X.start, X.len, X.char), and X.parser records which
// parser wrote them, so that extract can pick the matching extractor.
#include <sys/stat.h>

#include <array>
#include <chrono>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "lz/LZ77_2.h"
#include "lz/LZend.h"
#include "lz/LZend.nuevo.h"
#include "tools/cilt/commands.h"
#include "tools/cilt/failure.h"
#include "tools/cilt/progress.h"
#include "tools/cilt/trace_log.h"

#ifdef CILT_HAVE_EXTRACTORS
#include "lz/extractor77.h"
#include "lz/extractorend.h"
#include "lz/extractorend2.h"
#endif

namespace cilt {
namespace {

// Suffix of the copy written when the text lacks a unique last byte; parsed_name looks for TEXT
// plus this same suffix, so the two must agree.
constexpr const char* kTerminatedSuffix = ".term";
// Suffix of the one-line file naming the parser that wrote the parse; run_extract reads it to
// choose the extractor.
constexpr const char* kParserSuffix = ".parser";

// Reads the whole file as raw bytes, so NUL and newline bytes survive and string positions equal
// byte offsets in the file.
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) fail_file_errno(path, "cannot open the text");
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool file_exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// The three flags exclude one another and the parse callback demands one, so run_parse always sees
// exactly one of them set.
struct ParseOptions {
    bool lz77 = false, lzend = false, lzend2 = false;
    std::string text;
};

// The byte to append, or -1 when the text already ends with a unique byte.
int missing_terminator(const std::string& text, const std::string& file) {
    // The text must be non-empty because back() is read; run_parse checks this first. For example,
    // "abc" ends in 'c', counted once, giving -1, while "banana" ends in 'a', counted three times,
    // so the lowest byte value with a zero count is returned.
    std::array<uint64_t, 256> counts{};
    for (unsigned char c : text) ++counts[c];
    if (counts[static_cast<unsigned char>(text.back())] == 1) return -1;
    for (int c = 0; c < 256; ++c)
        if (counts[c] == 0) return c;
    // Reached only when all 256 byte values occur, leaving no byte that could be unique.
    fail_file(file, "every byte value occurs in the text, so no unique terminator can be added");
}

void run_parse(const ParseOptions& o, const CommonOptions& common) {
    // The flags are mutually exclusive, so after testing lz77 and then lzend, the remaining case
    // is lzend2.
    const char* parser_name = o.lz77 ? "lz77" : o.lzend ? "lzend" : "lzend2";
    std::string text = read_file(o.text);
    if (text.empty()) fail_file(o.text, "empty text");
    if (text.size() >= 0xFFFFFFFFull) fail_file(o.text, "text too long for the parsers' 32-bit positions");
    std::string parsed = o.text;
    const int terminator = missing_terminator(text, o.text);
    // The terminated copy becomes the parsed file while TEXT is left untouched; the byte is also
    // appended to text, so the sizes reported below include it.
    if (terminator >= 0) {
        parsed = o.text + kTerminatedSuffix;
        text.push_back(static_cast<char>(terminator));
        std::ofstream copy(parsed, std::ios::binary | std::ios::trunc);
        if (!copy.write(text.data(), text.size()) || !copy.flush()) fail_file_errno(parsed, "cannot write");
        std::fprintf(out(),
                     "%s does not end with a unique terminator byte: parsing %s, the text followed by byte 0x%02x\n",
                     o.text.c_str(), parsed.c_str(), terminator);
    }
    // The parsed name, possibly lengthened by the suffix, is bounded by LZparser::MAX_NAME before
    // it reaches the parser constructors.
    if (parsed.size() > LZparser::MAX_NAME) fail_file(parsed, "file name too long for the parse files");
    // The log is started before the parser runs, so the library's trace lines go to X.log unless
    // --verbose is given.
    start_trace_log(parsed + ".log", common.verbose, std::string("lz parse --") + parser_name + " " + parsed);
    Step step(std::string("parsing ") + parsed + " (" + parser_name + ")");
    int phrases;
    int bits;
    {
        LibraryCall call(std::string("the ") + parser_name + " parser on " + parsed);
        std::unique_ptr<LZparser> parser;
        if (o.lz77) parser = std::make_unique<LZ77_2>(parsed.c_str());
        else if (o.lzend) parser = std::make_unique<LZend>(parsed.c_str());
        else parser = std::make_unique<LZEnd2>(parsed.c_str());
        phrases = parser->parse();
        bits = parser->totalBits;
    }
    const double seconds = step.finish();
    // Written only after the parse returns; run_extract falls back to lzend when this file is
    // missing.
    std::ofstream(parsed + kParserSuffix) << parser_name << "\n";
    // Example: 1000 bytes in 250 phrases gives 4.00 bytes per phrase, and 6000 total bits gives
    // 750 bytes and 6.000 bits per byte.
    std::fprintf(out(), "%s: %zu bytes, %d %s phrases (%.2f bytes per phrase), estimated size %.0f bytes (%.3f bits/byte), %.2f s\n",
                 parsed.c_str(), text.size(), phrases, parser_name, phrases ? double(text.size()) / phrases : 0.0,
                 bits / 8.0, text.size() ? double(bits) / text.size() : 0.0, seconds);
    std::fprintf(out(), "parse files: %s.start %s.len %s.char\n", parsed.c_str(), parsed.c_str(), parsed.c_str());
}

// from and to are read only when random is 0; the other defaults appear in --help through
// capture_default_str.
struct ExtractOptions {
    std::string text;
    uint64_t from = 0, to = 0;
    unsigned random = 0;
    unsigned length = 40;
    unsigned seed = 1;
    unsigned sampling = 32;
};

// The file that was parsed for TEXT: TEXT itself or TEXT.term.
std::string parsed_name(const std::string& text) {
    // TEXT.len is tested first, so a parse of TEXT itself is preferred over one of TEXT.term when
    // both exist.
    if (file_exists(text + ".len")) return text;
    if (file_exists(text + kTerminatedSuffix + std::string(".len"))) return text + kTerminatedSuffix;
    fail_file(text, "no parse of this text (run cilt lz parse first)");
}

#ifdef CILT_HAVE_EXTRACTORS
// Decodes T[a..b] with the extractor matching the parser that wrote the parse.
class AnyExtractor {
public:
    // Exactly one of the three extractors is built, and extract tests them in the same order; any
    // kind other than lz77 or lzend selects ExtractorEnd2.
    AnyExtractor(const std::string& kind, const std::string& name, unsigned sampling) : kind_(kind) {
        if (kind == "lz77") e77_ = std::make_unique<Extractor77>(const_cast<char*>(name.c_str()), sampling);
        else if (kind == "lzend") eEnd_ = std::make_unique<ExtractorEnd>(const_cast<char*>(name.c_str()), sampling);
        else eEnd2_ = std::make_unique<ExtractorEnd2>(const_cast<char*>(name.c_str()), sampling);
    }
    // Copies the b - a + 1 decoded bytes into a string and releases the extractor's buffer, so
    // callers never hold raw memory; a must not exceed b.
    std::string extract(uint64_t a, uint64_t b) {
        std::string piece;
        if (e77_) {
            unsigned char* bytes = e77_->extract(a, b);
            piece.assign(reinterpret_cast<char*>(bytes), b - a + 1);
            delete[] bytes;
        } else if (eEnd_) {
            unsigned char* bytes = eEnd_->extract(a, b);
            piece.assign(reinterpret_cast<char*>(bytes), b - a + 1);
            delete[] bytes;
        } else {
            unsigned char* bytes = eEnd2_->extract(a, b);
            piece.assign(reinterpret_cast<char*>(bytes), b - a + 1);
            std::free(bytes);
        }
        return piece;
    }

private:
    std::string kind_;
    std::unique_ptr<Extractor77> e77_;
    std::unique_ptr<ExtractorEnd> eEnd_;
    std::unique_ptr<ExtractorEnd2> eEnd2_;
};
#endif

void run_extract(const ExtractOptions& o, const CommonOptions& common) {
    const std::string name = parsed_name(o.text);
#ifndef CILT_HAVE_EXTRACTORS
    (void)common;
    (void)name;
    throw Failure("lz extract is not available: this cilt was built without the phrase extractors");
#else
    // When X.parser is absent or unreadable, the read fails and kind keeps lzend.
    std::string kind = "lzend";
    std::ifstream(name + kParserSuffix) >> kind;
    // The size is that of the parsed file itself, so it includes any appended terminator byte.
    struct stat st;
    stat(name.c_str(), &st);
    const uint64_t n = static_cast<uint64_t>(st.st_size);
    if (n == 0) fail_file(name, "empty text");
    start_trace_log(name + ".log", common.verbose, "lz extract " + name);
    std::unique_ptr<AnyExtractor> extractor;
    {
        LibraryCall call("the " + kind + " extractor on " + name);
        extractor = std::make_unique<AnyExtractor>(kind, name, o.sampling);
    }
    // Single-range mode; the extract callback has already required A and B here.
    if (o.random == 0) {
        if (o.from > o.to) throw UsageError("A must not exceed B");
        if (o.from >= n) throw Failure(name + ": position " + std::to_string(o.from) + " is beyond the text's " + std::to_string(n) + " bytes");
        // B past the end is clipped: with n = 100, A = 90 and B = 500, positions 90..99 are
        // printed.
        const uint64_t to = std::min<uint64_t>(o.to, n - 1);
        const std::string piece = extractor->extract(o.from, to);
        std::fwrite(piece.data(), 1, piece.size(), out());
        std::fputc('\n', out());
        return;
    }
    // Random substrings, each checked against the text itself.
    const std::string text = read_file(name);
    std::mt19937_64 random(o.seed);
    unsigned wrong = 0;
    double total_us = 0;
    for (unsigned k = 0; k < o.random; ++k) {
        // The length is capped at n so short texts still work; with n = 100 and length 40, a is
        // drawn from 0..60, so a + 39 never passes position 99.
        const uint64_t length = std::min<uint64_t>(o.length, n);
        const uint64_t a = std::uniform_int_distribution<uint64_t>(0, n - length)(random);
        // Only the extract call is timed; the comparison and printing stay outside the
        // measurement.
        const auto before = std::chrono::steady_clock::now();
        const std::string piece = extractor->extract(a, a + length - 1);
        total_us += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - before).count();
        const bool same = piece == text.substr(a, length);
        wrong += !same;
        // At most 60 bytes are shown, with control bytes replaced by spaces, so each result stays
        // on one printed line.
        std::string shown = piece.substr(0, 60);
        for (char& c : shown)
            if (static_cast<unsigned char>(c) < 32) c = ' ';
        std::fprintf(out(), "[%llu, %llu] %s \"%s\"\n", static_cast<unsigned long long>(a),
                     static_cast<unsigned long long>(a + length - 1), same ? "ok" : "WRONG", shown.c_str());
    }
    std::fprintf(out(), "%u substrings of %u bytes with the %s extractor: %u wrong, %.1f us each\n", o.random, o.length,
                 kind.c_str(), wrong, total_us / o.random);
    // Every substring is printed before any mismatch turns into a failure.
    if (wrong) throw Failure(name + ": extracted substrings differ from the text");
#endif
}

}  // namespace

// The option structs are held in shared_ptrs captured by the callbacks, so they outlive this
// function until CLI11 runs the chosen subcommand's callback.
void add_lz_commands(CLI::App& app, CommonOptions& common) {
    auto* lz = app.add_subcommand("lz", "LZ77 and LZ-End parses of a text");
    lz->require_subcommand(1);

    auto p = std::make_shared<ParseOptions>();
    auto* parse = lz->add_subcommand("parse", "Parse TEXT into phrases; writes TEXT.start, TEXT.len and TEXT.char");
    auto* a = parse->add_flag("--lz77", p->lz77, "LZ77 parse");
    auto* b = parse->add_flag("--lzend", p->lzend, "LZ-End parse");
    auto* c = parse->add_flag("--lzend2", p->lzend2, "LZ-End parse with precomputed occurrences");
    // These pairwise exclusions make the three parser flags mutually exclusive.
    a->excludes(b)->excludes(c);
    b->excludes(c);
    parse->add_option("TEXT", p->text, "text file")->required()->check(CLI::ExistingFile);
    parse->callback([p, &common] {
        if (!p->lz77 && !p->lzend && !p->lzend2) throw UsageError("choose a parser: --lz77, --lzend or --lzend2");
        run_parse(*p, common);
    });

    auto e = std::make_shared<ExtractOptions>();
    auto* extract = lz->add_subcommand(
        "extract", "Print TEXT[A..B] decoded from its parse with the matching extractor, or check random substrings");
    extract->add_option("TEXT", e->text, "the text that was parsed")->required();
    auto* from = extract->add_option("A", e->from, "first position (0-based)");
    auto* to = extract->add_option("B", e->to, "last position (clipped to the text)");
    extract->add_option("--random", e->random, "instead: extract this many random substrings and check them");
    extract->add_option("--length", e->length, "length of the random substrings")->capture_default_str();
    extract->add_option("--seed", e->seed, "random seed")->capture_default_str();
    extract->add_option("--sampling", e->sampling, "sampling of the phrase-length codes")->capture_default_str();
    extract->callback([e, from, to, &common] {
        // A and B are optional to CLI11 so that --random can stand alone; count() tells whether
        // the user gave them.
        if (e->random == 0 && (from->count() == 0 || to->count() == 0)) throw UsageError("give A and B, or --random N");
        run_extract(*e, common);
    });
}

}  // namespace cilt
