// The il functions of the Re-Pair library other than the build pipeline and
// the search dispatch: loading, sizes, lengths and extraction.
#include <cstdio>
#include <cstdlib>

#include "il/parameters.h"
#include "il_repair/ilistimp.h"
#include "il_repair/repair_handle.h"

RepairHandle* repair_new_handle() {
    auto* handle = static_cast<RepairHandle*>(std::malloc(sizeof(RepairHandle)));
    handle->slots = il_search_slots{nullptr, nullptr, nullptr};
    handle->post = nullptr;
    return handle;
}

namespace {

RepairPost* post_of(void* index) { return static_cast<RepairHandle*>(index)->post; }

}  // namespace

extern "C" {

void parse_parameters_il(const char* text, const char* delimiters, int* ntokens, char*** tokens) {
    // The shared tokenizer allocates with the il layer's Malloc, which is
    // the C allocator, so its blocks are released with free.
    parse_parameters(text, delimiters, ntokens, tokens);
}

void free_parameters_il(int ntokens, char** tokens) {
    for (int i = 0; i < ntokens; ++i) std::free(tokens[i]);
    std::free(tokens);
}

int save_il(void*, char*) { return 0; }

int load_il(char* filebase, void** index) {
    RepairHandle* handle = repair_new_handle();
    handle->post = new RepairPost(filebase);
    *index = handle;
    return 0;
}

int free_il(void* index) {
    auto* handle = static_cast<RepairHandle*>(index);
    delete handle->post;
    std::free(handle);
    return 0;
}

int buildBell_il(void*, char const*) { return 0; }

int size_il(void* index, il_ulong* bytes) {
    *bytes = post_of(index)->size();
    return 0;
}

int size_il_uncompressed(void* index, il_ulong* bytes) {
    *bytes = post_of(index)->uncompressedSize();
    std::printf("\n ################ UNCOMPRESSED = %lu\n", static_cast<unsigned long>(*bytes));
    std::fflush(stdout);
    return 0;
}

int maxSizePosting_il(void* index, unsigned int* maxlen) {
    *maxlen = post_of(index)->longestList();
    return 0;
}

int lenlist(void* index, unsigned int id, unsigned int* len) {
    RepairPost* post = post_of(index);
    if (id >= post->numberOfLists()) return IL_ERR_LIST_ID_RANGE;
    *len = post->lengthOf(id + 1);
    return 0;
}

int extractList_il(void* index, unsigned int id, unsigned int** list, unsigned int* len) {
    RepairPost* post = post_of(index);
    if (id >= post->numberOfLists()) return IL_ERR_LIST_ID_RANGE;
    *list = post->adj_il(static_cast<int>(id + 1), len);
    return 0;
}

int extractListNoMalloc_il(void*, unsigned int, unsigned int*, unsigned int*) { return 99; }

char* showParameters_il(void) {
    // Formatted from the defaults, in two steps, into module-wide buffers.
    static char first[IL_TEXT_VALUE_SIZE];
    static char text[2 * IL_TEXT_VALUE_SIZE];
    std::snprintf(first, sizeof first, "\"lenBitmapDiv=%u; maxMemRepair= %u (bytes)", 1u, 500000000u);
    std::snprintf(text, sizeof text, "%s; replacesPerIter = %u; repairBreak=%2.3f %%\"", first, 1000u,
                  59.0);
    return text;
}

}  // extern "C"
