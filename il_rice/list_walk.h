// Walks a list of internal values (strictly increasing, all >= 1) as the
// coder sees it: gaps from a previous value of 0, with every maximal run of
// gaps equal to 1 reported once where it ends.  Private to the library.
#ifndef IL_RICE_LIST_WALK_H
#define IL_RICE_LIST_WALK_H

#include <cstdint>

// Calls on_run(r) for a run of r gaps of 1 and on_gap(g) for a gap g >= 2,
// in list order.
template <class OnRun, class OnGap>
void walk_list(const uint32_t* values, uint32_t length, OnRun on_run, OnGap on_gap) {
    uint32_t prev = 0;
    uint32_t run = 0;
    for (uint32_t k = 0; k < length; ++k) {
        const uint32_t gap = values[k] - prev;
        prev = values[k];
        if (gap == 1) {
            ++run;
            continue;
        }
        if (run) on_run(run);
        run = 0;
        on_gap(gap);
    }
    if (run) on_run(run);
}

#endif
