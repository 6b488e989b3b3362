// build_il and save_il run in a child process, so that several builds, each
// waiting 5 seconds for its LZMA workers, overlap.
#ifndef TESTS_IL_VBYTE_LZMA_BACKGROUND_BUILD_H
#define TESTS_IL_VBYTE_LZMA_BACKGROUND_BUILD_H

#include <sys/types.h>

#include <string>

#include "tests/il_vbyte_lzma/collection.h"

struct BuildOutcome {
    int code = -1;    // build_il's code; -1 when the child ended before saving
    std::string out;  // what the build printed on stdout
    std::string err;  // and on stderr
};

class BackgroundBuild {
public:
    // Builds `c` with `params` and saves the index under `base` in the
    // working directory.
    BackgroundBuild(std::string base, const Collection& c, std::string params);
    BuildOutcome finish();

private:
    std::string base_;
    pid_t pid_;
};

std::string read_text(const std::string& path);

#endif
