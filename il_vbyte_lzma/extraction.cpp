// Getting a list's byte codes and decoding whole lists.
#include "il_vbyte_lzma/byte_code.h"
#include "il_vbyte_lzma/index_record.h"
#include "il_vbyte_lzma/list_codes.h"

ListCodes::ListCodes(t_il* il, unsigned int id) {
    const unsigned char* stored = il->bcs + il->bcpos[id];
    const unsigned int length = il->bcpos[id + 1] - il->bcpos[id];
    begin_ = stored;
    end_ = stored + length;
    if (!uses_lzma(il, id)) return;
    // A form that cannot be read or decoded yields no codes, not garbage.
    unsigned int decodedLength = length;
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

unsigned int decode_list(t_il* il, unsigned int id, unsigned int* out) {
    ListCodes codes(il, id);
    return byte_code::decode(codes.begin(), codes.end(), il->lenList[id], out);
}

extern "C" {

int extractList_il(void* index, unsigned int id, unsigned int** list, unsigned int* len) {
    t_il* il = as_index(index);
    if (!id_in_range(il, id)) return IL_ERR_LIST_ID_RANGE;
    *list = static_cast<unsigned int*>(Malloc(sizeof(unsigned int) * il->lenList[id]));
    *len = decode_list(il, id, *list);
    return 0;
}

int extractListNoMalloc_il(void* index, unsigned int id, unsigned int* list, unsigned int* len) {
    if (!id_in_range(as_index(index), id)) return IL_ERR_LIST_ID_RANGE;
    *len = decode_list(as_index(index), id, list);
    return 0;
}

}  // extern "C"
