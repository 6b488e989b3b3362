/*
 * Loads the .char, .len and .start files of a text into ParseRecords, turning every problem into a
 * ParseError that begins with the offending file's name. The byte count of .char fixes the phrase
 * count z, which both 32-bit files must match. The lengths are then checked, summed into
 * textLength and compared with the text file's size.
 */
#include "support/extractor/parse_files.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "support/extractor/parse_error.h"

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

std::string whyNot() { return std::strerror(errno); }

// The whole file, or ParseError.
std::vector<unsigned char> readWhole(const std::string& name) {
    std::unique_ptr<std::FILE, FileCloser> in(std::fopen(name.c_str(), "rb"));
    if (!in) throw ParseError(name + ": cannot open: " + whyNot());
    struct stat info;
    if (fstat(fileno(in.get()), &info) != 0) throw ParseError(name + ": cannot read: " + whyNot());
    // The buffer is sized by fstat. The read must fill it exactly and then reach end of file, so a
    // file that grew or shrank in the meantime is refused.
    std::vector<unsigned char> bytes(static_cast<size_t>(info.st_size));
    if (std::fread(bytes.data(), 1, bytes.size(), in.get()) != bytes.size() || std::fgetc(in.get()) != EOF)
        throw ParseError(name + ": cannot read: the file changed or failed while being read");
    return bytes;
}

// Little-endian 32-bit records; the file must hold `count` of them.
std::vector<uint32_t> readWords(const std::string& name, size_t count, const std::string& countFile) {
    std::vector<unsigned char> bytes = readWhole(name);
    if (bytes.size() % 4 != 0)
        throw ParseError(name + ": " + std::to_string(bytes.size()) +
                         " bytes, not a whole number of 4-byte records");
    if (bytes.size() / 4 != count)
        throw ParseError(name + ": holds " + std::to_string(bytes.size() / 4) + " records but " + countFile +
                         " holds " + std::to_string(count));
    std::vector<uint32_t> words(count);
    for (size_t k = 0; k < count; k++) {
        const unsigned char* b = &bytes[4 * k];
        // The bytes are assembled one by one so that records are little-endian on any host. For
        // example, the bytes 01 02 00 00 give 513.
        words[k] = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    }
    return words;
}

}  // namespace

ParseRecords readParseFiles(const std::string& textName) {
    const std::string charName = textName + ".char", lenName = textName + ".len", startName = textName + ".start";
    ParseRecords parse;
    parse.chars = readWhole(charName);
    const size_t z = parse.chars.size();
    parse.lengths = readWords(lenName, z, charName);
    parse.sources = readWords(startName, z, charName);

    uint64_t total = 0;
    for (size_t k = 0; k < z; k++) {
        if (parse.lengths[k] == 0) throw ParseError(lenName + ": phrase " + std::to_string(k) + " has length 0");
        total += parse.lengths[k];
        // The sum is checked after each addition in 64 bits, so it stops once it passes 4294967295
        // and textLength always fits in 32 bits.
        if (total > 0xFFFFFFFFu)
            throw ParseError(lenName + ": the phrase lengths add up to more than 4294967295 characters");
    }
    parse.textLength = uint32_t(total);

    // A text beside its parse must be the text that was parsed.
    struct stat info;
    // Only a regular file is compared. A missing text, or a directory of that name, skips the
    // check.
    if (stat(textName.c_str(), &info) == 0 && S_ISREG(info.st_mode) && uint64_t(info.st_size) != total)
        throw ParseError(lenName + ": the phrase lengths add up to " + std::to_string(total) + " characters but " +
                         textName + " has " + std::to_string(info.st_size) + " bytes");
    return parse;
}
