/*
 * Builds the shared test indexes once. They come from random and hand-picked posting lists. The
 * main build runs in this process and is saved and loaded back. Four BackgroundBuild runs are
 * started before it so that their waits overlap with it, and they are finished only after it.
 * fixtures() caches the result for the life of the program, while worker_file and load_quietly
 * help tests read build output and load saved indexes.
 */
#include "tests/il_vbyte_lzma/fixtures.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <set>

#include "il/interface.h"
#include "support/lzma/lzma_adapter.h"
#include "support/memory_bits.h"

namespace {

using Rng = std::mt19937;

List random_list(Rng& rng, unsigned int len, unsigned int universe) {
    std::set<unsigned int> ids;
    // Ids are drawn until len distinct ones are held, so len must not exceed universe; the set
    // hands them back ascending.
    std::uniform_int_distribution<unsigned int> pick(0, universe - 1);
    while (ids.size() < len) ids.insert(pick(rng));
    return List(ids.begin(), ids.end());
}

// Mostly runs of consecutive ids: byte codes full of zeros, which LZMA
// shrinks well.
List runs_list(Rng& rng, unsigned int len) {
    List ids;
    std::uniform_int_distribution<unsigned int> jump(1, 300), run(5, 60);
    // The first id lies in 1..300. After each run of 5 to 60 consecutive ids, id skips a further 1
    // to 300 past the slot after the run.
    unsigned int id = jump(rng);
    while (ids.size() < len) {
        for (unsigned int r = run(rng); r > 0 && ids.size() < len; --r) ids.push_back(id++);
        id += jump(rng);
    }
    return ids;
}

List first_ids(unsigned int count) {
    List ids(count);
    for (unsigned int k = 0; k < count; ++k) ids[k] = k;
    return ids;
}

unsigned int lzma_form_size(const std::vector<unsigned char>& codes) {
    // A failed compression gives size 0; no encoder program is named here.
    if (compressDataExt(codes.data(), static_cast<unsigned int>(codes.size()), "") != 0) return 0;
    unsigned char* form;
    unsigned int length;
    // loadDataExt hands over the compressed buffer, which is freed once its length is known.
    loadDataExt(&form, &length);
    Free(form);
    return length;
}

// Byte codes (one-byte numbers: zeros, then random values below 128) whose
// LZMA form is exactly `shorterBy` bytes shorter than they are.
std::vector<unsigned char> codes_with_lzma_margin(Rng& rng, unsigned int shorterBy) {
    std::uniform_int_distribution<unsigned int> byte(0, 127);
    // Each length from 120 upward, in steps of 7, gets a fresh random tail. Longer and longer zero
    // prefixes replace its start until the LZMA size equals length - shorterBy, and the loop runs
    // until such codes are found. All values are below 128, so each byte is one whole number.
    for (unsigned int length = 120;; length += 7) {
        std::vector<unsigned char> tail(length);
        for (auto& b : tail) b = static_cast<unsigned char>(byte(rng));
        for (unsigned int zeros = 0; zeros < length; ++zeros) {
            std::vector<unsigned char> codes(length, 0);
            std::copy(tail.begin() + zeros, tail.end(), codes.begin() + zeros);
            if (lzma_form_size(codes) + shorterBy == length) return codes;
        }
    }
}

MainCollection main_collection() {
    // A fixed seed keeps the collection, and so every expected answer, the same on every run.
    Rng rng(20240611);
    MainCollection c;
    c.maxPost = 199999;
    std::uniform_int_distribution<unsigned int> longLen(2000, 9000), shortLen(1, 40);
    // Lists 0 to 23 are the random ones, taking the four kinds in turn; the special lists below
    // get the ids after them.
    for (unsigned int j = 0; j < 24; ++j) {
        switch (j % 4) {
            case 0: c.add(random_list(rng, longLen(rng), 200000)); break;
            case 1: c.add(runs_list(rng, longLen(rng))); break;
            case 2: c.add(random_list(rng, shortLen(rng), 200000)); break;
            // Wide random gaps: byte codes that LZMA cannot shrink.
            default: c.add(random_list(rng, longLen(rng) / 4, 1u << 31)); break;
        }
    }
    // add returns the new list's id, which is kept in the named fields for tests.
    c.empty = c.add({});
    c.tenBytes = c.add(first_ids(10));
    c.elevenBytes = c.add(first_ids(11));
    c.id300 = c.add({300});
    c.smallIds = c.add({0, 129});
    c.hugeIds = c.add({5, 4294967294u});
    // The codes are kept beside their lists so that tests can compare them with the exact bytes.
    c.lzmaAsLongCodes = codes_with_lzma_margin(rng, 0);
    c.lzmaAsLong = c.add(ids_of_codes(c.lzmaAsLongCodes));
    c.lzmaOneShorterCodes = codes_with_lzma_margin(rng, 1);
    c.lzmaOneShorter = c.add(ids_of_codes(c.lzmaOneShorterCodes));
    return c;
}

// std::system returns 0 when the shell finds xz on the path.
bool xz_available() { return std::system("command -v xz > /dev/null 2>&1") == 0; }

// An encoder program that takes its time, so that worker 0 (the only one
// with lists to compress) ends well after worker 1.
std::string slow_encoder() {
    const std::string path = "slow_xz.sh";
    // The script waits half a second, then runs xz to compress standard input to standard output.
    std::ofstream(path) << "#!/bin/sh\nsleep 0.5\nexec xz -z -c\n";
    chmod(path.c_str(), 0755);
    // getcwd(nullptr, 0) allocates the name, hence the free; the script is handed over as an
    // absolute path.
    char* cwd = getcwd(nullptr, 0);
    const std::string full = std::string(cwd) + "/" + path;
    std::free(cwd);
    return full;
}

// Worker files of earlier runs would only pile up in the scratch folder.
void remove_old_worker_files() {
    // rfind with position 0 can only match at the start, so this tests for the "vbyte.lzma."
    // prefix.
    for (const auto& entry : std::filesystem::directory_iterator("."))
        if (entry.path().filename().string().rfind("vbyte.lzma.", 0) == 0)
            std::filesystem::remove(entry.path());
}

Fixtures* make_fixtures() {
    // This runs before any build starts, so only files from this run remain.
    remove_old_worker_files();
    auto* f = new Fixtures;
    f->main = main_collection();
    f->haveXz = xz_available();
    Rng rng(7);

    f->single.add(runs_list(rng, 3000));
    for (unsigned int j = 0; j < 6; ++j) f->failing.add(runs_list(rng, 500 + 100 * j));
    // Even ids get long run lists, and odd ids just three ids each.
    for (unsigned int j = 0; j < 4; ++j) f->slow.add(j % 2 ? first_ids(3) : runs_list(rng, 4000));

    // Each BackgroundBuild starts here, before the main build below, so their waits run alongside
    // it; the none collection stays empty.
    BackgroundBuild none("none", f->none, "");
    BackgroundBuild single("single", f->single, "filename=single");
    // An encoder path that does not exist makes every compression in this build fail.
    BackgroundBuild failing("failing", f->failing, "path2lzmaencoder=/nonexistent/encoder");
    std::string slowParams = "path2lzmaencoder=" + slow_encoder();
    // Without xz, the slow build gets the default, empty parameters.
    BackgroundBuild slow("slow", f->slow, f->haveXz ? slowParams : "");

    // The text build_il prints is captured for tests that inspect it.
    f->mainBuild = capture_output([&] {
        unsigned int words;
        unsigned int* source = f->main.source(&words);
        build_il(source, words, nullptr, &f->built);
        save_il(f->built, const_cast<char*>("main"));
    });
    // Loading the saved "main" files gives the second index that the parameterised tests use.
    f->loaded = load_quietly("main");

    // finish is called only after the main build, so the children have run meanwhile.
    f->noneBuild = none.finish();
    f->singleBuild = single.finish();
    f->failingBuild = failing.finish();
    f->slowBuild = slow.finish();
    return f;
}

}  // namespace

const Fixtures& fixtures() {
    // The static is set on the first call only, and the fixtures are never freed.
    static const Fixtures* f = make_fixtures();
    return *f;
}

void* load_quietly(const std::string& base) {
    void* index = nullptr;
    // Whatever load_il prints is captured and dropped.
    capture_output([&] { load_il(const_cast<char*>(base.c_str()), &index); });
    return index;
}

std::string worker_file(const std::string& out, unsigned int id) {
    // The file name with its digits is captured; without a matching line the result is empty.
    const std::regex line("child " + std::to_string(id) + " opens file (vbyte\\.lzma\\.[0-9]+)");
    std::smatch m;
    return std::regex_search(out, m, line) ? m[1].str() : std::string();
}
