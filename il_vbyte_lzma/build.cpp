// build_il: reads the source lists, writes their byte codes, runs the LZMA
// pass, lays out the stored forms and checks that every list decodes back.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "il/decode_check.h"
#include "il/parameters.h"
#include "il/source_lists.h"
#include "il_vbyte_lzma/build_steps.h"
#include "il_vbyte_lzma/byte_code.h"
#include "il_vbyte_lzma/index_record.h"

// Builds the index from a source buffer: reads the parameter text, parses the posting lists,
// writes each list's gap byte codes into bcs with offsets in bcpos, runs the forked LZMA pass that
// picks and lays out each list's stored form, then checks that every list decodes back before
// freeing the parsed lists. The byte codes must exist before the pass, because workers compress
// from bcs and bcpos. OCCLISTCHILD holds the parsed lists only while the workers run.
unsigned int** OCCLISTCHILD = nullptr;

namespace {

// Each enumerator is its key's index in kKeys, and take_parameter switches on that index, so the
// two must stay in the same order.
enum Key { FILENAME, MINBCSSIZE, ENCODER };
const char* const kKeys[] = {"filename", "minbcssize", "path2lzmaencoder"};

struct Parameters {
    char filename[IL_TEXT_VALUE_SIZE];
    t_il* il;
};

void take_parameter(int key, const char* value, void* context) {
    auto* p = static_cast<Parameters*>(context);
    switch (key) {
        case FILENAME: il_copy_text_value(p->filename, value); break;
        case MINBCSSIZE:
            // strtol gives 0 when there are no digits; lists are offered to LZMA only when their
            // byte codes are longer than minbcssize, so 0 offers every non-empty list.
            p->il->minbcssize = static_cast<unsigned int>(std::strtol(value, nullptr, 10));
            break;
        case ENCODER: il_copy_text_value(p->il->path2lzmaencoder, value); break;
    }
}

void read_parameters(const char* text, Parameters* p) {
    if (!text) return;
    int ntokens;
    char** tokens;
    parse_parameters(text, IL_PARAMETER_DELIMITERS, &ntokens, &tokens);
    il_scan_pairs(ntokens, tokens, kKeys, 3, take_parameter, p);
    free_parameters(ntokens, tokens);
}

// Gap numbers of a list of internal values: the first value - 1, then each
// difference - 1.
template <class Visit>
void for_each_gap(const unsigned int* values, unsigned int len, Visit visit) {
    // Starting at 0 makes the first gap values[0] - 1, so values 3, 5, 9 give gaps 2, 1, 3; values
    // must be strictly increasing and at least 1.
    unsigned int previous = 0;
    for (unsigned int k = 0; k < len; ++k) {
        visit(values[k] - previous - 1);
        previous = values[k];
    }
}

void write_byte_codes(t_il* il, unsigned int** lists) {
    unsigned int total = 0, postings = 0;
    // The first pass sums length_of per gap to fill bcpos, whose extra entry ends the last list,
    // and to size bcs exactly; the second pass writes the codes. A gap of 300 takes two bytes.
    il->bcpos = static_cast<unsigned int*>(Malloc(4 * (il->nlists + 1)));
    for (unsigned int i = 0; i < il->nlists; ++i) {
        il->bcpos[i] = total;
        postings += il->lenList[i];
        for_each_gap(lists[i], il->lenList[i],
                     [&](unsigned int t) { total += byte_code::length_of(t); });
    }
    il->bcpos[il->nlists] = total;
    il->bcsSize = total;
    std::fprintf(stderr, "\n Number of gaps to store is = %d", postings);
    std::fprintf(stderr, "\n Size of bcs Vector should be  %d bytes", total);

    il->bcs = static_cast<unsigned char*>(Malloc(total));
    unsigned char* p = il->bcs;
    for (unsigned int i = 0; i < il->nlists; ++i)
        for_each_gap(lists[i], il->lenList[i], [&](unsigned int t) { p = byte_code::put(p, t); });
    std::fprintf(stderr, "\n Gaps were encoded with bc ==> %d bytes",
                 static_cast<unsigned int>(p - il->bcs));
}

void run_lzma_pass(t_il* il) {
    tvbytelzma* records = generateData(il, il->nlists);
    if (compressedParallelFather(il, records, il->nlists, il->minbcssize) == 0)
        std::printf("\n compression in parallel worked fine!\n");
    else
        std::printf("\n compression in parallel failed!\n");
    // Gives the handle the LZMA structure through which ListCodes later reads stored LZMA forms.
    initLzmaStruct(&il->lzma);
    lay_out_stored_lists(il, records);
    Free(records);
}

}  // namespace

extern "C" {

int parseAllPostingList(unsigned int* numLists, unsigned int** lengths, unsigned int*** lists,
                        unsigned int* maxPost, unsigned int* source, il_ulong words) {
    return il_parse_all_posting_list(0, numLists, lengths, lists, maxPost, source, words);
}

int build_il(unsigned int* source, il_ulong words, char* params, void** index) {
    std::printf("\n CALL TO BUILD_IL !!\n");
    t_il* il = new_index();
    *index = il;
    il->minbcssize = 10;
    Parameters parameters;
    std::strcpy(parameters.filename, "unnamed");
    parameters.il = il;
    read_parameters(params, &parameters);
    std::printf("\n parameters of method: filename = %s, path2lzmaencoder=%s, minbcssize = %d\n",
                parameters.filename, il->path2lzmaencoder, il->minbcssize);

    std::fprintf(stderr, "\n paso 1 ");
    std::fflush(stderr);
    unsigned int** lists;
    const int code =
        parseAllPostingList(&il->nlists, &il->lenList, &lists, &il->maxPost, source, words);
    // The source buffer is released whether or not parsing succeeded, so the caller must not use
    // it afterwards.
    Free(source);
    if (code != 0) {
        // Nothing was built: no handle is handed out.
        il->nlists = 0;
        free_il(il);
        *index = nullptr;
        return code;
    }

    std::fprintf(stderr, "\n paso 2 ");
    std::fflush(stderr);
    std::printf("numOflists = %u, maxPost = %u, \n", il->nlists, il->maxPost);
    // Eight bytes per list plus four per posting: lists of 3 and 5 postings give 16 + 32 = 48
    // bytes.
    unsigned int sizeUncompressed = 8 * il->nlists;
    for (unsigned int i = 0; i < il->nlists; ++i) sizeUncompressed += 4 * il->lenList[i];
    il->sizeUncompressed = sizeUncompressed;
    std::fprintf(stderr, "stimated mem-usage of uncompressed posting-lists = %u bytes\n",
                 sizeUncompressed);

    write_byte_codes(il, lists);
    // Set only for the pass, so each forked worker can free its inherited copy of the lists.
    OCCLISTCHILD = lists;
    run_lzma_pass(il);
    OCCLISTCHILD = nullptr;
    // Needs the parsed lists still alive, so they are freed only after it.
    il_check_decoded_lists(il, il->nlists, il->lenList, lists);

    for (unsigned int i = 0; i < il->nlists; ++i) Free(lists[i]);
    Free(lists);
    std::fprintf(stderr, "\n The index has already been built!!\n");
    return 0;
}

}  // extern "C"
