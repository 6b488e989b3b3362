/* LZMA adapter: compresses a list's byte codes and keeps them in a small
 * serialised form that can be stored among the lists and read back.
 *
 * Serialised form (what writeBuffLzmaStruct writes and readBuffLzmaStruct
 * reads):
 *   bytes 0..3  length of the original bytes, unsigned 32-bit little-endian
 *   byte  4     the LZMA1 properties byte (lc, lp, pb) of a raw LZMA1 stream
 *               that follows; or 0xFF when a complete .xz or .lzma file
 *               made by an external encoder follows
 *   bytes 5..   the compressed stream
 *
 * Compression runs in process with liblzma unless an encoder program is
 * named: compressDataExt then runs that program with the bytes on its
 * standard input and takes the .xz or .lzma file it writes on its standard
 * output (for example "/usr/bin/xz"); the result is kept only when it
 * decodes back to the input.
 *
 * Buffers handed to the caller come from Malloc and are released with Free.
 */
#ifndef SUPPORT_LZMA_LZMA_ADAPTER_H
#define SUPPORT_LZMA_LZMA_ADAPTER_H

#ifdef __cplusplus
extern "C" {
#endif

/* Working structure: one loaded serialised form and a reusable decoder. */
typedef struct t_lzma t_lzma;

void initLzmaStruct(t_lzma** slot);
void freeLzmaStruct(t_lzma* handle);

/* Compresses `length` bytes; encoderPath NULL or empty means in process.
 * Returns 0 on success; the result waits for loadDataExt. */
int compressDataExt(const unsigned char* bytes, unsigned int length, const char* encoderPath);
/* Hands over the last result of compressDataExt, already in serialised
 * form, as a new buffer (NULL and 0 when there is none). */
void loadDataExt(unsigned char** data, unsigned int* length);
/* Loads a result of loadDataExt into the structure; 0 on success. */
int createLzmaExt(const unsigned char* data, unsigned int length, t_lzma* handle);

unsigned int sizeBytesLzmaStruct(const t_lzma* handle);
/* Writes the serialised form at buffer + offset; returns the bytes written. */
unsigned int writeBuffLzmaStruct(unsigned char* buffer, unsigned int offset, const t_lzma* handle);
/* Loads a serialised form; returns 0, or 1 when the bytes cannot be one
 * (too short, unknown format byte). */
int readBuffLzmaStruct(const unsigned char* bytes, unsigned int length, t_lzma* handle);
/* The length of the original bytes that the loaded form announces. */
unsigned int decodedLengthLzmaStruct(const t_lzma* handle);
/* Decodes the loaded form into a new buffer of *length bytes.  Returns 0;
 * on a damaged stream returns 1 with *data NULL and *length 0. */
int decodeLzma(t_lzma* handle, unsigned char** data, unsigned int* length);

#ifdef __cplusplus
}
#endif

#endif
