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

// The ids the codes hold, at most lenList[id]: what a result block for the
// list needs.  Only a damaged LZMA form holds fewer than lenList[id], and
// sizing by it keeps such a form from asking for memory it has no ids for.
unsigned int ids_in(const t_il* il, unsigned int id, const ListCodes& codes);

#endif
