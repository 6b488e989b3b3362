// Reading the three parse files of a text back into memory.
//
// <name>.start  source position of each phrase, unsigned 32-bit little-endian
// <name>.len    length of each phrase, trailing character included, same width
// <name>.char   trailing character of each phrase, one byte
#ifndef SUPPORT_EXTRACTOR_PARSE_FILES_H
#define SUPPORT_EXTRACTOR_PARSE_FILES_H

#include <cstdint>
#include <string>
#include <vector>

struct ParseRecords {
    std::vector<uint32_t> sources;
    std::vector<uint32_t> lengths;
    std::vector<unsigned char> chars;
    uint32_t textLength = 0;  // the sum of the lengths
};

// Reads the parse of the text `textName`.  Throws ParseError, naming the
// file, when a file is missing or unreadable, a record is cut short, the
// files hold different numbers of records, a phrase has length 0, the
// lengths add up to 2^32 or more, or the text file exists and its size is
// not the sum of the lengths (a parse of another text).  Sources are not
// checked here: what a valid source is depends on the kind of parse.
ParseRecords readParseFiles(const std::string& textName);

#endif
