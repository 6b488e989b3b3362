// Finding the end of a preorder subtree in the shape bitmap a byte at a
// time: each internal node opens one more child slot, each leaf fills one,
// and the subtree ends where the open slots drop to 0.
#include "il_repair/RepairPost.h"
#include "il_repair/packed_array.h"

namespace {

// For every byte value, read from its lowest bit: the change of the open
// slots over the 8 bits (+1 per 1 bit, -1 per 0 bit) and the lowest value
// that change reaches along the way.
struct ByteSteps {
    signed char total[256];
    signed char lowest[256];
    ByteSteps() {
        for (int v = 0; v < 256; ++v) {
            int level = 0, low = 0;
            for (int b = 0; b < 8; ++b) {
                level += (v >> b) & 1 ? 1 : -1;
                if (level < low) low = level;
            }
            total[v] = static_cast<signed char>(level);
            lowest[v] = static_cast<signed char>(low);
        }
    }
};

const ByteSteps kSteps;

}  // namespace

unsigned int repair_subtree_end(const unsigned int* shape, unsigned int q) {
    int open = 1;  // the slot the root fills
    unsigned int p = q;
    // Bit by bit up to a byte boundary, then whole bytes while the subtree
    // cannot end inside them, then bit by bit again.
    for (;;) {
        if ((p & 7) == 0) {
            const unsigned int byte = (shape[p >> 5] >> (p & 24)) & 0xff;
            if (open + kSteps.lowest[byte] > 0) {
                open += kSteps.total[byte];
                p += 8;
                continue;
            }
        }
        open += repair_packed::bit(shape, p) ? 1 : -1;
        ++p;
        if (open == 0) return p;
    }
}
