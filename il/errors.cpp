// error_il: the message of every code of the shared error table.
#include <cstring>

#include "il/interface.h"

namespace {

// Codes that share a cause share a message: 21 and 22 for writing, 23 to 26 for reading the index,
// 27 and 28 for the text. Every code not listed gives "Unknown error".
const char* message_of(int code) {
    switch (code) {
        case 0: return "No error";
        case 1: return "Out of memory";
        case 2: return "The text must end with a \\0";
        case 5: return "You can't free the text if you don't copy it";
        case 20: return "Cannot create files";
        case 21: case 22: return "Error writing the index";
        case 23: case 24: case 25: case 26: return "Error reading the index";
        case 27: case 28: return "Error reading the text";
        case 30: return "Error reading source posting lists";
        case 31: return "Empty Source list or incomplete !!";
        // These are the codes 32 and 33 that interface.h adds to the classic table.
        case IL_ERR_LIST_ID_RANGE: return "List id out of range";
        case IL_ERR_TOO_MANY_LISTS: return "Too many lists for one intersection";
        case 40: return "default function for Intersect_2-op not initialized";
        case 41: return "default function for Intersect_N-op not initialized";
        case 42: return "default function for fsearch-op not initialized";
        case 99: return "Not implemented";
        default: return "Unknown error";
    }
}

}  // namespace

extern "C" char* error_il(int code) {
    // One static buffer, rewritten by every call.
    static char buffer[100];
    // At most 99 characters are copied and the last byte is then set to the terminator, so the
    // result always ends inside the buffer. A caller must copy it before the next call, since that
    // call overwrites it.
    std::strncpy(buffer, message_of(code), sizeof buffer - 1);
    buffer[sizeof buffer - 1] = '\0';
    return buffer;
}
