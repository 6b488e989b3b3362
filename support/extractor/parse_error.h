// The error a phrase extractor's constructor throws for parse files it
// cannot use: missing, unreadable, of disagreeing lengths or describing no
// valid parse.  The message starts with the offending file's name.
#ifndef SUPPORT_EXTRACTOR_PARSE_ERROR_H
#define SUPPORT_EXTRACTOR_PARSE_ERROR_H

#include <stdexcept>
#include <string>

class ParseError : public std::runtime_error {
public:
    explicit ParseError(const std::string& message) : std::runtime_error(message) {}
};

#endif
