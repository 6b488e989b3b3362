/*
 * Wraps a sperm handle behind the static_permutation interface, forwarding construction, both
 * queries, size and destruction to the perm.h routines, and owns the handle until its destructor.
 * save puts TYPE_TAG ahead of savePerm's bytes, and load checks that tag before calling loadPerm,
 * so what save writes can be loaded back.
 */
#include "succinct/static_permutation_mrrr.h"

static_permutation_mrrr::static_permutation_mrrr(unsigned int* elements, unsigned int n, unsigned int t,
                                                 static_bitsequence_builder* builder)
    : permutation(createPerm(elements, n, t, builder)) {}

static_permutation_mrrr::~static_permutation_mrrr() { destroyPerm(permutation); }

unsigned int static_permutation_mrrr::pi(unsigned int i) { return getelemPerm(permutation, i); }

unsigned int static_permutation_mrrr::rev_pi(unsigned int j) { return inversePerm(permutation, j); }

unsigned int static_permutation_mrrr::size() { return sizeofPerm(permutation) + 8; }

int static_permutation_mrrr::save(FILE* stream) {
    unsigned int tag = TYPE_TAG;
    if (!stream || std::fwrite(&tag, sizeof tag, 1, stream) != 1) return 1;
    return savePerm(permutation, stream);
}

static_permutation_mrrr* static_permutation_mrrr::load(FILE* stream) {
    unsigned int tag = 0;
    if (!stream || std::fread(&tag, sizeof tag, 1, stream) != 1 || tag != TYPE_TAG) return nullptr;
    sperm loaded = loadPerm(stream);
    if (!loaded) return nullptr;
    // The protected default constructor starts with a null handle, which the loaded one replaces.
    static_permutation_mrrr* result = new static_permutation_mrrr();
    result->permutation = loaded;
    return result;
}
