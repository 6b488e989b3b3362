// Indexes built once for the whole test program.  Every build_il waits 5
// seconds for its LZMA workers, so the builds run at the same time: one in
// this process (kept in memory and also saved and loaded back), the others
// in child processes that save their index for the tests to load.
#ifndef TESTS_IL_VBYTE_LZMA_FIXTURES_H
#define TESTS_IL_VBYTE_LZMA_FIXTURES_H

#include <string>
#include <vector>

#include "tests/il_vbyte_lzma/background_build.h"
#include "tests/il_vbyte_lzma/collection.h"
#include "tests/support/capture_output.h"

// A random collection with long lists, some of which end up in LZMA form,
// and lists chosen to show particular cases.
struct MainCollection : Collection {
    unsigned int empty, tenBytes, elevenBytes, id300, smallIds, hugeIds;
    // Byte codes whose LZMA form is exactly as long / one byte shorter.
    unsigned int lzmaAsLong, lzmaOneShorter;
    std::vector<unsigned char> lzmaAsLongCodes, lzmaOneShorterCodes;
};

struct Fixtures {
    MainCollection main;
    CapturedOutput mainBuild;  // what build_il printed
    void* built = nullptr;     // the index as build_il left it
    void* loaded = nullptr;    // the same saved as "main" and loaded back

    Collection none, single, failing, slow;
    BuildOutcome noneBuild, singleBuild, failingBuild, slowBuild;
    bool haveXz = false;
};

const Fixtures& fixtures();

// load_il of a saved base name, quietly; NULL when it fails.
void* load_quietly(const std::string& base);

// The "vbyte.lzma.<pid>" file that worker `id` reported in a build's output.
std::string worker_file(const std::string& out, unsigned int id);

#endif
