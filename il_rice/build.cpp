// build_il: reads the source lists, chooses a Rice parameter per list, sizes
// the gcs, writes every list's codes and checks that they decode back.
#include <cstdio>
#include <cstdlib>

#include "il/decode_check.h"
#include "il/parameters.h"
#include "il/source_lists.h"
#include "il_rice/il_rice.h"
#include "il_rice/list_walk.h"
#include "il_rice/rice_code.h"
#include "il_rice/rice_index.h"

namespace {

// Copies the value of a filename pair from params into filename, which must hold
// IL_TEXT_VALUE_SIZE chars; with null params the caller's default stays.
void read_filename(const char* params, char* filename) {
    if (params == nullptr) return;
    int ntokens;
    char** tokens;
    parse_parameters(params, IL_PARAMETER_DELIMITERS, &ntokens, &tokens);
    const char* const keys[] = {"filename"};
    il_scan_pairs(
        ntokens, tokens, keys, 1,
        [](int, const char* value, void* buffer) {
            il_copy_text_value(static_cast<char*>(buffer), value);
        },
        filename);
    free_parameters(ntokens, tokens);
}

// The parameter rule averages the gaps not equal to 1 and, for every run of
// r gaps of 1, the two numbers 1 and r.
unsigned list_parameter(const uint32_t* values, uint32_t length) {
    // For gaps 4, 1, 1, 1, 6 this adds 4 and 6 as single gaps, and 1 and 3 for the run, so
    // rice_parameter_of gets sum 14 and count 4.
    uint64_t sum = 0, count = 0;
    walk_list(
        values, length,
        [&](uint32_t run) {
            sum += 1 + static_cast<uint64_t>(run);
            count += 2;
        },
        [&](uint32_t gap) {
            sum += gap;
            ++count;
        });
    return rice_parameter_of(sum, count);
}

// Totals over all lists of code bits and codes, kept in 64 bits so that an index too large to
// address can be detected.
struct Sizing {
    uint64_t bits = 0;
    uint64_t codes = 0;
};

// Sets occs and returns the size of all codes.
Sizing size_codes(RiceIndex* ix, uint32_t* const* lists) {
    Sizing total;
    for (uint32_t i = 0; i < ix->nlists; ++i) {
        // occs[i] is the bit where list i's codes begin. Every such prefix is at most the final
        // total, so the cast loses nothing whenever build_il accepts that total.
        ix->occs[i] = static_cast<uint32_t>(total.bits);
        const unsigned b = ix->b_golomb[i];
        walk_list(
            lists[i], ix->lenList[i],
            [&](uint32_t run) {
                // A run costs a 0 code followed by run - 1. This walk must match write_codes
                // exactly, or occs and gcsBits would not describe the codes written.
                total.bits += rice_code_length(0, b) + rice_code_length(run - 1, b);
                total.codes += 2;
            },
            [&](uint32_t gap) {
                total.bits += rice_code_length(gap - 1, b);
                ++total.codes;
            });
    }
    return total;
}

uint64_t write_codes(RiceIndex* ix, uint32_t* const* lists) {
    RiceWriter writer(ix->gcs);
    for (uint32_t i = 0; i < ix->nlists; ++i) {
        const unsigned b = ix->b_golomb[i];
        walk_list(
            lists[i], ix->lenList[i],
            [&](uint32_t run) {
                writer.put_code(0, b);
                writer.put_code(run - 1, b);
            },
            [&](uint32_t gap) { writer.put_code(gap - 1, b); });
    }
    // Returns the writer's final bit position, read after finish.
    writer.finish();
    return writer.position();
}

}  // namespace

