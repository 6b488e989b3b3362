// BitRankW32Int or BitMapW32Int (chosen by the build) loaded from any bytes
// as a stream; a loaded vector then answers rank, select, next, prev and
// membership over all its positions (or a stride of them when long).
#include <cstdint>
#include <cstdio>

#include "succinct/bitmapw32int.h"
#include "succinct/bitrankw32int.h"

namespace {

unsigned int stride(unsigned int n) { return n / 4096 + 1; }

void exercise(BitRankW32Int& v) {
    const unsigned int n = v.length;
    const unsigned int ones = n ? v.rank(n - 1) : 0;
    for (unsigned int i = 0; i < n; i += stride(n)) {
        v.IsBitSet(i);
        const unsigned int r = v.rank(i);
        v.next(i);
        if (r > 0) v.prev(i);  // defined only with a set bit at or before i
    }
    for (unsigned int x = 1; x <= ones + 1 && x != 0; x += stride(ones)) v.select(x);
    v.SpaceRequirementInBits();
}

void exercise(BitMapW32Int& v) {
    for (unsigned int i = 0; i < v.length; i += stride(v.length)) v.IsBitSet(i);
    v.SpaceRequirementInBits();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FILE* stream = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (!stream) return 0;  // an empty input cannot be opened
    int error = 0;
    VECTOR_CLASS vector(stream, &error);
    if (error == 0) exercise(vector);
    std::fclose(stream);
    return 0;
}
