// The frame every build program runs in: --help, a one-line usage on a
// wrong number of arguments (status 2), and one "program: message" line with
// status 1 for any failure, after a cleanup that removes what the failed run
// would otherwise leave behind.
#ifndef TOOLS_REPAIR_TOOL_MAIN_H
#define TOOLS_REPAIR_TOOL_MAIN_H

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace repair {

// A failure the program reports and ends on.
struct ToolError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// printf-style construction of a ToolError message.
std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

struct ToolInfo {
    const char* name;   // program name used in messages
    const char* usage;  // arguments part of the usage line
    const char* help;   // text printed after the usage line by --help
    std::size_t minArgs;
    std::size_t maxArgs;
};

// Runs body(args) (args without the program name).  `cleanup` runs when the
// body throws; it may be empty.  Returns the process exit status.
int runTool(const ToolInfo& tool, int argc, char** argv,
            const std::function<void(const std::vector<std::string>&)>& body,
            const std::function<void()>& cleanup = {});

// Decimal argument parsing; `what` names the argument in the message.
uint64_t parseUnsigned64(const std::string& text, const char* what);
uint32_t parseUnsigned32(const std::string& text, const char* what);
double parseDouble(const std::string& text, const char* what);

}  // namespace repair

#endif
