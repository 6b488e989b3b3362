// Names of the six index files and of the intermediate files the build
// programs pass to each other, and the small record of build decisions the
// converter leaves for the later steps.
#ifndef TOOLS_REPAIR_INDEX_FILES_H
#define TOOLS_REPAIR_INDEX_FILES_H

#include <cstdint>
#include <string>
#include <vector>

namespace repair {

struct IndexFiles {
    explicit IndexFiles(std::string base) : base(std::move(base)) {}
    std::string base;

    // The index.
    std::string constants() const { return base + ".const"; }
    std::string sequence() const { return base + ".crp"; }
    std::string dictionary() const { return base + ".cdict"; }
    std::string pointers() const { return base + ".ptr.ulongs"; }
    std::string lengths() const { return base + ".lens"; }
    std::string bitmaps() const { return base + ".bitmappost"; }

    // Intermediate: the gap sequence of the grammar lists, int32, a unique
    // negative separator after every non-empty list.
    std::string gaps() const { return base + ".repair.seq"; }
    // Intermediate: its Re-Pair form, rules and compressed sequence.
    std::string gapRules() const { return gaps() + ".R"; }
    std::string gapSequence() const { return gaps() + ".C"; }
    // Intermediate: the converter's decisions (BuildInfo).
    std::string info() const { return base + ".repair.info"; }

    void removeIntermediates() const;
    // Removes the index files and the intermediates: what a failed build
    // step does so that no stale or partial index is left under the base.
    void removeAll() const;
};

// What the converter decided, for the bitmap builder and the dictionary
// compressor: four unsigned 32-bit values in this order.
struct BuildInfo {
    uint32_t numLists = 0;
    uint32_t largestId = 0;      // largest document id, declared or seen
    uint32_t threshold = 0;      // lists longer than this are bitmaps
    uint32_t numBitmaps = 0;

    void write(const std::string& path) const;
    static BuildInfo read(const std::string& path);
};

struct ToolInfo;

// Runs one build step under runTool: argument `baseArg` is the base name,
// and a failed step removes every file the pipeline writes under it.
int runBuildStep(const ToolInfo& tool, int argc, char** argv, std::size_t baseArg,
                 void (*step)(const std::vector<std::string>& args));

}  // namespace repair

#endif
