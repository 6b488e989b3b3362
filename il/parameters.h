/* Parameter and search-option strings: a tokenizer and the key/value scan.
 *
 * Tokens are maximal runs of non-delimiter characters.  The scan walks the
 * tokens: a token equal to a known key that has a following token takes it
 * as its value and both are consumed; any other token is skipped alone.
 */
#ifndef IL_PARAMETERS_H
#define IL_PARAMETERS_H

#ifdef __cplusplus
extern "C" {
#endif

/* The delimiters every caller passes: blank, '=' and ';'. */
#define IL_PARAMETER_DELIMITERS " =;"
/* Text values are kept in buffers of this size (at most 255 characters). */
#define IL_TEXT_VALUE_SIZE 256

/* Splits `text` (not NULL) into *ntokens tokens, each a NUL-terminated block
 * from Malloc, in an array from Malloc (an empty block when there are none). */
void parse_parameters(const char* text, const char* delimiters, int* ntokens, char*** tokens);
/* Releases every token and then the array, with Free. */
void free_parameters(int ntokens, char** tokens);

/* Called once per key/value pair, in order; key_index indexes `keys`. */
typedef void (*il_pair_visitor)(int key_index, const char* value, void* context);
/* Scans the tokens with the `nkeys` keys (exact, case-sensitive). */
void il_scan_pairs(int ntokens, char** tokens, const char* const* keys, int nkeys,
                   il_pair_visitor visit, void* context);

/* Copies a text value into a buffer of IL_TEXT_VALUE_SIZE characters,
 * truncating what does not fit. */
void il_copy_text_value(char* buffer, const char* value);

#ifdef __cplusplus
}
#endif

#endif
