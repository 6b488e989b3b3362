/* The self-check that ends every build: each list is decoded twice, with
 * extractList_il and with extractListNoMalloc_il, and compared with the
 * source lists it was built from. */
#ifndef IL_DECODE_CHECK_H
#define IL_DECODE_CHECK_H

#ifdef __cplusplus
extern "C" {
#endif

/* `lists` holds the internal values (id + 1) of `nlists` lists of the given
 * lengths.  A list that decodes to other ids, or to another number of ids,
 * prints its failure line on stderr and ends the process with status 1. */
void il_check_decoded_lists(void* index, unsigned int nlists, const unsigned int* lengths,
                            unsigned int* const* lists);

#ifdef __cplusplus
}
#endif

#endif
