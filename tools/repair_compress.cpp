// Compresses a file of 32-bit integers X with Re-Pair into X.R (alphabet
// size and rules) and X.C (compressed sequence), the files vornex expands.
// Negative values are separators that never take part in a pair.
#include <cstdio>

#include "tools/repair/files.h"
#include "tools/repair/grammar_files.h"
#include "tools/repair/repair_engine.h"
#include "tools/repair/tool_main.h"

using namespace repair;

namespace {

const ToolInfo kTool = {
    "repair_compress", "<file> [<memory budget in bytes>]",
    "Compresses <file>, signed 32-bit integers in host order, with Re-Pair into\n"
    "<file>.R and <file>.C; `vornex <file>` restores it.  Negative values are\n"
    "separators and are never paired.  With a memory budget the compressor stops\n"
    "replacing pairs when its working memory could exceed it, and says so.\n",
    1, 2};

void compress(const std::vector<std::string>& args) {
    const std::string& path = args[0];
    EngineOptions options;
    options.log = stderr;
    options.replacesPerPass = 0xFFFFFFFFu;  // no pass lines, only the summary
    if (args.size() == 2) options.memoryBudget = parseUnsigned64(args[1], "the memory budget");
    RePairEngine engine(readInts(path), options);
    engine.run();
    writeGrammar(engine, path + ".R", path + ".C");
}

}  // namespace

int main(int argc, char** argv) {
    std::string file;
    return runTool(
        kTool, argc, argv,
        [&](const std::vector<std::string>& args) {
            file = args[0];
            compress(args);
        },
        [&] {
            // No stale or half-written result may pass for this input's.
            if (file.empty()) return;
            removeFile(file + ".R");
            removeFile(file + ".C");
        });
}
