// The worker output files: for each list of the worker, in increasing id,
// its output length (unsigned 32-bit little-endian) and its output bytes.
#include <cstdio>
#include <cstring>
#include <vector>

#include "il_vbyte_lzma/build_steps.h"
#include "il_vbyte_lzma/index_record.h"

namespace {

unsigned int get_u32(const unsigned char* p) {
    return p[0] | unsigned(p[1]) << 8 | unsigned(p[2]) << 16 | unsigned(p[3]) << 24;
}

std::vector<unsigned char> read_file(const char* path) {
    std::vector<unsigned char> bytes(fileSizeLzma(path));
    FILE* f = std::fopen(path, "rb");
    if (!f) return {};
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
    std::fclose(f);
    return bytes;
}

}  // namespace

void collect_worker_output(const char* path, tvbytelzma* records, unsigned int count,
                           unsigned int worker) {
    const std::vector<unsigned char> file = read_file(path);
    size_t pos = 0;
    unsigned int i = worker;
    for (; i < count; i += 2) {
        if (file.size() - pos < 4) break;
        const unsigned int length = get_u32(file.data() + pos);
        // A worker never returns more than the byte codes it was given.
        if (length > records[i].lenbcs || length > file.size() - pos - 4) break;
        records[i].out = copy_of(file.data() + pos + 4, length);
        records[i].lenout = length;
        pos += 4 + size_t(length);
    }
    if (i >= count) return;
    unsigned int kept = 0;
    for (; i < count; i += 2, ++kept) {
        records[i].out = copy_of(records[i].src, records[i].lenbcs);
        records[i].lenout = records[i].lenbcs;
    }
    std::fprintf(stderr,
                 "\n warning: the output of worker %u (%s) is missing or incomplete; %u lists"
                 " stay in byte codes\n",
                 worker, path, kept);
}
