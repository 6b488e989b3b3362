// Build step after the LZMA pass: each list keeps its LZMA form when that
// is strictly smaller than its byte codes; the stored forms are laid out
// back to back in a new bcs.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "il_vbyte_lzma/build_steps.h"
#include "il_vbyte_lzma/index_record.h"

namespace {

[[noreturn]] void stop(const char* message, unsigned long term) {
    std::printf(message, term);
    std::fflush(stdout);
    std::exit(1);
}

}  // namespace

void lay_out_stored_lists(t_il* il, tvbytelzma* records) {
    const unsigned int n = il->nlists;
    const unsigned int* oldPos = il->bcpos;
    const unsigned char* oldBcs = il->bcs;
    // A list's stored form is never longer than its byte codes.
    auto* bcs = static_cast<unsigned char*>(Malloc(il->bcsSize));
    auto* bcpos = static_cast<unsigned int*>(Malloc(4 * (n + 1)));
    const unsigned int words = lzma_words(n);
    auto* usesLzma = static_cast<unsigned int*>(Malloc(4 * words));
    std::memset(usesLzma, 0, 4ul * words);

    unsigned int offset = 0;
    for (unsigned int i = 0; i < n; ++i) {
        tvbytelzma& r = records[i];
        const unsigned int lenbcs = oldPos[i + 1] - oldPos[i];
        if (r.lenbcs != lenbcs) stop("\n ilen does not coincide for term %lu", i);
        bcpos[i] = offset;
        const unsigned char* stored = oldBcs + oldPos[i];
        unsigned int length = lenbcs;
        if (lenbcs > il->minbcssize) {
            const bool lzma = r.lenout < lenbcs;
            std::printf(
                "\n [id= %6d/%6d] lenbcs = %8d, lenbcs+lzma = %8d ==> usesLzma = %d (f/t?) (bcpos=%d)",
                        i, n, lenbcs, r.lenout, lzma ? 1 : 0, offset);
            if (lzma) {
                stored = r.out;
                length = r.lenout;
                usesLzma[i / 32] |= 1u << (i % 32);
            } else if (r.lenout != lenbcs) {
                stop("\n LENBCS != LENLZMA y deberían ser iguales\n", i);
            }
        }
        if (length) std::memcpy(bcs + offset, stored, length);
        offset += length;
        Free(r.out);
        r.out = nullptr;
    }
    bcpos[n] = offset;

    Free(il->bcs);
    Free(il->bcpos);
    Free(il->usesLzma);
    il->bcs = bcs;
    il->bcpos = bcpos;
    il->usesLzma = usesLzma;
    il->bcsSize = offset;
}
