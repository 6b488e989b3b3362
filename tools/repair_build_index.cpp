// Third build step of a Re-Pair index: compresses the gap sequence left by
// repair_convert with Re-Pair into the intermediate rules and sequence files
// (<base>.repair.seq.R and .C), either with our own engine under the given
// memory budget or with an outside compressor.
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "tools/repair/files.h"
#include "tools/repair/grammar_files.h"
#include "tools/repair/index_files.h"
#include "tools/repair/repair_engine.h"
#include "tools/repair/tool_main.h"

using namespace repair;

namespace {

const ToolInfo kTool = {
    "repair_build_index",
    "<base name> <maxMemRepair> <replacesPerIter> <repairBreak> [<outside compressor>]",
    "Compresses <base name>.repair.seq (written by repair_convert) with Re-Pair into\n"
    "<base name>.repair.seq.R and .C.\n"
    "  maxMemRepair     working memory budget in bytes; an allocation that would\n"
    "                   pass it is not made, and replacing stops (a line says so)\n"
    "  replacesPerIter  replacements per pass (0 counts as 1); progress and the\n"
    "                   break test come after every pass\n"
    "  repairBreak      stop after a pass whose net saving (symbols removed minus\n"
    "                   two per new rule) is below this percentage of the symbols\n"
    "                   removed; 0 replaces until no pair occurs twice\n"
    "  outside compressor  optional program run as `<program> <base>.repair.seq`\n"
    "                   that must write <base>.repair.seq.R and .C in the format of\n"
    "                   repair_compress; its result is checked, and the three\n"
    "                   numbers above do not apply to it\n",
    4, 5};

void runOutsideCompressor(const std::string& program, const IndexFiles& files) {
    std::printf("repair_build_index: running %s %s\n", program.c_str(), files.gaps().c_str());
    // Flushing before fork prints the line ahead of the child's output and keeps it out of the
    // buffer copy the child gets.
    std::fflush(stdout);
    // Old results are removed first so files from an earlier run cannot pass as this child's
    // output.
    removeFile(files.gapRules());
    removeFile(files.gapSequence());
    const pid_t child = fork();
    if (child < 0) throw ToolError(format("cannot start %s: %s", program.c_str(), std::strerror(errno)));
    if (child == 0) {
        const std::string input = files.gaps();
        // execl runs the program by the path given, without a PATH search, with the gap file as
        // its only argument.
        execl(program.c_str(), program.c_str(), input.c_str(), static_cast<char*>(nullptr));
        std::fprintf(stderr, "repair_build_index: cannot run %s: %s\n", program.c_str(),
                     std::strerror(errno));
        // _exit skips the stdio buffers and exit handlers copied from the parent; the parent then
        // reports exit status 127.
        _exit(127);
    }
    int status = 0;
    // A wait cut short by a signal is retried; any other error fails the step.
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR) throw ToolError(format("cannot wait for %s", program.c_str()));
    // A run killed by a signal is reported with the signal's number, a normal exit with its
    // status.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw ToolError(format("the outside compressor %s failed (%s %d)", program.c_str(),
                               WIFEXITED(status) ? "exit status" : "signal",
                               WIFEXITED(status) ? WEXITSTATUS(status) : WTERMSIG(status)));

    // Trust nothing: the result must expand to the input and keep the
    // separators out of every rule.
    const Grammar g = Grammar::read(files.gapRules(), files.gapSequence());
    for (std::size_t k = 0; k < g.rules.size(); ++k)
        if (g.rules[k] < 0)
            throw ToolError(format("%s pairs a list separator in rule %zu",
                                   files.gapRules().c_str(), k / 2));
    const std::vector<int32_t> input = readInts(files.gaps());
    std::vector<int32_t> expanded;
    expanded.reserve(input.size());
    // The outside result counts only if it expands to exactly the input.
    if (!g.expand(expanded, input.size()) || expanded != input)
        throw ToolError(format("%s and %s do not expand to %s", files.gapRules().c_str(),
                               files.gapSequence().c_str(), files.gaps().c_str()));
    std::printf("repair_build_index: %zu integers -> %zu symbols and %llu rules (outside)\n",
                input.size(), g.sequence.size(), static_cast<unsigned long long>(g.ruleCount()));
}

void buildIndex(const std::vector<std::string>& args) {
    const IndexFiles files(args[0]);
    EngineOptions options;
    // Parsed as 32 bits, so this step's budget is at most 0xFFFFFFFF bytes.
    options.memoryBudget = parseUnsigned32(args[1], "maxMemRepair");
    options.replacesPerPass = parseUnsigned32(args[2], "replacesPerIter");
    options.breakPercent = parseDouble(args[3], "repairBreak");
    options.log = stdout;
    // An empty fifth argument counts as absent and selects the built-in engine. The three numbers
    // are parsed, so they are checked even when the outside compressor runs.
    if (args.size() == 5 && !args[4].empty()) {
        runOutsideCompressor(args[4], files);
        return;
    }
    // The vector read from the gap file is passed as a temporary, so the engine takes over its
    // storage.
    RePairEngine engine(readInts(files.gaps()), options);
    engine.run();
    writeGrammar(engine, files.gapRules(), files.gapSequence());
    // The bytes-per-integer figure is 0 for an empty input, avoiding a division by zero.
    std::printf("repair_build_index: working memory %.1f MB (%.1f bytes per integer)\n",
                engine.peakBytes() / 1e6,
                engine.originalLength() ? double(engine.peakBytes()) / engine.originalLength() : 0.0);
}

}  // namespace

int main(int argc, char** argv) { return runBuildStep(kTool, argc, argv, 0, buildIndex); }
