// First build step of a Re-Pair index: reads the source lists, decides which
// lists become bitmaps, and writes the list lengths (.lens), the constants
// (.const), the list boundaries (.ptr.ulongs) and, for the later steps, the
// gap sequence of the other lists and the decisions (intermediate files).
#include <algorithm>
#include <cstdio>

#include "tools/repair/files.h"
#include "tools/repair/index_files.h"
#include "tools/repair/source_lists.h"
#include "tools/repair/tool_main.h"

using namespace repair;

namespace {

const ToolInfo kTool = {
    "repair_convert", "<source file> <base name> <lenBitmapDiv>",
    "Reads the source lists (numLists, largest id, then each list as its length\n"
    "and its increasing ids, 32-bit words) and starts the Re-Pair index under\n"
    "<base name>: writes .lens, .const and .ptr.ulongs, and the intermediate\n"
    ".repair.seq (gaps of the lists kept for Re-Pair) and .repair.info.\n"
    "Lists longer than (largest id + 1) / (8 * lenBitmapDiv) postings are kept as\n"
    "bitmaps instead (lenBitmapDiv 0: no bitmaps).\n",
    3, 3};

// Lists longer than this many postings are stored as bitmaps: past it a
// bitmap costs less than 8 * lenBitmapDiv bits per posting.
uint32_t bitmapThreshold(uint32_t largestId, uint32_t lenBitmapDiv) {
    if (lenBitmapDiv == 0) return 0xFFFFFFFFu;
    return static_cast<uint32_t>((uint64_t(largestId) + 1) / (8 * uint64_t(lenBitmapDiv)));
}

void convert(const std::vector<std::string>& args) {
    const uint32_t lenBitmapDiv = parseUnsigned32(args[2], "lenBitmapDiv");
    const IndexFiles files(args[1]);
    const SourceLists src = SourceLists::read(args[0]);

    BuildInfo info;
    info.numLists = src.numLists;
    info.largestId = src.largestId;
    info.threshold = bitmapThreshold(src.largestId, lenBitmapDiv);

    OutputFile gaps(files.gaps());
    std::vector<uint32_t> lengths(src.numLists);
    std::vector<uint64_t> starts(uint64_t(src.numLists) + 1);
    uint64_t offset = 0, postings = 0;
    uint32_t longest = 0;
    int32_t separator = -1;
    std::vector<int32_t> buffer;
    for (uint32_t list = 0; list < src.numLists; ++list) {
        const uint32_t len = src.length(list);
        lengths[list] = len;
        starts[list] = offset;
        postings += len;
        longest = std::max(longest, len);
        if (len > info.threshold) {
            ++info.numBitmaps;
            continue;
        }
        if (len == 0) continue;
        const uint32_t* ids = src.ids(list);
        buffer.resize(len + 1);
        buffer[0] = static_cast<int32_t>(ids[0] + 1);
        for (uint32_t k = 1; k < len; ++k) buffer[k] = static_cast<int32_t>(ids[k] - ids[k - 1]);
        // A unique separator keeps every rule inside one list.
        buffer[len] = separator;
        separator = separator == INT32_MIN ? -1 : separator - 1;
        gaps.write(buffer.data(), buffer.size() * sizeof(int32_t));
        offset += len;
    }
    starts[src.numLists] = offset;

    OutputFile lens(files.lengths());
    lens.putAll(lengths);

    // Uncompressed size: each id as a 32-bit word plus a pointer and a
    // length per list, the estimate the other list libraries report.
    OutputFile constants(files.constants());
    constants.put(uint64_t(4) * postings + uint64_t(12) * src.numLists);
    constants.put(longest);

    // Pointers: a value kept for the reader's layout (the number of bitmap
    // lists), the number of lists, the total number of gaps, the starts.
    OutputFile pointers(files.pointers());
    pointers.put(info.numBitmaps);
    pointers.put(src.numLists);
    pointers.put(offset);
    pointers.putAll(starts);

    gaps.commit();
    lens.commit();
    constants.commit();
    pointers.commit();
    info.write(files.info());
    std::printf("repair_convert: %u lists, %llu postings, largest id %u; %u lists longer than %u "
                "postings go to bitmaps, %llu gaps go to Re-Pair\n",
                src.numLists, static_cast<unsigned long long>(postings), src.largestId,
                info.numBitmaps, info.threshold, static_cast<unsigned long long>(offset));
}

}  // namespace

int main(int argc, char** argv) { return runBuildStep(kTool, argc, argv, 1, convert); }
