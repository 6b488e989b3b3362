// A permutation of 0 .. n-1 answering pi(i) and its inverse without storing
// the inverse: along every cycle longer than t, marks at most t steps apart
// are set in a bit sequence, and each keeps a shortcut to the previous mark
// of its cycle.  An inverse walks forward from j to the next mark, jumps back
// to the previous one and walks forward to the predecessor of j: at most
// t + 1 reads of pi.
#ifndef SUCCINCT_PERMUTATION_COMPONENT_PERM_H
#define SUCCINCT_PERMUTATION_COMPONENT_PERM_H

#include <cstdio>

class static_bitsequence;
class static_bitsequence_builder;

struct permutation_record {
    unsigned int* elements;  // pi; borrowed from createPerm's caller, owned after loadPerm
    bool ownsElements;
    unsigned int n;
    unsigned int t;
    unsigned int shortcutCount;
    unsigned int* shortcuts;     // by rank of the marked position: the element t steps back
    static_bitsequence* marked;  // positions that carry a shortcut
};
typedef permutation_record* sperm;

// elements[0 .. n-1] must hold a permutation of 0 .. n-1 and stay alive, and
// unchanged, for the handle's whole life: it is not copied.  The builder is
// only used during the call.  t = 0 is taken as 1.
sperm createPerm(unsigned int* elements, unsigned int n, unsigned int t, static_bitsequence_builder* builder);
// elements[i].
unsigned int getelemPerm(sperm permutation, unsigned int i);
// The i with elements[i] = j.
unsigned int inversePerm(sperm permutation, unsigned int j);
// Writes n, t, the shortcut count, the elements, the shortcuts (unsigned
// 32-bit, host order) and the bit sequence.  0 on success, 1 on a failed write.
int savePerm(sperm permutation, FILE* stream);
// Null, with a message on stderr, when the stream does not hold a complete
// and consistent permutation; the loaded handle owns its elements.
sperm loadPerm(FILE* stream);
// Bytes the representation occupies, elements included.
unsigned int sizeofPerm(sperm permutation);
void destroyPerm(sperm permutation);

#endif
