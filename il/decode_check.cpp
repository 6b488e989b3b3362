#include "il/decode_check.h"

#include <cstdio>
#include <cstdlib>

#include "il/interface.h"

namespace {

const char kWorkedFine[] =
    "\n ! Decoding the list of occurrences worked fine (the same as previous values) ";

// The count is compared too: a list that decodes short would otherwise pass.
void compare(unsigned int id, const unsigned int* decoded, unsigned int n, unsigned int length,
             const unsigned int* source) {
    unsigned int k = 0;
    while (k < n && k < length && decoded[k] == source[k] - 1) ++k;
    if (k == n && n == length) return;
    const bool valueDiffers = k < n && k < length;
    std::fprintf(stderr, "\n decoding of lists failed for id = %d: DIFFERENT!!: (%d,%d)", id,
                 valueDiffers ? decoded[k] : n, valueDiffers ? source[k] : length);
    std::fflush(stderr);
    std::exit(1);
}

}  // namespace

extern "C" void il_check_decoded_lists(void* index, unsigned int nlists,
                                       const unsigned int* lengths, unsigned int* const* lists) {
    std::fprintf(stderr, "\n ! CHECKING that the decoded lists are identical to the original ones. ");
    unsigned int longest = 0;
    for (unsigned int i = 0; i < nlists; ++i) {
        unsigned int* decoded = nullptr;
        unsigned int n = 0;
        extractList_il(index, i, &decoded, &n);
        compare(i, decoded, n, lengths[i], lists[i]);
        Free(decoded);
        if (lengths[i] > longest) longest = lengths[i];
    }
    std::fprintf(stderr, "%s", kWorkedFine);

    std::fprintf(stderr, "\n ! CHECKING that the decoded lists are identical to the original ones (extract_no_malloc). ");
    // One buffer for every list, sized by the longest (maxPost + 1 bounds it
    // as well, but may wrap around at the top of the id range).
    auto* buffer = static_cast<unsigned int*>(Malloc(sizeof(unsigned int) * longest));
    for (unsigned int i = 0; i < nlists; ++i) {
        unsigned int n = 0;
        extractListNoMalloc_il(index, i, buffer, &n);
        compare(i, buffer, n, lengths[i], lists[i]);
    }
    Free(buffer);
    std::fprintf(stderr, "%s", kWorkedFine);
}
