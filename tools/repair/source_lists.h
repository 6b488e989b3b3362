// The temporary source file the library hands to the converter and the
// bitmap builder: numLists, the declared largest document id, then every
// list as its length followed by its ids in strictly increasing order.
#ifndef TOOLS_REPAIR_SOURCE_LISTS_H
#define TOOLS_REPAIR_SOURCE_LISTS_H

#include <cstdint>
#include <string>
#include <vector>

namespace repair {

// Document ids must stay below this so that every gap (id + 1 at most), the
// running sums and the bitmap width (largest id + 2) fit the index's 32-bit
// fields and the Re-Pair engine's non-negative int32 terminals.
constexpr uint32_t kMaxDocumentId = 0x7FFFFFFDu;

struct SourceLists {
    std::vector<uint32_t> words;
    uint32_t numLists = 0;
    uint32_t largestId = 0;        // max(declared, largest id seen)
    std::vector<uint64_t> starts;  // index in `words` of each list's length word

    uint32_t length(uint32_t list) const { return words[starts[list]]; }
    const uint32_t* ids(uint32_t list) const { return &words[starts[list] + 1]; }

    // Reads and checks the whole file; throws a ToolError naming it.
    static SourceLists read(const std::string& path);
};

}  // namespace repair

#endif
