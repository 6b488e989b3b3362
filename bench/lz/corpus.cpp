/*
 * Builds benchmark texts of an exact byte count from files already on this machine. sourceVersions
 * takes the largest .h file under the C++ header tree and appends successive copies of its lines,
 * each copy changed by random edits. documentationText gathers mostly printable text files from
 * three documentation roots, in sorted path order, and repeats them as needed. Both cut their
 * result to the requested size. withTerminator then leaves a single zero byte at the end.
 */
#include "bench/lz/corpus.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string readWhole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

// Collects regular files only and leaves out symlinks. A missing root gives an empty list, and the
// first directory error ends the walk with what was found so far.
std::vector<fs::path> filesUnder(const fs::path& root) {
    std::vector<fs::path> files;
    std::error_code ec;
    if (!fs::exists(root, ec)) return files;
    for (fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec), end;
         it != end; it.increment(ec)) {
        if (ec) break;
        if (it->is_regular_file(ec) && !it->is_symlink(ec)) files.push_back(it->path());
    }
    // Sorting fixes the order, so the texts built from these files are the same from run to run.
    std::sort(files.begin(), files.end());
    return files;
}

// Mostly printable ASCII and no NUL: a text file written by people.
bool looksLikeEnglish(const std::string& bytes) {
    if (bytes.size() < 512 || bytes.find('\0') != std::string::npos) return false;
    size_t plain = std::count_if(bytes.begin(), bytes.end(),
                                 [](char c) { return (c >= 32 && c < 127) || c == '\n' || c == '\t'; });
    // For a 1000-byte file, plain must exceed 980. A file containing "<html" is rejected however
    // plain it is.
    return plain > bytes.size() * 98 / 100 && bytes.find("<html") == std::string::npos;
}

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    // getline drops each newline, so one is appended back; a last line that had none gains one.
    for (std::string line; std::getline(in, line);) lines.push_back(line + "\n");
    return lines;
}

}  // namespace

std::string sourceVersions(size_t bytes) {
    fs::path seed;
    uintmax_t largest = 0;
    for (const fs::path& p : filesUnder("/usr/include/c++")) {
        std::error_code ec;
        uintmax_t size = fs::file_size(p, ec);
        // The comparison is strict, so among files of equal size the first in sorted path order is
        // kept.
        if (!ec && size > largest && p.extension() == ".h") largest = size, seed = p;
    }
    if (seed.empty()) throw std::runtime_error("no C++ header found under /usr/include/c++");
    std::vector<std::string> lines = splitLines(readWhole(seed));
    // A fixed seed makes the same seed file always yield the same text.
    std::mt19937 rng(2024);
    std::string text;
    while (text.size() < bytes) {
        for (const std::string& line : lines) text += line;
        // The next version: a handful of edits, as between two commits.
        for (int edit = 0; edit < 8; edit++) {
            size_t at = rng() % lines.size();
            switch (rng() % 4) {
                case 0: lines.erase(lines.begin() + at); break;
                case 1: lines.insert(lines.begin() + at, lines[rng() % lines.size()]); break;
                case 2:
                    // The index range leaves out each line's last byte, its newline. A line that
                    // is only "\n" is not changed.
                    for (int k = 0; k < 3 && lines[at].size() > 1; k++)
                        lines[at][rng() % (lines[at].size() - 1)] = static_cast<char>('a' + rng() % 26);
                    break;
                default: lines.insert(lines.begin() + at, "  // revision " + std::to_string(rng() % 100000) + "\n");
            }
        }
    }
    // The last version appended usually goes past bytes, so the text is cut to exactly that size.
    text.resize(bytes);
    return text;
}

std::string documentationText(size_t bytes) {
    std::vector<std::string> pieces;
    size_t total = 0;
    for (const char* root : {"/usr/share/common-licenses", "/usr/share/doc", "/usr/share/vim"}) {
        for (const fs::path& p : filesUnder(root)) {
            // Once bytes are gathered, this check also skips every file of the later roots.
            if (total >= bytes) break;
            std::string content = readWhole(p);
            if (!looksLikeEnglish(content)) continue;
            total += content.size();
            pieces.push_back(std::move(content));
        }
    }
    if (pieces.empty()) throw std::runtime_error("no plain text files found under /usr/share");
    std::string text;
    text.reserve(bytes);
    // Cycles through the pieces until the size is reached. With pieces of 3 MB and 2 MB and a 20
    // MB target, four rounds give 20 MB before the resize.
    for (size_t k = 0; text.size() < bytes; k = (k + 1) % pieces.size()) text += pieces[k];
    text.resize(bytes);
    return text;
}

std::string withTerminator(std::string text) {
    // Every zero byte is removed first, so the appended one is the only zero in the result.
    text.erase(std::remove(text.begin(), text.end(), '\0'), text.end());
    text.push_back('\0');
    return text;
}
