/* Memory and bit-array helpers shared by the inverted-list libraries.
 *
 * A bit array is an array of 32-bit words in which bit p is bit (p mod 32),
 * counted from the least significant bit, of word p / 32.  A multi-bit field
 * keeps its least significant bit at `pos` and its higher bits at the
 * following positions, possibly continuing into the next word.
 */
#ifndef SUPPORT_MEMORY_BITS_H
#define SUPPORT_MEMORY_BITS_H

/* The byte-code library is a 32-bit build: its sizes and word counts are
 * unsigned 32-bit where the other libraries use unsigned long. */
#ifdef IL_32BIT_BUILD
typedef unsigned int il_ulong;
#else
typedef unsigned long il_ulong;
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Never returns without memory: on exhaustion it reports on stderr and
 * ends the process with status 1.  Malloc(0) gives a block Free accepts. */
void* Malloc(il_ulong size);
/* Free(NULL) does nothing. */
void Free(void* block);

/* Number of binary digits of x: the smallest w with x < 2^w (bits(0) = 0). */
unsigned int bits(unsigned int x);

/* The width-bit field (width 0..31) starting at bit pos; width 0 gives 0. */
unsigned int bitread(unsigned int* array, unsigned int pos, unsigned int width);
/* Stores value mod 2^width in the field at pos; no other bit changes. */
void bitwrite(unsigned int* array, unsigned int pos, unsigned int width, unsigned int value);

#ifdef __cplusplus
}
#endif

#endif
