// Second build step of a Re-Pair index: writes the bitmap-postings file
// (.bitmappost) with one bitmap per list that the converter sent to
// bitmaps.  Document x of a list is bit x + 1 of its bitmap.
#include <algorithm>
#include <cstdio>

#include "tools/repair/files.h"
#include "tools/repair/index_files.h"
#include "tools/repair/source_lists.h"
#include "tools/repair/tool_main.h"

using namespace repair;

namespace {

const ToolInfo kTool = {
    "repair_build_bitmap", "<source file> <base name>",
    "Writes <base name>.bitmappost: the bitmaps of the lists that repair_convert\n"
    "found longer than its threshold (read from <base name>.repair.info), from the\n"
    "same source file.  Run repair_convert first.\n",
    2, 2};

void buildBitmaps(const std::vector<std::string>& args) {
    const IndexFiles files(args[1]);
    const BuildInfo info = BuildInfo::read(files.info());
    const SourceLists src = SourceLists::read(args[0]);
    // The list count and largest id are compared with the info file, which ties this source to the
    // converted one.
    if (src.numLists != info.numLists || src.largestId != info.largestId)
        throw ToolError(format("%s does not match %s: %u lists and largest id %u against %u and "
                               "%u (was it converted from another source?)",
                               args[0].c_str(), files.info().c_str(), src.numLists, src.largestId,
                               info.numLists, info.largestId));

    // Example: largest id 99 gives 101 bits, 4 words; kMaxDocumentId keeps the + 2 from wrapping.
    const uint32_t bitsPerBitmap = info.largestId + 2;  // bit 0 unused, document x at x + 1
    const uint32_t wordsPerBitmap = (bitsPerBitmap + 31) / 32;
    OutputFile out(files.bitmaps());
    // Header: threshold, bits and words per bitmap, bitmap count, then the bitmaps in list order.
    out.put(info.threshold);
    out.put(bitsPerBitmap);
    out.put(wordsPerBitmap);
    out.put(info.numBitmaps);
    std::vector<uint32_t> bitmap(wordsPerBitmap);
    uint32_t written = 0;
    for (uint32_t list = 0; list < src.numLists; ++list) {
        const uint32_t len = src.length(list);
        // A list exactly as long as the threshold gets no bitmap.
        if (len <= info.threshold) continue;
        // One buffer serves every list, so it is cleared each time.
        std::fill(bitmap.begin(), bitmap.end(), 0);
        const uint32_t* ids = src.ids(list);
        for (uint32_t k = 0; k < len; ++k) {
            // Every id is at most largestId, so the bit stays below bitsPerBitmap.
            const uint32_t bit = ids[k] + 1;
            bitmap[bit / 32] |= 1u << (bit % 32);
        }
        out.putAll(bitmap);
        ++written;
    }
    // The count is checked before commit, so a mismatched result is never committed.
    if (written != info.numBitmaps)
        throw ToolError(format("%s expects %u bitmaps, the source gives %u", files.info().c_str(),
                               info.numBitmaps, written));
    out.commit();
    std::printf("repair_build_bitmap: %u bitmaps of %u bits (%u words)\n", written,
                bitsPerBitmap, wordsPerBitmap);
}

}  // namespace

int main(int argc, char** argv) { return runBuildStep(kTool, argc, argv, 1, buildBitmaps); }
