/* Re-Pair compressed inverted lists behind the il interface (libil_repair,
 * module ilistimp).
 *
 * build_il writes the source lists to a temporary file and runs four build
 * programs through the shell (their paths are build parameters); they leave
 * the index files under the "filename" parameter, which build_il then
 * loads.  load_il loads such files directly; save_il has nothing to do.
 *
 * List ids are 0-based here (1-based inside RepairPost).  Result arrays come
 * from malloc and are released by the caller with free.  Codes beyond the
 * shared table's classic ones:
 *   32  a list id at or above the number of lists (lenlist, extractList_il,
 *       intersect_2_il, intersect_N_il);
 *   33  intersect_N_il with more than IL_REPAIR_MAX_INTERSECT_LISTS ids;
 *   31  intersect_N_il with no id at all ("Empty Source list").
 * Fatal conditions of build_il (a missing program path, a temporary file
 * that cannot be written, a build program that cannot be run or that fails)
 * print their message and end the process with status 1, as do index files
 * that are missing, short or inconsistent.
 */
#ifndef IL_REPAIR_ILISTIMP_H
#define IL_REPAIR_ILISTIMP_H

#include "il/interface.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Size of the module-wide ids buffer of intersect_N_il. */
#define IL_REPAIR_MAX_INTERSECT_LISTS 10000

/* The library's tokenizer: `text` split at the characters of `delimiters`
 * into *ntokens NUL-terminated tokens.  Tokens and array come from malloc;
 * release them with free_parameters_il. */
void parse_parameters_il(const char* text, const char* delimiters, int* ntokens, char*** tokens);
void free_parameters_il(int ntokens, char** tokens);

#ifdef __cplusplus
}
#endif

#endif
