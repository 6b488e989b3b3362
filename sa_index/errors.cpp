// error_index: the message of every code the index returns.
#include <cstring>

#include "sa_index/SAu.h"

namespace {

// Codes 21 and 22, 25 and 26, and 27 and 28 share one message each, and any code not listed,
// negative ones included, gets "Unknown error".
const char* message_of(int code) {
    switch (code) {
        case 0: return "No error";
        case 1: return "Out of memory";
        case 2: return "The text must end with a \\0";
        case 5: return "You can't free the text if you don't copy it";
        case 20: return "Cannot create files";
        case 21: case 22: return "Error writing the index";
        case 23: return "Cannot open index; break";
        case 24: return "Cannot open text; break";
        case 25: case 26: return "Error reading the index";
        case 27: case 28: return "Error reading the text";
        case 99: return "Not implemented";
        default: return "Unknown error";
    }
}

}  // namespace

extern "C" char* error_index(int code) {
    static char buffer[100];
    // At most 99 bytes are copied and the last byte is set to zero on its own, so a longer message
    // would come out cut short but still terminated.
    std::strncpy(buffer, message_of(code), sizeof buffer - 1);
    buffer[sizeof buffer - 1] = '\0';
    return buffer;
}
