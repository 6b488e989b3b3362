/* Byte-coded inverted lists with LZMA (libil_vbyte_lzma).
 *
 * Every list is stored as the byte codes of its gaps (7 bits per byte,
 * least significant group first, high bit set on every byte but the last);
 * a list whose byte codes are longer than minbcssize is offered to LZMA and
 * kept in that form when it is strictly smaller.  The LZMA pass runs in two
 * forked worker processes (even and odd list ids) that hand their results
 * back through files "vbyte.lzma.<pid>" in the working directory.
 *
 * Build parameters: "filename" (only printed), "minbcssize" (default 10) and
 * "path2lzmaencoder": empty (the default) compresses in process with
 * liblzma; otherwise the named program is run for every list offered, with
 * the byte codes on its standard input, and must write an .xz or .lzma
 * stream on its standard output (for example /usr/bin/xz); a result that
 * does not decode back to the byte codes counts as a failed compression.
 * A worker whose output file is missing or incomplete leaves its lists in
 * byte codes, with a warning on stderr.
 *
 * A 32-bit build: counts, offsets and stored integers are unsigned 32-bit.
 * Besides the il interface (il/interface.h) the library exports the
 * records and operations below, all with C linkage.
 */
#ifndef IL_VBYTE_LZMA_IL_VBYTE_LZMA_H
#define IL_VBYTE_LZMA_IL_VBYTE_LZMA_H

#include "il/interface.h"
#include "il/search_slots.h"
#include "support/lzma/lzma_adapter.h"
#include "support/lzma/simple_sort.h" /* tsort, simplesortAsc */

#ifdef __cplusplus
extern "C" {
#endif

/* The index handle. */
typedef struct t_il {
    unsigned int nlists;
    unsigned int maxPost;          /* build time only */
    unsigned int sizeUncompressed; /* 8 * nlists + 4 * postings */
    unsigned int* lenList;         /* [nlists] */
    unsigned int* bcpos;           /* [nlists + 1]: list i is bcs[bcpos[i] .. bcpos[i+1]) */
    unsigned char* bcs;            /* every list's stored bytes, in id order */
    unsigned int bcsSize;
    il_fsearch_fn fsearch;
    il_intersect2_fn defaultIntersect2;
    il_intersectN_fn defaultIntersectN;
    char path2lzmaencoder[256];    /* build time only */
    unsigned int* usesLzma;        /* bit i set: list i is stored in LZMA form */
    t_lzma* lzma;
    unsigned int minbcssize;       /* build time only */
    /* Sequential search over one list during svs2. */
    unsigned int fsPos;            /* byte offset, counted from bcpos of the list */
    unsigned int fsValue;          /* last decoded internal value (id + 1) */
    unsigned int fsCount;          /* values decoded */
    /* Byte codes of an LZMA-stored list being walked by fsearchSeqMem:
     * decoded once per svs2 call, fsPos - bcpos[fsCodesId] indexes them. */
    unsigned char* fsCodes;
    unsigned int fsCodesLength;
    unsigned int fsCodesId;
    /* The list fsearchUnc last looked into, decoded once and kept until
     * another list is asked for or free_il; uncList NULL when none. */
    unsigned int* uncList;
    unsigned int uncListLength;
    unsigned int uncListId;
} t_il;

/* Work record of one list during the build's LZMA pass. */
typedef struct tvbytelzma {
    unsigned char* src;   /* the list's byte codes */
    unsigned int lenbcs;
    unsigned char* out;   /* the worker's result: LZMA form or a copy of src */
    unsigned int lenout;
} tvbytelzma;

/* The decoded source lists during build_il, released by the workers. */
extern unsigned int** OCCLISTCHILD;

/* 1 when list id is stored in LZMA form, else 0. */
int shouldUseLZMA(t_il* index, unsigned int id);
/* Bytes that lenList and bcpos would take as bit-packed arrays. */
unsigned int sizetobits(t_il* index);
/* New work records for lists 0 .. count-1 (release with Free). */
tvbytelzma* generateData(t_il* index, unsigned int count);
/* Size of a file in bytes; 0 when it cannot be opened. */
unsigned int fileSizeLzma(const char* path);

/* The LZMA pass: forks worker 0 (even ids) and worker 1 (odd ids), waits
 * for both and fills every record's out and lenout. */
int compressedParallelFather(t_il* index, tvbytelzma* records, unsigned int count,
                             unsigned int minbcssize);
/* One worker's job inside its own process (threshold: index->minbcssize). */
int compressedParallelChild(t_il* index, tvbytelzma* records, unsigned int count,
                            unsigned int minbcssize, unsigned int id);

/* Intersections installed by setDefaultSearchOptions_il; each leaves the
 * ascending common ids in *result (from Malloc) and their number in *n. */
int merge2(void* index, unsigned int id1, unsigned int id2, unsigned int* n,
           unsigned int** result);
int merge2ByteCodesLZMA(void* index, unsigned int id1, unsigned int id2, unsigned int* n,
                        unsigned int** result);
int svs2(void* index, unsigned int id1, unsigned int id2, unsigned int* n,
         unsigned int** result);
int mergeN(void* index, unsigned int* ids, unsigned int k, unsigned int* n,
           unsigned int** result);
/* Not implemented: *n = 0, returns 99. */
int svsn(void* index, unsigned int* ids, unsigned int k, unsigned int* n,
         unsigned int** result);

/* Merge of two byte-code streams of len1 and len2 numbers. */
int merge2uncBCS(unsigned int id1, unsigned int len1, const unsigned char* codes1,
                 unsigned int id2, unsigned int len2, const unsigned char* codes2,
                 unsigned int* n, unsigned int** result);
/* Keeps, in place, the ids of `list` that the stream of codeCount numbers
 * also holds; `id` names the stream's list and is not used. */
int merge2_UINT_BCS(unsigned int* list, unsigned int listCount, unsigned int id,
                    unsigned int codeCount, const unsigned char* codes, unsigned int* n);

/* Membership of document x in list id: 1 or 0.  fsearchSeqMem goes on from
 * where the previous call stopped (reset by svs2), so successive calls ask
 * for increasing ids of one list; fsearchUnc looks x up in the whole list,
 * decoded once and kept in the handle for the following calls. */
int fsearchSeqMem(void* index, unsigned int id, unsigned int x);
int fsearchUnc(void* index, unsigned int id, unsigned int x);

#ifdef __cplusplus
}
#endif

#endif
