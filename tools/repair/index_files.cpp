/*
 * Removes the files one build step leaves under a base name, and saves or loads the four-value
 * BuildInfo record. runBuildStep ties these together, so a failing step cleans up the whole
 * pipeline's output.
 */
#include "tools/repair/index_files.h"

#include "tools/repair/files.h"
#include "tools/repair/tool_main.h"

namespace repair {

void IndexFiles::removeIntermediates() const {
    for (const std::string& path : {gaps(), gapRules(), gapSequence(), info()}) removeFile(path);
}

void IndexFiles::removeAll() const {
    removeIntermediates();
    for (const std::string& path :
         {constants(), sequence(), dictionary(), pointers(), lengths(), bitmaps()})
        removeFile(path);
}

void BuildInfo::write(const std::string& path) const {
    OutputFile out(path);
    // The write order must match the word order read() expects.
    out.put(numLists);
    out.put(largestId);
    out.put(threshold);
    out.put(numBitmaps);
    out.commit();
}

BuildInfo BuildInfo::read(const std::string& path) {
    const std::vector<uint32_t> words = readWords(path);
    if (words.size() != 4)
        throw ToolError(format("%s is malformed: it holds %zu values instead of 4 (run the "
                               "converter first)",
                               path.c_str(), words.size()));
    BuildInfo info;
    info.numLists = words[0];
    info.largestId = words[1];
    info.threshold = words[2];
    info.numBitmaps = words[3];
    return info;
}

int runBuildStep(const ToolInfo& tool, int argc, char** argv, std::size_t baseArg,
                 void (*step)(const std::vector<std::string>& args)) {
    std::string base;
    return runTool(
        tool, argc, argv,
        [&](const std::vector<std::string>& args) {
            // The base is captured before the step runs so the failure handler can find it; a
            // failure before this line leaves it empty and nothing is removed.
            base = args[baseArg];
            step(args);
        },
        [&] {
            if (!base.empty()) IndexFiles(base).removeAll();
        });
}

}  // namespace repair
