/* Suffix-array text index: a text and its suffix array of 64-bit entries
 * (9 bytes per text byte), searched by binary search.
 *
 * Every function but error_index returns 0 or an error code that error_index
 * turns into a message.  On failure nothing is printed and no partial result
 * is handed out.  Arrays and buffers handed out (occ, snippet, snippets,
 * lengths) come from malloc and belong to the caller, who releases them with
 * free.  Lengths, positions and counts are unsigned 64-bit.
 */
#ifndef SA_INDEX_SAU_H
#define SA_INDEX_SAU_H

#ifdef __cplusplus
extern "C" {
#endif

/* The record behind an index handle. */
typedef struct {
    unsigned long* sa;     /* sa[j]: text position of the j-th smallest suffix */
    unsigned char* text;   /* the n indexed bytes */
    unsigned long n;
    unsigned char ownText; /* 1: free_index releases text */
} sa_index_t;

/* Options: tokens split at ' ', '=' and ';'; "copy_text" makes the index keep
 * its own copy of the text; "free_text" (only with "copy_text", else code 5)
 * hands the caller's text, which must come from malloc, over to build_index:
 * it is released whatever the outcome.  Without "copy_text" the caller's text
 * must outlive the index.  NULL options means neither. */
int build_index(unsigned char* text, unsigned long n, const char* options, void** index);
/* Writes name + ".sa": n, then sa, 8 little-endian bytes each. */
int save_index(void* index, const char* name);
/* Reads name + ".sa" and the text from the file `name` itself. */
int load_index(const char* name, void** index);
int free_index(void* index);

/* All three give 9 n + 32 bytes. */
int index_size(void* index, unsigned long* size);
int index_size_count(void* index, unsigned long* size);
int index_size_locate(void* index, unsigned long* size);
int get_length(void* index, unsigned long* length);

/* Occurrences of the m-byte pattern; also prints the "Count:" line. */
int count(void* index, const unsigned char* pattern, unsigned long m, unsigned long* numocc);
/* Their text positions in suffix-array order; occ is NULL when there are none. */
int locate(void* index, const unsigned char* pattern, unsigned long m, unsigned long** occ,
           unsigned long* numocc);
/* text[from .. to], `to` clipped to the text; NULL and 0 when empty. */
int extract(void* index, unsigned long from, unsigned long to, unsigned char** snippet,
            unsigned long* length);
/* numc bytes of context on each side of every occurrence, cut at the text's
 * edges.  Snippet j starts at j * (m + 2 numc) in `snippets` and uses
 * lengths[j] bytes; nothing is terminated.  Both are NULL without occurrences. */
int display(void* index, const unsigned char* pattern, unsigned long m, unsigned long numc,
            unsigned long* numocc, unsigned char** snippets, unsigned long** lengths);

/* The message of a code, in a static buffer rewritten by every call. */
char* error_index(int code);

#ifdef __cplusplus
}
#endif

#endif
