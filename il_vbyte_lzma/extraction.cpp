// Getting a list's byte codes and decoding whole lists.
#include "il_vbyte_lzma/byte_code.h"
#include "il_vbyte_lzma/index_record.h"
#include "il_vbyte_lzma/list_codes.h"

// Starts as a view into bcs; only an LZMA-stored list is decoded into decoded_, which this object
// owns and frees unless release took it.
ListCodes::ListCodes(t_il* il, unsigned int id) {
    const unsigned char* stored = il->bcs + il->bcpos[id];
    const unsigned int length = il->bcpos[id + 1] - il->bcpos[id];
    begin_ = stored;
    end_ = stored + length;
    if (!uses_lzma(il, id)) return;
    // A form that cannot be read or decoded yields no codes, not garbage.
    unsigned int decodedLength = length;
    // On a read or decode failure, begin and end become equal, so callers decode no ids.
    if (readBuffLzmaStruct(stored, length, il->lzma) != 0 ||
        decodeLzma(il->lzma, &decoded_, &decodedLength) != 0) {
        decoded_ = nullptr;
        decodedLength = 0;
    }
    begin_ = decoded_;
    end_ = decoded_ + decodedLength;
}

ListCodes::~ListCodes() { Free(decoded_); }

unsigned char* ListCodes::release() {
    unsigned char* buffer = decoded_;
    decoded_ = nullptr;
    return buffer;
}

unsigned int ids_in(const t_il* il, unsigned int id, const ListCodes& codes) {
    // Every number ends with the one byte of it below 128.
    unsigned int numbers = 0;
    // Counts the bytes below 128, each of which ends one number: the bytes 0x85 0x02 0x07 hold two
    // numbers.
    for (const unsigned char* p = codes.begin(); p < codes.end(); ++p) numbers += *p < 128;
    return numbers < il->lenList[id] ? numbers : il->lenList[id];
}

extern "C" {

int extractList_il(void* index, unsigned int id, unsigned int** list, unsigned int* len) {
    t_il* il = as_index(index);
    if (!id_in_range(il, id)) return IL_ERR_LIST_ID_RANGE;
    const ListCodes codes(il, id);
    // The same value limits decode, so it never writes past the block.
    const unsigned int room = ids_in(il, id, codes);
    *list = static_cast<unsigned int*>(Malloc(sizeof(unsigned int) * room));
    *len = byte_code::decode(codes.begin(), codes.end(), room, *list);
    return 0;
}

int extractListNoMalloc_il(void* index, unsigned int id, unsigned int* list, unsigned int* len) {
    t_il* il = as_index(index);
    if (!id_in_range(il, id)) return IL_ERR_LIST_ID_RANGE;
    const ListCodes codes(il, id);
    *len = byte_code::decode(codes.begin(), codes.end(), il->lenList[id], list);
    return 0;
}

}  // extern "C"
