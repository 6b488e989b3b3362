// Permutation answering rev_pi through cycle shortcuts every t steps.
//
// Stream: the type tag 2 (unsigned 32-bit, host order), then the
// representation as savePerm writes it.
#ifndef SUCCINCT_STATIC_PERMUTATION_MRRR_H
#define SUCCINCT_STATIC_PERMUTATION_MRRR_H

#include "succinct/static_bitsequence_builder.h"
#include "succinct/static_permutation.h"
#include "succinct/permutation_component/perm.h"

class static_permutation_mrrr : public static_permutation {
public:
    static constexpr unsigned int TYPE_TAG = 2;

    // elements[0 .. n-1] is a permutation of 0 .. n-1 that the caller keeps
    // alive and unchanged while this object lives (it is not copied).  The
    // builder is only borrowed: it may be deleted as soon as this returns.
    // Larger t means less space and slower rev_pi.
    static_permutation_mrrr(unsigned int* elements, unsigned int n, unsigned int t,
                            static_bitsequence_builder* builder);
    ~static_permutation_mrrr() override;
    static_permutation_mrrr(const static_permutation_mrrr&) = delete;
    static_permutation_mrrr& operator=(const static_permutation_mrrr&) = delete;

    unsigned int pi(unsigned int i) override;
    unsigned int rev_pi(unsigned int j) override;
    // sizeofPerm + 8.
    unsigned int size() override;
    // 1 when the tag cannot be written, otherwise what savePerm returns.
    int save(FILE* stream) override;
    // Null when the tag is missing or not 2 (nothing more is read then), or
    // when the representation is incomplete or inconsistent.
    static static_permutation_mrrr* load(FILE* stream);

protected:
    static_permutation_mrrr() = default;
    sperm permutation = nullptr;
};

#endif
