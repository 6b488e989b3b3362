/* The il interface: the sixteen functions every inverted-list library
 * exports.  A driver links exactly one library and works through an opaque
 * handle: build_il or load_il, setDefaultSearchOptions_il, queries, save_il,
 * free_il.  Every function but the last two returns 0 or an error code that
 * error_il turns into a message.
 *
 * The byte-code library is a 32-bit build: compiled with IL_32BIT_BUILD its
 * il_ulong parameters (words, bytes) are unsigned int instead of unsigned long.
 */
#ifndef IL_INTERFACE_H
#define IL_INTERFACE_H

#include "support/memory_bits.h" /* il_ulong, Malloc, Free */

#ifdef __cplusplus
extern "C" {
#endif

int build_il(unsigned int* source, il_ulong words, char* params, void** index);
int save_il(void* index, char* filebase);
int load_il(char* filebase, void** index);
int free_il(void* index);

int size_il(void* index, il_ulong* bytes);
int size_il_uncompressed(void* index, il_ulong* bytes);
int maxSizePosting_il(void* index, unsigned int* maxlen);
int lenlist(void* index, unsigned int id, unsigned int* len);

int extractList_il(void* index, unsigned int id, unsigned int** list, unsigned int* len);
int extractListNoMalloc_il(void* index, unsigned int id, unsigned int* list, unsigned int* len);

int setDefaultSearchOptions_il(void* index, char* options);
int intersect_2_il(void* index, unsigned int id1, unsigned int id2, unsigned int* n,
                   unsigned int** result);
int intersect_N_il(void* index, unsigned int* ids, unsigned int count, unsigned int* n,
                   unsigned int** result);

int buildBell_il(void* index, char const* filename);
char* showParameters_il(void);
char* error_il(int code);

/* Codes of the shared error table beyond the classic ones, the same in every
 * il library: a list id at or above the number of lists, and an N-list
 * intersection over more lists than the library can take at once. */
enum { IL_ERR_LIST_ID_RANGE = 32, IL_ERR_TOO_MANY_LISTS = 33 };

#ifdef __cplusplus
}
#endif

#endif
