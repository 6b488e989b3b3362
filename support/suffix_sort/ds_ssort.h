/* Suffix sorting for the suffix-array index, on libdivsufsort's 64-bit build.
 *
 * Suffixes compare byte by byte as unsigned values; a suffix that is a proper
 * prefix of another sorts first.
 */
#ifndef SUPPORT_SUFFIX_SORT_DS_SSORT_H
#define SUPPORT_SUFFIX_SORT_DS_SSORT_H

#ifdef __cplusplus
extern "C" {
#endif

/* Called once per build.  Returns the overshoot: how many bytes the work
 * buffer handed to ds_ssort must hold after the text.  The two tuning values
 * are accepted for callers written against other suffix sorters and are not
 * needed here. */
int init_ds_ssort(int anchor_distance, int blind_sort_ratio);

/* Fills sa[0 .. n-1] with the start positions of the suffixes of the n bytes
 * in `work`, in increasing suffix order.  `work` holds the text followed by
 * the overshoot and may be changed.  Returns 0, or -1 when the sorter could
 * not get its scratch memory (sa is then undefined). */
int ds_ssort(unsigned char* work, unsigned long* sa, unsigned long n);

#ifdef __cplusplus
}
#endif

#endif
