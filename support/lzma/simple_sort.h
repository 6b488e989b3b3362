/* Ordering (length, list id) records by ascending length. */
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

#ifdef __cplusplus
}
#endif

#endif
