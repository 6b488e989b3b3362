/*
 * Holds the shared frame helpers: printf-style messages, the run wrapper that turns a thrown
 * failure into a message and exit status, and strict decimal parsers for arguments.
 */
#include "tools/repair/tool_main.h"

#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace repair {

std::string format(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    va_list again;
    // The measuring call consumes args, so the second call needs its own copy.
    va_copy(again, args);
    // With a null buffer vsnprintf only returns the length; an encoding error gives a negative
    // length and an empty message.
    const int size = std::vsnprintf(nullptr, 0, fmt, args);
    va_end(args);
    std::string text(size > 0 ? static_cast<std::size_t>(size) : 0, '\0');
    // The size + 1 lets vsnprintf write the whole text plus its terminator into the string's own
    // buffer.
    std::vsnprintf(text.data(), text.size() + 1, fmt, again);
    va_end(again);
    return text;
}

int runTool(const ToolInfo& tool, int argc, char** argv,
            const std::function<void(const std::vector<std::string>&)>& body,
            const std::function<void()>& cleanup) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // Only a lone --help or -h asks for help; beside other arguments it counts as an ordinary
    // argument.
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        std::printf("usage: %s %s\n%s", tool.name, tool.usage, tool.help);
        return 0;
    }
    if (args.size() < tool.minArgs || args.size() > tool.maxArgs) {
        std::fprintf(stderr, "usage: %s %s (try --help)\n", tool.name, tool.usage);
        return 2;
    }
    std::string failure;
    try {
        body(args);
        // A failed flush means output was lost, so the run fails with status 1.
        if (std::fflush(stdout) != 0) failure = "cannot write the standard output";
    } catch (const ToolError& e) {
        failure = e.what();
    } catch (const std::bad_alloc&) {
        failure = "out of memory";
    } catch (const std::length_error&) {
        failure = "out of memory";
    } catch (const std::exception& e) {
        failure = e.what();
    }
    if (failure.empty()) return 0;
    // Flushing first puts pending standard output ahead of the error line on a shared terminal.
    std::fflush(stdout);
    if (cleanup) cleanup();
    std::fprintf(stderr, "%s: %s\n", tool.name, failure.c_str());
    return 1;
}

uint64_t parseUnsigned64(const std::string& text, const char* what) {
    errno = 0;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text.c_str(), &end, 10);
    // strtoull skips blanks and accepts a sign, wrapping "-1" to a huge value; requiring a leading
    // digit rejects both. errno catches overflow, *end trailing text.
    if (text.empty() || text[0] < '0' || text[0] > '9' || *end != '\0' || errno != 0)
        throw ToolError(format("%s must be an unsigned decimal number, not \"%s\"", what,
                               text.c_str()));
    return value;
}

uint32_t parseUnsigned32(const std::string& text, const char* what) {
    const uint64_t value = parseUnsigned64(text, what);
    if (value > 0xFFFFFFFFull)
        throw ToolError(format("%s must fit 32 bits, not \"%s\"", what, text.c_str()));
    return static_cast<uint32_t>(value);
}

double parseDouble(const std::string& text, const char* what) {
    errno = 0;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // strtod accepts "inf" and "nan"; isfinite rejects them.
    if (text.empty() || *end != '\0' || errno != 0 || !std::isfinite(value))
        throw ToolError(format("%s must be a decimal number, not \"%s\"", what, text.c_str()));
    return value;
}

}  // namespace repair
