// Steps of build_il that work on the LZMA pass's work records.
#ifndef IL_VBYTE_LZMA_BUILD_STEPS_H
#define IL_VBYTE_LZMA_BUILD_STEPS_H

#include "il_vbyte_lzma/il_vbyte_lzma.h"

// Reads a worker's output file into the records of its lists (worker w:
// lists w, w + 2, ...).  Lists the file does not cover, because it is
// missing, short or damaged, get a copy of their byte codes, so they stay
// in byte codes; a warning on stderr names the file.
void collect_worker_output(const char* path, tvbytelzma* records, unsigned int count,
                           unsigned int worker);

// Chooses each list's stored form from the records and lays out the final
// bcs, bcpos and usesLzma (releasing the records' outputs).  A record that
// disagrees with the byte codes ends the process.
void lay_out_stored_lists(t_il* il, tvbytelzma* records);

#endif
