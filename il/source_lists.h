/* The source-lists reader shared by the Rice and byte-code libraries.
 *
 * Source array (32-bit words): numLists, the declared largest document id,
 * then for every list its length followed by its ids in increasing order.
 * Every id d is read as the internal value d + 1.
 */
#ifndef IL_SOURCE_LISTS_H
#define IL_SOURCE_LISTS_H

#include "support/memory_bits.h" /* il_ulong */

#ifdef __cplusplus
extern "C" {
#endif

typedef struct il_source_lists {
    unsigned int numLists;
    unsigned int* lengths;  /* numLists lengths, from Malloc */
    unsigned int** lists;   /* numLists arrays of internal values, from Malloc */
    unsigned int maxPost;   /* max(declared maxPost + 1, largest internal value) */
} il_source_lists;

/* Reads `words` words of `source`.  Returns 0 and fills *out; 1 when there
 * are fewer than two words; 30 when a list is not strictly increasing or
 * holds the id 2^32 - 1 (an error line naming the list goes to stderr); 31
 * when the lengths do not add up to `words` (then, when report_incomplete is
 * set, an error line goes to stderr).  The whole array is checked before
 * anything is allocated.  On an error *out is left untouched and nothing
 * stays allocated. */
int il_read_source_lists(const unsigned int* source, unsigned long words,
                         int report_incomplete, il_source_lists* out);

/* Releases the lists and their tables. */
void il_free_source_lists(il_source_lists* lists);

/* The reader under the name each library exports.  Every library defines
 * it as a call of il_parse_all_posting_list with its own report flag: the
 * Rice library reports an incomplete array on stderr, the byte-code library
 * does not. */
int parseAllPostingList(unsigned int* numLists, unsigned int** lengths, unsigned int*** lists,
                        unsigned int* maxPost, unsigned int* source, il_ulong words);
int il_parse_all_posting_list(int report_incomplete, unsigned int* numLists,
                              unsigned int** lengths, unsigned int*** lists,
                              unsigned int* maxPost, unsigned int* source, il_ulong words);

#ifdef __cplusplus
}
#endif

#endif
