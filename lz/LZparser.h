// Base of the LZ parsers: loads the text, writes the phrases a parser reports
// to the three parse files and sums an estimate of the compressed size.
//
// Parse files, one record per phrase in phrase order, no header:
//   <name>.start  source position, unsigned 32-bit little-endian
//   <name>.len    phrase length including its trailing character, same width
//   <name>.char   the trailing character, one byte
#ifndef LZ_LZPARSER_H
#define LZ_LZPARSER_H

#include <cstdio>

class LZparser {
public:
    // Reads the text and opens (truncates) the parse files.  A name too long
    // for the parse-file names, an unreadable text, a text that does not end
    // with a byte occurring nowhere else, or a parse file that cannot be
    // opened ends the process with a message on stderr and status 1.
    explicit LZparser(const char* fileName);
    // Frees the text and closes any parse file that close() has not closed.
    virtual ~LZparser();

    // Runs the whole parse and returns the number of phrases.
    virtual int parse() = 0;
    // Size in bits of one phrase in the parser's encoding.
    virtual unsigned int add_bits(unsigned int position, unsigned int length) = 0;

    // Counts the distinct byte values of the text.
    unsigned int getSigma();
    // Appends one phrase starting at text position `position` and returns 1.
    // A failed write (a full disk) must not leave a parse that looks whole:
    // the three parse files are removed and the process ends with a message
    // naming the file and status 1.
    int report(unsigned int source, unsigned int length, unsigned char trailing, unsigned int position);
    // Closes the parse files (again: no effect).  A failed close (data that
    // could not be flushed) ends the process as a failed write does.
    void close();
    // Number of right shifts that bring value to 0.
    static unsigned int log(unsigned int value);

    // Longest accepted input name: room is kept for ".start" and the NUL.
    static constexpr unsigned int MAX_NAME = 2041;

protected:
    // Closes and removes the three parse files: what a parse that cannot
    // complete leaves behind must not pass for a parse.
    void removeParseFiles();

private:
    [[noreturn]] void writeFailed(const char* suffix);
    void closeQuietly();

public:

    int totalBits;
    const char* fileName;
    FILE* startFile;
    FILE* lenFile;
    FILE* charFile;
    unsigned char* text;
    unsigned int n;
    int phrases;
    unsigned int sigma;
    int logSigma;
    unsigned int logN;
};

#endif
