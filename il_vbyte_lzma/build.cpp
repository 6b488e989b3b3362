// build_il: reads the source lists, writes their byte codes, runs the LZMA
// pass, lays out the stored forms and checks that every list decodes back.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "il/parameters.h"
#include "il/source_lists.h"
#include "il_vbyte_lzma/build_steps.h"
#include "il_vbyte_lzma/byte_code.h"
#include "il_vbyte_lzma/index_record.h"

unsigned int** OCCLISTCHILD = nullptr;

namespace {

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
    unsigned int previous = 0;
    for (unsigned int k = 0; k < len; ++k) {
        visit(values[k] - previous - 1);
        previous = values[k];
    }
}

void write_byte_codes(t_il* il, unsigned int** lists) {
    unsigned int total = 0, postings = 0;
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

// Every list must give back exactly its source ids.  The count is checked
// too: a list that decodes short would otherwise pass unnoticed.
template <class Extract>
void check_lists(t_il* il, unsigned int** lists, Extract extract) {
    for (unsigned int i = 0; i < il->nlists; ++i) {
        unsigned int n;
        const unsigned int* ids = extract(i, &n);
        unsigned int k = 0;
        while (k < n && k < il->lenList[i] && ids[k] == lists[i][k] - 1) ++k;
        if (k < n || n != il->lenList[i]) {
            const bool valueDiffers = k < n && k < il->lenList[i];
            std::fprintf(stderr, "\n decoding of lists failed for id = %d: DIFFERENT!!: (%d,%d)", i,
                         valueDiffers ? ids[k] : n, valueDiffers ? lists[i][k] : il->lenList[i]);
            std::fflush(stderr);
            std::exit(1);
        }
    }
}

void check_decoding(t_il* il, unsigned int** lists) {
    std::fprintf(stderr, "\n ! CHECKING that the decoded lists are identical to the original ones. ");
    unsigned int* extracted = nullptr;
    check_lists(il, lists, [&](unsigned int id, unsigned int* n) {
        Free(extracted);
        extractList_il(il, id, &extracted, n);
        return extracted;
    });
    Free(extracted);
    std::fprintf(stderr,
                 "\n ! Decoding the list of occurrences worked fine (the same as previous values) ");

    std::fprintf(stderr, 
                 "\n ! CHECKING that the decoded lists are identical to the original ones (extract_no_malloc). ");
    // Sized by the longest list, which maxPost bounds as well.
    auto* buffer = static_cast<unsigned int*>(Malloc(4 * max_list_length(il)));
    check_lists(il, lists, [&](unsigned int id, unsigned int* n) {
        extractListNoMalloc_il(il, id, buffer, n);
        return buffer;
    });
    Free(buffer);
    std::fprintf(stderr,
                 "\n ! Decoding the list of occurrences worked fine (the same as previous values) ");
}

void run_lzma_pass(t_il* il) {
    tvbytelzma* records = generateData(il, il->nlists);
    if (compressedParallelFather(il, records, il->nlists, il->minbcssize) == 0)
        std::printf("\n compression in parallel worked fine!\n");
    else
        std::printf("\n compression in parallel failed!\n");
    initLzmaStruct(&il->lzma);
    lay_out_stored_lists(il, records);
    Free(records);
}

}  // namespace

extern "C" {

int parseAllPostingList(unsigned int* numLists, unsigned int** lengths, unsigned int*** lists,
                        unsigned int* maxPost, unsigned int* source, il_ulong words) {
    il_source_lists read;
    const int code = il_read_source_lists(source, words, 0, &read);
    if (code != 0) return code;
    *numLists = read.numLists;
    *lengths = read.lengths;
    *lists = read.lists;
    *maxPost = read.maxPost;
    return 0;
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
    unsigned int sizeUncompressed = 8 * il->nlists;
    for (unsigned int i = 0; i < il->nlists; ++i) sizeUncompressed += 4 * il->lenList[i];
    il->sizeUncompressed = sizeUncompressed;
    std::fprintf(stderr, "stimated mem-usage of uncompressed posting-lists = %u bytes\n",
                 sizeUncompressed);

    write_byte_codes(il, lists);
    OCCLISTCHILD = lists;
    run_lzma_pass(il);
    OCCLISTCHILD = nullptr;
    check_decoding(il, lists);

    for (unsigned int i = 0; i < il->nlists; ++i) Free(lists[i]);
    Free(lists);
    std::fprintf(stderr, "\n The index has already been built!!\n");
    return 0;
}

}  // extern "C"
