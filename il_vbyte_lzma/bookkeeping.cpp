// Sizes, lengths and the other small queries over an index.
#include <cstdio>
#include <cstring>
#include <vector>

#include "il/bell_plot.h"
#include "il_vbyte_lzma/index_record.h"

namespace {

// size_il counts the record itself at this fixed size.
constexpr unsigned int kRecordBytes = 324;

// bcpos has nlists + 1 entries (the loop bound is inclusive); the last entry ends the final list's
// byte codes.
unsigned int largest_offset(const t_il* il) {
    unsigned int largest = 0;
    for (unsigned int i = 0; i <= il->nlists; ++i)
        if (il->bcpos[i] > largest) largest = il->bcpos[i];
    return largest;
}

}  // namespace

// The record is zero-filled, so its pointers start null and its counts start at 0.
t_il* new_index() {
    auto* il = static_cast<t_il*>(Malloc(sizeof(t_il)));
    std::memset(il, 0, sizeof(t_il));
    return il;
}

unsigned int max_list_length(const t_il* il) {
    unsigned int largest = 0;
    for (unsigned int i = 0; i < il->nlists; ++i)
        if (il->lenList[i] > largest) largest = il->lenList[i];
    return largest;
}

extern "C" {

int shouldUseLZMA(t_il* index, unsigned int id) { return uses_lzma(index, id) ? 1 : 0; }

// lenList (nlists entries) and bcpos (nlists + 1 entries) are each packed at the width of their
// largest value, and 2 words cover the rounding. Example: n = 3 with widths 5 and 8 gives 15 / 32
// = 0 plus 32 / 32 = 1 plus 2, so 3 words or 12 bytes.
unsigned int sizetobits(t_il* index) {
    const unsigned int n = index->nlists;
    return 4 * (n * bits(max_list_length(index)) / 32 +
                (n + 1) * bits(largest_offset(index)) / 32 + 2);
}

// One record per list below `count`; each reads bcpos[i + 1], so count can be at most nlists. src
// points into bcs, and out starts empty with length 0.
tvbytelzma* generateData(t_il* index, unsigned int count) {
    auto* records = static_cast<tvbytelzma*>(Malloc(sizeof(tvbytelzma) * count));
    for (unsigned int i = 0; i < count; ++i) {
        records[i].src = index->bcs + index->bcpos[i];
        records[i].lenbcs = index->bcpos[i + 1] - index->bcpos[i];
        records[i].out = nullptr;
        records[i].lenout = 0;
    }
    return records;
}

// Gives 0 when the file cannot be opened or ftell fails.
unsigned int fileSizeLzma(const char* path) {
    FILE* f = std::fopen(path, "rb");
    if (!f) return 0;
    std::fseek(f, 0, SEEK_END);
    const long size = std::ftell(f);
    std::fclose(f);
    return size < 0 ? 0 : static_cast<unsigned int>(size);
}

// Adds the fixed record size, the packed arrays, the byte codes and 4 bytes per word that
// lzma_words counts for nlists lists.
int size_il(void* index, il_ulong* bytes) {
    t_il* il = as_index(index);
    const unsigned int packed = sizetobits(il);
    *bytes = kRecordBytes + packed + il->bcsSize + 4 * lzma_words(il->nlists);
    std::fprintf(stderr, "\n\t size of: lenlist+occs = %d bytes; byteCodes = %d bytes;", packed,
                 il->bcsSize);
    return 0;
}

int size_il_uncompressed(void* index, il_ulong* bytes) {
    *bytes = as_index(index)->sizeUncompressed;
    return 0;
}

int maxSizePosting_il(void* index, unsigned int* maxlen) {
    *maxlen = max_list_length(as_index(index));
    return 0;
}

int lenlist(void* index, unsigned int id, unsigned int* len) {
    if (!id_in_range(as_index(index), id)) return IL_ERR_LIST_ID_RANGE;
    *len = as_index(index)->lenList[id];
    return 0;
}

// The text lives in one static buffer, so every call returns the same storage.
char* showParameters_il(void) {
    static char text[200];
    std::snprintf(text, sizeof text, "lzmaEncoderPath=%s; minbcssize=%d", "path2lzmaEncoder", 10);
    return text;
}

// The size of a list is its stored bytes: its byte codes, or its LZMA form
// when it is kept that way (the size the index really spends on it).
int buildBell_il(void* index, char const* filename) {
    // lists[len] counts the lists of each length, and bytes[len] sums their spans between
    // consecutive bcpos offsets.
    t_il* il = as_index(index);
    const unsigned int maxLen = max_list_length(il);
    std::vector<unsigned long> lists(maxLen + 1ul), bytes(maxLen + 1ul);
    for (unsigned int i = 0; i < il->nlists; ++i) {
        lists[il->lenList[i]] += 1;
        bytes[il->lenList[i]] += il->bcpos[i + 1] - il->bcpos[i];
    }
    std::vector<il_bell_point> points;
    // Only lengths that some list has become points, and length 0 is skipped. Example: two lists
    // of length 3 spanning 10 and 14 bytes give the point (3, 12).
    for (unsigned int len = 1; len <= maxLen; ++len)
        if (lists[len] != 0) points.push_back({len, double(bytes[len]) / double(lists[len])});
    return il_write_bell_plot(filename, 4, points.data(), static_cast<unsigned>(points.size()));
}

}  // extern "C"
