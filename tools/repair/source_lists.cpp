/*
 * Reads the source file as 32-bit words and checks the whole layout: header, list lengths, strict
 * increase, no trailing words, and the document id limit. While checking it records where each
 * list starts.
 */
#include "tools/repair/source_lists.h"

#include <algorithm>

#include "tools/repair/files.h"
#include "tools/repair/tool_main.h"

namespace repair {

SourceLists SourceLists::read(const std::string& path) {
    SourceLists src;
    src.words = readWords(path);
    const std::vector<uint32_t>& w = src.words;
    if (w.size() < 2)
        throw ToolError(format("%s is short: it lacks the two header words", path.c_str()));
    src.numLists = w[0];
    src.largestId = w[1];
    // Each list needs at least its length word, so more lists than the words after the header
    // cannot fit; w.size() is at least 2 here, so the subtraction cannot wrap.
    if (src.numLists > w.size() - 2)
        throw ToolError(format("%s is short: it announces %u lists in %zu words", path.c_str(),
                               src.numLists, w.size()));
    src.starts.resize(src.numLists);
    uint64_t p = 2;
    for (uint32_t list = 0; list < src.numLists; ++list) {
        if (p >= w.size())
            throw ToolError(format("%s is short: list %u is missing", path.c_str(), list));
        const uint64_t len = w[p];
        // p is below w.size(), so the subtraction cannot wrap; the ids occupy words p + 1 to p +
        // len.
        if (len > w.size() - p - 1)
            throw ToolError(format("%s is short: list %u announces %llu ids, fewer remain",
                                   path.c_str(), list, static_cast<unsigned long long>(len)));
        src.starts[list] = p;
        const uint32_t* ids = &w[p + 1];
        for (uint64_t k = 1; k < len; ++k)
            if (ids[k] <= ids[k - 1])
                throw ToolError(format("%s is malformed: list %u is not strictly increasing at "
                                       "position %llu",
                                       path.c_str(), list, static_cast<unsigned long long>(k)));
        // Ids are strictly increasing, so the last one is the list's largest.
        if (len > 0) src.largestId = std::max(src.largestId, ids[len - 1]);
        p += len + 1;
    }
    // Example: header 1, 9, then list 2, 4, 7 ends with p = 5, exactly the word count.
    if (p != w.size())
        throw ToolError(format("%s is malformed: %llu words follow the last list", path.c_str(),
                               static_cast<unsigned long long>(w.size() - p)));
    if (src.largestId > kMaxDocumentId)
        throw ToolError(format("%s: document id %u is too large for a Re-Pair index (at most %u)",
                               path.c_str(), src.largestId, kMaxDocumentId));
    return src;
}

}  // namespace repair
