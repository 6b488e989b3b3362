/*
 * Builds the one-line "FILE: what" messages and throws them as a Failure.
 */
#include "tools/cilt/failure.h"

#include <cerrno>
#include <cstring>

namespace cilt {

void fail_file(const std::string& file, const std::string& what) { throw Failure(file + ": " + what); }

void fail_file_errno(const std::string& file, const std::string& what) {
    // Saved first, because building the message strings can change errno.
    const int error = errno;
    throw Failure(file + ": " + what + ": " + std::strerror(error));
}

}  // namespace cilt
