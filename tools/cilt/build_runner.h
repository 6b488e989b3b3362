// Building and saving an index in a child process, so that a library that
// ends the process on a fatal condition (as they all do, even with status 0)
// ends only the child, and cilt can say so.
#ifndef TOOLS_CILT_BUILD_RUNNER_H
#define TOOLS_CILT_BUILD_RUNNER_H

#include <string>

#include "tools/cilt/il_library.h"
#include "tools/cilt/source_lists_file.h"

namespace cilt {

// The parameter string cilt hands to build_il: the base name, for Re-Pair the
// paths of the four build programs beside cilt, then the user's own pairs
// (a later pair wins).  A Failure when a value cannot be expressed (too long
// or holding a delimiter) or a build program is missing.
std::string build_parameters(Method method, const std::string& base, const std::string& user_params);

// Builds `source` with the library, saves it under `base`, and returns the
// seconds it took.  A Failure when the build did not complete.
double build_and_save(IlLibrary& library, const SourceLists& source, const std::string& base,
                      const std::string& params, const std::string& label);

// The four build programs of the Re-Pair method, looked up beside cilt.
struct RepairPrograms {
    static const char* const names[4];
    static std::string missing();  // names of absent programs, blank-separated; empty when all exist
};

}  // namespace cilt

#endif
