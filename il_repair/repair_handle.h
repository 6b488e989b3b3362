// The record behind an il_repair handle.  Private to the library.
#ifndef IL_REPAIR_REPAIR_HANDLE_H
#define IL_REPAIR_REPAIR_HANDLE_H

#include "il/search_slots.h"
#include "il_repair/RepairPost.h"

struct RepairHandle {
    // The two-list and N-list slots; each installed function forwards to a
    // RepairPost operation after shifting the ids to their 1-based form.
    il_search_slots slots;
    RepairPost* post;
};

// A handle with empty slots and no index.
RepairHandle* repair_new_handle();

// Installs the RepairPost operations named by `options`.
int repair_install_search(RepairHandle* handle, const char* options);

#endif
