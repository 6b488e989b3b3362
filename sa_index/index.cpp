// Building, measuring and releasing an index.
#include <cstring>

#include "il/parameters.h"
#include "sa_index/SAu.h"
#include "sa_index/blocks.h"
#include "support/suffix_sort/ds_ssort.h"

using sa_index_detail::allocate;
using sa_index_detail::Block;

// 8 bytes of suffix-array entry plus 1 text byte per position give the 9 n of index_size, and the
// record's three 8-byte fields plus a byte padded out give its 32.
static_assert(sizeof(unsigned long) == 8, "the index is a 64-bit build");
static_assert(sizeof(sa_index_t) == 32, "index_size counts a 32-byte record");

namespace {

struct BuildOptions {
    bool copy_text = false;
    bool free_text = false;
};

// Whole-token keywords; every other token is ignored.
BuildOptions read_options(const char* options) {
    BuildOptions result;
    if (options == nullptr) return result;
    int ntokens = 0;
    char** tokens = nullptr;
    // Tokens must match a keyword exactly; the token array is released with free_parameters before
    // returning.
    parse_parameters(options, IL_PARAMETER_DELIMITERS, &ntokens, &tokens);
    for (int i = 0; i < ntokens; ++i) {
        if (std::strcmp(tokens[i], "copy_text") == 0) result.copy_text = true;
        if (std::strcmp(tokens[i], "free_text") == 0) result.free_text = true;
    }
    free_parameters(ntokens, tokens);
    return result;
}

// The suffix array of text in a new block, or NULL when memory runs out.
unsigned long* sort_suffixes(const unsigned char* text, unsigned long n) {
    // The sorter's work copy gets this many bytes beyond the text; a negative value adds none.
    const int overshoot = init_ds_ssort(500, 2000);
    Block<unsigned long> sa(allocate<unsigned long>(n));
    if (!sa) return nullptr;
    const unsigned long extra = static_cast<unsigned long>(overshoot > 0 ? overshoot : 0);
    // Keeps n + extra from wrapping around.
    if (n > static_cast<unsigned long>(-1) - extra) return nullptr;
    Block<unsigned char> work(allocate<unsigned char>(n + extra));
    if (!work) return nullptr;
    if (n > 0) std::memcpy(work.get(), text, n);
    // The text itself never reaches ds_ssort, only the padded copy; a nonzero result drops both
    // blocks and shows up as code 1.
    if (ds_ssort(work.get(), sa.get(), n) != 0) return nullptr;
    return sa.release();
}

}  // namespace

extern "C" {

int build_index(unsigned char* text, unsigned long n, const char* options, void** index) {
    const BuildOptions options_read = read_options(options);
    // This returns before handed_over takes the text, so with code 5 the caller still owns it.
    if (options_read.free_text && !options_read.copy_text) return 5;
    // With "free_text" the caller has handed the text over: it is released
    // on every way out from here, failures included.
    Block<unsigned char> handed_over(options_read.free_text ? text : nullptr);

    // If this or the copy fails, handed_over still releases a text given up with "free_text".
    Block<sa_index_t> record(allocate<sa_index_t>(1));
    if (!record) return 1;
    Block<unsigned char> own_text;
    if (options_read.copy_text) {
        own_text.reset(allocate<unsigned char>(n));
        if (!own_text) return 1;
        if (n > 0) std::memcpy(own_text.get(), text, n);
    }
    // Released before sorting: the copy is all the index needs.
    handed_over.reset();

    // The sort reads the index's own copy when there is one, otherwise the caller's text.
    const unsigned char* indexed = own_text ? own_text.get() : text;
    unsigned long* sa = sort_suffixes(indexed, n);
    if (sa == nullptr) return 1;

    record->sa = sa;
    record->n = n;
    record->ownText = own_text ? 1 : 0;
    // ownText tells free_index whether text is the index's to release.
    record->text = own_text ? own_text.release() : text;
    *index = record.release();
    return 0;
}

int free_index(void* index) {
    auto* record = static_cast<sa_index_t*>(index);
    // A null handle is accepted and reports success.
    if (record == nullptr) return 0;
    std::free(record->sa);
    if (record->ownText) std::free(record->text);
    std::free(record);
    return 0;
}

// For example, n = 1000 gives 9032 bytes.
int index_size(void* index, unsigned long* size) {
    *size = 9 * static_cast<sa_index_t*>(index)->n + sizeof(sa_index_t);
    return 0;
}

int index_size_count(void* index, unsigned long* size) { return index_size(index, size); }

int index_size_locate(void* index, unsigned long* size) { return index_size(index, size); }

int get_length(void* index, unsigned long* length) {
    *length = static_cast<sa_index_t*>(index)->n;
    return 0;
}

}  // extern "C"
