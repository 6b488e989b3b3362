/* Ordering (length, list id) records by ascending length: tsort for the
 * byte-code library, tsort_Rep for the Re-Pair postings. */
#ifndef SUPPORT_LZMA_SIMPLE_SORT_H
#define SUPPORT_LZMA_SIMPLE_SORT_H

#ifdef __cplusplus
extern "C" {
#endif

/* key: a list's length; value: the list id. */
typedef struct tsort {
    unsigned int key;
    unsigned int value;
} tsort;

/* Reorders records[0 .. count-1] in place by ascending key; records with
 * equal keys keep their relative order. */
void simplesortAsc(tsort* records, unsigned int count);

/* The same record as the Re-Pair postings name it: the list's length, then
 * its id. */
typedef struct tsort_Rep {
    unsigned int key;
    unsigned int value;
} tsort_Rep;

/* Reorders records[0 .. count-1] in place by ascending key, stably. */
void simplesortAsc_Rep(tsort_Rep* records, unsigned int count);

#ifdef __cplusplus
}
#endif

#endif