extern "C" {

int parseAllPostingList(unsigned int* numLists, unsigned int** lengths, unsigned int*** lists,
                        unsigned int* maxPost, unsigned int* source, il_ulong words) {
    // Forwards to the shared parser with 1 as its first argument, the same value build_il passes
    // to il_read_source_lists.
    return il_parse_all_posting_list(1, numLists, lengths, lists, maxPost, source, words);
}

// *index is set at once and reset to null on each failure path, so the caller gets either a built
// index or null.
int build_il(unsigned int* source, il_ulong words, char* params, void** index) {
    std::printf("\n CALL TO BUILD_IL !!\n");
    RiceIndex* ix = rice_new_index();
    *index = ix;
    char filename[IL_TEXT_VALUE_SIZE] = "unnamed";
    read_filename(params, filename);
    std::printf("\n parameters of method:  none for building, filename = %s\n", filename);

    std::fprintf(stderr, "\n paso 1 ");
    std::fflush(stderr);
    il_source_lists source_lists;
    const int code = il_read_source_lists(source, words, 1, &source_lists);
    // source is freed whether or not it parsed, so the caller must not use it after build_il.
    Free(source);
    if (code != 0) {
        // Nothing of a rejected build is handed out.
        rice_free_index(ix);
        *index = nullptr;
        return code;
    }
    uint32_t* const* lists = source_lists.lists;

    std::fprintf(stderr, "\n paso 2 ");
    std::fflush(stderr);
    ix->nlists = source_lists.numLists;
    ix->maxPost = source_lists.maxPost;
    ix->lenList = source_lists.lengths;
    // Cleared so that il_free_source_lists leaves alone the lengths that lenList now holds.
    source_lists.lengths = nullptr;  // the handle owns them now
    std::printf("numOflists = %lu, maxPost = %lu \n", static_cast<unsigned long>(ix->nlists),
                static_cast<unsigned long>(ix->maxPost));
    uint64_t ids = 0;
    for (uint32_t i = 0; i < ix->nlists; ++i) ids += ix->lenList[i];
    // 12 bytes per list plus 4 per id: lists of 3 and 5 ids give 24 + 32 = 56 bytes.
    ix->sizeUncompressed = 12ull * ix->nlists + 4 * ids;
    std::fprintf(stderr, "stimated mem-usage of uncompressed posting-lists = %lu bytes\n",
                 static_cast<unsigned long>(ix->sizeUncompressed));

    ix->occs = static_cast<uint32_t*>(Malloc(sizeof(uint32_t) * ix->nlists));
    ix->b_golomb = static_cast<uint8_t*>(Malloc(ix->nlists));
    // Parameters are chosen before size_codes runs, because it needs b_golomb for every list.
    for (uint32_t i = 0; i < ix->nlists; ++i)
        ix->b_golomb[i] = static_cast<uint8_t>(list_parameter(lists[i], ix->lenList[i]));

    const Sizing sizing = size_codes(ix, lists);
    if (sizing.bits > UINT32_MAX) {
        // Bit positions are 32-bit: such lists cannot be addressed.
        std::fprintf(stderr, "\n The lists need %llu code bits, more than an index can hold\n",
                     static_cast<unsigned long long>(sizing.bits));
        il_free_source_lists(&source_lists);
        rice_free_index(ix);
        *index = nullptr;
        return 1;
    }
    ix->gcsBits = static_cast<uint32_t>(sizing.bits);
    // Rounds up to whole words: 70 bits take 3 words.
    ix->gcsSize = static_cast<uint32_t>((sizing.bits + 31) / 32);
    std::fprintf(stderr, "\n Number of gaps to store is = %d", static_cast<unsigned>(sizing.codes));
    std::fprintf(stderr, "\n Size of gcs Vector should be  %lu bits (%lu bytes)",
                 static_cast<unsigned long>(ix->gcsBits), 4ul * ix->gcsSize);
    ix->gcs = rice_allocate_gcs(ix->gcsSize);
    std::fprintf(stderr, "\n *** BCSSIZE = %d, GCSSIZE= %d **\n\n", ix->gcsBits, ix->gcsSize);
    std::fflush(stderr);
    std::fflush(stdout);

    // written is only reported; il_check_decoded_lists then checks the codes against the source
    // lists before those lists are freed.
    const uint64_t written = write_codes(ix, lists);
    std::fprintf(stderr, "\n Gaps were encoded with bc ==> %lu bits (%lu bytes)",
                 static_cast<unsigned long>(written),
                 static_cast<unsigned long>(4 * ((written + 31) / 32)));

    il_check_decoded_lists(ix, ix->nlists, ix->lenList, lists);

    il_free_source_lists(&source_lists);
    std::fprintf(stderr, "\n The index has already been built!!\n");
    return 0;
}

char* showParameters_il(void) {
    // The buffer is static, so the returned pointer stays valid after the call.
    static char text[200] = "no parameters needed";
    return text;
}

}  // extern "C"
