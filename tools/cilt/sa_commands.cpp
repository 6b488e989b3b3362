// cilt sa build|count|locate|display|extract: the suffix-array text index.
// The index of TEXT is TEXT.sa; loading it reads the text from TEXT itself.
#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "sa_index/SAu.h"
#include "tools/cilt/commands.h"
#include "tools/cilt/failure.h"
#include "tools/cilt/progress.h"
#include "tools/cilt/trace_log.h"

namespace cilt {
namespace {

using json = nlohmann::ordered_json;

// Shared by all five subcommands, each of which fills only the fields it registers. from and to
// are used only by extract, context only by display, max by locate and display, and json by all
// but build.
struct SaOptions {
    std::string text;
    std::vector<std::string> patterns;
    uint64_t from = 0, to = 0;
    uint64_t context = 10;
    uint64_t max = 20;
    bool json = false;
};

// A return code of zero passes silently. Any other code becomes a Failure about `file`, giving
// error_index's text and the raw code.
void check(int code, const std::string& file, const std::string& what) {
    if (code != 0) fail_file(file, what + ": " + error_index(code) + " (code " + std::to_string(code) + ")");
}

// A loaded index, freed at the end of the command.
class SaIndex {
public:
    // Both files are checked before the trace log starts. load_index is given the text's name, not
    // the .sa name, and only that call runs inside the LibraryCall.
    SaIndex(const std::string& text, const CommonOptions& common, const std::string& command) : text_(text) {
        struct stat st;
        if (stat(text.c_str(), &st) != 0) fail_file_errno(text, "cannot open the text");
        if (stat((text + ".sa").c_str(), &st) != 0) fail_file(text + ".sa", "no suffix-array index (run cilt sa build first)");
        start_trace_log(text + ".sa.log", common.verbose, "sa " + command + " " + text);
        LibraryCall call("the suffix-array index, loading " + text + ",");
        check(load_index(text.c_str(), &index_), text + ".sa", "cannot load the index");
    }
    // index_ stays null unless load_index set it, so free_index runs only on a loaded index.
    ~SaIndex() {
        if (index_) free_index(index_);
    }
    void* get() const { return index_; }
    const std::string& name() const { return text_; }

private:
    std::string text_;
    void* index_ = nullptr;
};

// Bytes below 32, such as newline and tab, become spaces so that each snippet prints on one line.
// Bytes of 127 and above are kept as they are.
std::string printable(const unsigned char* bytes, uint64_t length) {
    std::string s(reinterpret_cast<const char*>(bytes), length);
    for (char& c : s)
        if (static_cast<unsigned char>(c) < 32) c = ' ';
    return s;
}

// Reads the whole text into memory before the trace log starts. n <= 0 covers both an empty file
// and an ftell failure (-1).
void run_build(const SaOptions& o, const CommonOptions& common) {
    std::FILE* f = std::fopen(o.text.c_str(), "rb");
    if (f == nullptr) fail_file_errno(o.text, "cannot open the text");
    std::fseek(f, 0, SEEK_END);
    const long n = std::ftell(f);
    std::fseek(f, 0, SEEK_SET);
    if (n <= 0) {
        std::fclose(f);
        fail_file(o.text, "empty text");
    }
    unsigned char* text = static_cast<unsigned char*>(std::malloc(n));
    if (text == nullptr || std::fread(text, 1, n, f) != static_cast<size_t>(n)) {
        std::fclose(f);
        fail_file_errno(o.text, "read error");
    }
    std::fclose(f);
    start_trace_log(o.text + ".sa.log", common.verbose, "sa build " + o.text);
    // step.finish() supplies the elapsed seconds for the final line.
    Step step("building the suffix array of " + o.text);
    void* index = nullptr;
    {
        LibraryCall call("the suffix-array index, building " + o.text + ",");
        check(build_index(text, n, "copy_text free_text", &index), o.text, "cannot build the index");
        check(save_index(index, o.text.c_str()), o.text + ".sa", "cannot save the index");
    }
    unsigned long bytes = 0;
    // The size reported here is the in-memory index, not the TEXT.sa file.
    index_size(index, &bytes);
    free_index(index);
    std::fprintf(out(), "indexed %s: %ld bytes, index %s.sa in memory %lu bytes, %.2f s\n", o.text.c_str(), n,
                 o.text.c_str(), bytes, step.finish());
}

// Patterns are counted in the order given. Text mode prints "count<TAB>pattern" lines as it goes,
// while --json collects everything and prints one object at the end.
void run_count(const SaOptions& o, const CommonOptions& common) {
    SaIndex index(o.text, common, "count");
    json results = json::array();
    for (const auto& p : o.patterns) {
        unsigned long occurrences = 0;
        {
            LibraryCall call("the suffix-array index, counting,");
            // The pattern goes in with its byte size, so any bytes, including NUL, are searched as
            // given.
            check(count(index.get(), reinterpret_cast<const unsigned char*>(p.data()), p.size(), &occurrences),
                  o.text, "count failed");
        }
        if (o.json) results.push_back({{"pattern", p}, {"count", occurrences}});
        else std::fprintf(out(), "%lu\t%s\n", occurrences, p.c_str());
    }
    if (o.json) std::fprintf(out(), "%s\n", json({{"text", o.text}, {"counts", results}}).dump(2).c_str());
}

// The library hands back a malloc'd array of n positions. It is copied, freed and sorted
// ascending, then cut to max, where 0 means no limit.
void run_locate(const SaOptions& o, const CommonOptions& common) {
    SaIndex index(o.text, common, "locate");
    const std::string& p = o.patterns.front();
    unsigned long* occ = nullptr;
    unsigned long n = 0;
    {
        LibraryCall call("the suffix-array index, locating,");
        check(locate(index.get(), reinterpret_cast<const unsigned char*>(p.data()), p.size(), &occ, &n), o.text,
              "locate failed");
    }
    std::vector<unsigned long> positions(occ, occ + n);
    std::free(occ);
    std::sort(positions.begin(), positions.end());
    if (o.max && positions.size() > o.max) positions.resize(o.max);
    if (o.json) {
        // "count" is the full n, even when positions was cut to max.
        std::fprintf(out(), "%s\n",
                     json({{"text", o.text}, {"pattern", p}, {"count", n}, {"positions", positions}}).dump(2).c_str());
        return;
    }
    for (unsigned long pos : positions) std::fprintf(out(), "%lu\n", pos);
    if (positions.size() < n) std::fprintf(err(), "(%zu of %lu occurrences shown; --max 0 shows all)\n", positions.size(), n);
}

// The library returns one buffer holding n snippets at a fixed stride, with each snippet's real
// length in lengths[j].
void run_display(const SaOptions& o, const CommonOptions& common) {
    SaIndex index(o.text, common, "display");
    const std::string& p = o.patterns.front();
    unsigned long n = 0;
    unsigned char* snippets = nullptr;
    unsigned long* lengths = nullptr;
    {
        LibraryCall call("the suffix-array index, displaying,");
        check(display(index.get(), reinterpret_cast<const unsigned char*>(p.data()), p.size(), o.context, &n, &snippets,
                      &lengths),
              o.text, "display failed");
    }
    // Example: pattern "ab" with context 10 gives a stride of 22, so snippet 3 starts at byte 66.
    const uint64_t stride = p.size() + 2 * o.context;
    // max 0 shows every occurrence.
    const uint64_t shown = o.max ? std::min<uint64_t>(o.max, n) : n;
    json list = json::array();
    for (uint64_t j = 0; j < shown; ++j) {
        const std::string snippet = printable(snippets + j * stride, lengths[j]);
        if (o.json) list.push_back(snippet);
        else std::fprintf(out(), "%s\n", snippet.c_str());
    }
    std::free(snippets);
    std::free(lengths);
    if (o.json)
        std::fprintf(out(), "%s\n", json({{"text", o.text}, {"pattern", p}, {"count", n}, {"snippets", list}}).dump(2).c_str());
    else if (shown < n)
        std::fprintf(err(), "(%llu of %lu occurrences shown; --max 0 shows all)\n", static_cast<unsigned long long>(shown), n);
}

// FROM > TO is a usage error, caught before the index is loaded. FROM must lie inside the text,
// but TO may go past its end.
void run_extract(const SaOptions& o, const CommonOptions& common) {
    if (o.from > o.to) throw UsageError("FROM must not exceed TO");
    SaIndex index(o.text, common, "extract");
    unsigned long length = 0;
    get_length(index.get(), &length);
    if (o.from >= length)
        throw Failure(o.text + ": position " + std::to_string(o.from) + " is beyond the text's " + std::to_string(length) + " bytes");
    unsigned char* snippet = nullptr;
    unsigned long n = 0;
    {
        LibraryCall call("the suffix-array index, extracting,");
        check(extract(index.get(), o.from, o.to, &snippet, &n), o.text, "extract failed");
    }
    if (o.json) {
        // The replace handler puts U+FFFD in place of invalid UTF-8 in the text bytes instead of
        // throwing.
        std::fprintf(out(), "%s\n",
                     json({{"text", o.text}, {"from", o.from}, {"length", n},
                           {"bytes", std::string(reinterpret_cast<char*>(snippet), n)}})
                         .dump(2, ' ', false, json::error_handler_t::replace)
                         .c_str());
    } else {
        // Text mode writes the raw bytes unchanged, then a newline.
        std::fwrite(snippet, 1, n, out());
        std::fputc('\n', out());
    }
    std::free(snippet);
}

}  // namespace

// Each subcommand owns a heap SaOptions held by its callback's shared_ptr, so CLI11 can fill it
// after this function returns. common is captured by reference and must outlive the parse.
void add_sa_commands(CLI::App& app, CommonOptions& common) {
    auto* sa = app.add_subcommand("sa", "Suffix-array index of a text: build it, then count, locate, display, extract");
    // A bare "cilt sa" is a usage error.
    sa->require_subcommand(1);

    auto b = std::make_shared<SaOptions>();
    auto* build = sa->add_subcommand("build", "Index TEXT; writes TEXT.sa (9 bytes per text byte in memory)");
    build->add_option("TEXT", b->text, "text file")->required();
    build->callback([b, &common] { run_build(*b, common); });

    auto c = std::make_shared<SaOptions>();
    auto* cnt = sa->add_subcommand("count", "Print the number of occurrences of each pattern");
    cnt->add_option("TEXT", c->text, "indexed text")->required();
    cnt->add_option("PATTERNS", c->patterns, "patterns")->required();
    cnt->add_flag("--json", c->json, "print one JSON object");
    cnt->callback([c, &common] { run_count(*c, common); });

    auto l = std::make_shared<SaOptions>();
    auto* loc = sa->add_subcommand("locate", "Print the text positions of a pattern, ascending");
    loc->add_option("TEXT", l->text, "indexed text")->required();
    // expected(1) leaves exactly one pattern, which is what patterns.front() relies on.
    loc->add_option("PATTERN", l->patterns, "pattern")->required()->expected(1);
    loc->add_option("--max", l->max, "at most this many positions (0: all)")->capture_default_str();
    loc->add_flag("--json", l->json, "print one JSON object");
    loc->callback([l, &common] { run_locate(*l, common); });

    auto d = std::make_shared<SaOptions>();
    auto* dis = sa->add_subcommand("display", "Print every occurrence of a pattern with context around it");
    dis->add_option("TEXT", d->text, "indexed text")->required();
    dis->add_option("PATTERN", d->patterns, "pattern")->required()->expected(1);
    dis->add_option("--context", d->context, "bytes of context on each side")->capture_default_str();
    dis->add_option("--max", d->max, "at most this many occurrences (0: all)")->capture_default_str();
    dis->add_flag("--json", d->json, "print one JSON object");
    dis->callback([d, &common] { run_display(*d, common); });

    auto e = std::make_shared<SaOptions>();
    // The help text says TO is clipped to the text, but that clipping is left to the library's
    // extract.
    auto* ext = sa->add_subcommand("extract", "Print TEXT[FROM..TO] from the index (TO clipped to the text)");
    ext->add_option("TEXT", e->text, "indexed text")->required();
    ext->add_option("FROM", e->from, "first position (0-based)")->required();
    ext->add_option("TO", e->to, "last position")->required();
    ext->add_flag("--json", e->json, "print one JSON object");
    ext->callback([e, &common] { run_extract(*e, common); });
}

}  // namespace cilt
