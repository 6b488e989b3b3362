// Writes seeds for the extractor target into the folder argv[1]: the parse
// files that the LZ77 and LZ-End parsers write for a few texts, joined by
// fuzz::join_files with a query part (sample step and two ranges).

#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/fuzz_files.h"
#include "lz/LZ77_2.h"
#include "lz/LZend.h"

namespace {

template <class Parser>
void parse(const std::string& name) {
    Parser parser(name.c_str());
    parser.parse();
    parser.close();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s SEED_DIR\n", argv[0]);
        return 2;
    }
    const std::string queries("\x03\x01\0\0\0\x05\0\0\0\x00\0\0\0\x40\0\0\0", 17);
    const std::vector<std::string> texts = {"a$", "aab$", "abracadabra abracadabra$",
                                            std::string(100, 'x') + "$",
                                            "the quick brown fox jumps over the lazy dog, the quick fox\n$"};
    int failures = 0, k = 0;
    {
        const fuzz::QuietStreams quiet;  // the libraries trace every build
        for (const std::string& text : texts) {
            for (int kind = 0; kind < 2; ++kind) {
                const std::string name = fuzz::scratch() + "text" + std::to_string(k);
                if (!fuzz::put_file(name, text)) {
                    ++failures;
                    continue;
                }
                if (kind == 0)
                    parse<LZ77_2>(name);
                else
                    parse<LZend>(name);
                const std::string input = fuzz::join_files({fuzz::read_file(name + ".start"),
                                                            fuzz::read_file(name + ".len"),
                                                            fuzz::read_file(name + ".char"), queries});
                if (!fuzz::put_file(std::string(argv[1]) + "/seed" + std::to_string(k++), input)) ++failures;
            }
        }
    }
    return fuzz::seeds_status(argv[0], failures);
}
