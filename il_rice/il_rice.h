/* Golomb-Rice coded inverted lists (libil_rice).
 *
 * Besides the sixteen il functions of il/interface.h the library exports the
 * operations below, all with C linkage.  Results are allocated with Malloc
 * and released by the caller with Free.
 */
#ifndef IL_RICE_IL_RICE_H
#define IL_RICE_IL_RICE_H

#include "il/interface.h"
#include "il/source_lists.h" /* parseAllPostingList */

#ifdef __cplusplus
extern "C" {
#endif

/* Bytes that lenList, occs and b_golomb would take as bit-packed arrays. */
unsigned long sizetobits(void* index);

/* The Rice parameter of `count` (>= 1) numbers: floor(log2(floor(mean)))
 * for a mean of at least 2, else 0. */
unsigned int computeGolombRiceParameter_forList(unsigned int* values, unsigned int count);
/* floor(log2(c)) for c = (universe - length) / (length + 1) >= 2, else 0. */
unsigned int getWWW2009GolombRiceParameter_forList(unsigned int universe, unsigned int length);

/* Two-list intersection: decodes both lists and merges them in place into
 * the first one's block.  merge2 is the same function under another name. */
int merge_2_uncompressFst(void* index, unsigned int id1, unsigned int id2, unsigned int* n,
                          unsigned int** result);
int merge2(void* index, unsigned int id1, unsigned int id2, unsigned int* n, unsigned int** result);
/* N-list intersection from the shortest list upwards; stops once empty.
 * A count of 1 gives that list, a count of 0 an empty result. */
int merge_N_uncompressFst(void* index, unsigned int* ids, unsigned int count, unsigned int* n,
                          unsigned int** result);
int mergeN(void* index, unsigned int* ids, unsigned int count, unsigned int* n,
           unsigned int** result);

/* Intersects two ascending arrays in place in `a`.  Returns `a`, or NULL
 * (after releasing `a`) when there is no common value. */
unsigned int* intersect_aux(unsigned int* a, unsigned int lenA, unsigned int* b, unsigned int lenB,
                            unsigned int* n);
/* Comparator of (list id, length) work pairs: 1 when p is longer than q,
 * else 0. */
int lpair_compare(void const* p, void const* q);

/* Diagnostics of the Rice code on runs of consecutive integers; they print
 * on stdout.  print_bits prints bits start .. start+len-1 of a bit array. */
int print_bits(unsigned int* buffer, unsigned int start, unsigned int len, char const* label);
void check_GOLOMB_works2(unsigned int first, unsigned int end, unsigned int b);
void check_GOLOMB_works_show(unsigned int first, unsigned int end);
void show_Optimal_GOLOMB_works(unsigned int first, unsigned int end);

#ifdef __cplusplus
}
#endif

#endif
