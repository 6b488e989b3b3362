// Reaching a list's byte codes, whatever form the list is stored in.
#ifndef IL_VBYTE_LZMA_LIST_CODES_H
#define IL_VBYTE_LZMA_LIST_CODES_H

#include "il_vbyte_lzma/il_vbyte_lzma.h"

// The byte codes of one list: a view into bcs, or a buffer decoded from the
// list's LZMA form and released with this object.
class ListCodes {
public:
    ListCodes(t_il* il, unsigned int id);
    ~ListCodes();
    ListCodes(const ListCodes&) = delete;
    ListCodes& operator=(const ListCodes&) = delete;

    const unsigned char* begin() const { return begin_; }
    const unsigned char* end() const { return end_; }
    unsigned int size() const { return static_cast<unsigned int>(end_ - begin_); }
    // Hands the decoded buffer over (NULL for a plain list).
    unsigned char* release();

private:
    const unsigned char* begin_;
    const unsigned char* end_;
    unsigned char* decoded_ = nullptr;
};

// Decodes at most lenList[id] ids of list id into out; returns how many.
unsigned int decode_list(t_il* il, unsigned int id, unsigned int* out);

#endif
