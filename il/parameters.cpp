/*
 * Splits parameter text into tokens with two passes of one tokenizer: the first pass counts tokens
 * to size the array, the second copies each token into its own Malloc block. il_scan_pairs then
 * walks the tokens as key/value pairs. Text values are stored truncated in fixed buffers.
 */
#include "il/parameters.h"

#include <cstring>

#include "support/memory_bits.h"

namespace {

bool is_delimiter(char c, const char* delimiters) {
    // '\0' is excluded because strchr finds the delimiters' own terminator, which would make the
    // end of the text look like a delimiter.
    return c != '\0' && std::strchr(delimiters, c) != nullptr;
}

// Calls emit(start, length) for every token of text.
template <class Emit>
int for_each_token(const char* text, const char* delimiters, Emit emit) {
    int count = 0;
    const char* p = text;
    while (*p) {
        while (*p && is_delimiter(*p, delimiters)) ++p;
        if (!*p) break;
        const char* start = p;
        while (*p && !is_delimiter(*p, delimiters)) ++p;
        // With " =;", "int2=merge intn=merge" gives four tokens, indexed 0 to 3: int2, merge,
        // intn, merge.
        emit(count++, start, static_cast<std::size_t>(p - start));
    }
    return count;
}

}  // namespace

extern "C" {

void parse_parameters(const char* text, const char* delimiters, int* ntokens, char*** tokens) {
    const int count = for_each_token(text, delimiters, [](int, const char*, std::size_t) {});
    // With no tokens this allocates an empty block and leaves it unfilled.
    char** array = static_cast<char**>(Malloc(sizeof(char*) * static_cast<unsigned>(count)));
    for_each_token(text, delimiters, [array](int i, const char* start, std::size_t length) {
        char* token = static_cast<char*>(Malloc(static_cast<unsigned>(length + 1)));
        std::memcpy(token, start, length);
        token[length] = '\0';
        array[i] = token;
    });
    *ntokens = count;
    *tokens = array;
}

void free_parameters(int ntokens, char** tokens) {
    for (int i = 0; i < ntokens; ++i) Free(tokens[i]);
    Free(tokens);
}

void il_scan_pairs(int ntokens, char** tokens, const char* const* keys, int nkeys,
                   il_pair_visitor visit, void* context) {
    int i = 0;
    while (i < ntokens) {
        int key = -1;
        // A key in the last place has no value after it, so it is skipped alone.
        if (i + 1 < ntokens) {
            for (int k = 0; k < nkeys && key < 0; ++k)
                if (std::strcmp(tokens[i], keys[k]) == 0) key = k;
        }
        if (key < 0) {
            ++i;
            continue;
        }
        visit(key, tokens[i + 1], context);
        // Both tokens are consumed, so a value that spells a key is not read as one: with key x,
        // "x x 1" gives the pair (x, "x") and then skips "1".
        i += 2;
    }
}

void il_copy_text_value(char* buffer, const char* value) {
    // At most 255 characters are kept, and the terminator goes in the last byte.
    std::strncpy(buffer, value, IL_TEXT_VALUE_SIZE - 1);
    buffer[IL_TEXT_VALUE_SIZE - 1] = '\0';
}

}  // extern "C"
