// compressDataExt and loadDataExt: compressing a list's byte codes into the
// serialised form, in process or through an encoder program.
#include <lzma.h>

#include <cstring>
#include <vector>

#include "support/lzma/external_encoder.h"
#include "support/lzma/lzma_adapter.h"
#include "support/lzma/lzma_form.h"
#include "support/memory_bits.h"

using namespace lzma_form;

namespace {

// The last result, waiting for loadDataExt (one compression at a time).
std::vector<unsigned char> pending;
// Marks a result not yet handed over; cleared by loadDataExt and at the start of every
// compressDataExt.
bool has_pending = false;

void put_header(std::vector<unsigned char>& form, uint32_t length, unsigned char format) {
    // Resizing to the header length drops anything form held beyond it.
    form.resize(kHeaderBytes);
    put_u32(form.data(), length);
    form[4] = format;
}

bool encode_in_process(const unsigned char* bytes, unsigned int length,
                       std::vector<unsigned char>& form) {
    lzma_options_lzma options;
    // lzma_lzma_preset returns true when the preset is not supported.
    if (lzma_lzma_preset(&options, kPreset)) return false;
    options.dict_size = dictionary_for(length);
    options.lc = kLiteralContextBits;
    options.pb = kPositionBits;
    const lzma_filter filters[] = {{LZMA_FILTER_LZMA1, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
    lzma_stream s = LZMA_STREAM_INIT;
    if (lzma_raw_encoder(&s, filters) != LZMA_OK) return false;

    // A raw LZMA1 stream carries no header of its own, so the decoder depends on this properties
    // byte.
    put_header(form, length, properties_byte(options));
    size_t used = form.size();
    // The first guess is half the input plus 64 bytes beyond the header: 1000 input bytes start
    // with 564.
    form.resize(used + length / 2 + 64);
    s.next_in = bytes;
    s.avail_in = length;
    lzma_ret ret;
    do {
        // When lzma_code has filled the buffer, it is doubled before the next call.
        if (used == form.size()) form.resize(form.size() * 2);
        s.next_out = form.data() + used;
        s.avail_out = form.size() - used;
        ret = lzma_code(&s, LZMA_FINISH);
        used = form.size() - s.avail_out;
    } while (ret == LZMA_OK);
    lzma_end(&s);
    // Trims to the bytes actually written.
    form.resize(used);
    return ret == LZMA_STREAM_END;
}

// An encoder program's output is kept only when it gives the input back.
bool encode_outside(const char* path, const unsigned char* bytes, unsigned int length,
                    std::vector<unsigned char>& form) {
    put_header(form, length, kContainer);
    // The program's output is appended after the header.
    if (!run_external_encoder(path, bytes, length, form)) return false;
    t_lzma* check;
    initLzmaStruct(&check);
    unsigned char* decoded = nullptr;
    unsigned int decodedLength = 0;
    // The check reads the form through the same path as stored data, so output that cannot be read
    // back, or decodes to other bytes, is rejected.
    const bool same = readBuffLzmaStruct(form.data(), form.size(), check) == 0 &&
                      decodeLzma(check, &decoded, &decodedLength) == 0 &&
                      decodedLength == length && std::memcmp(decoded, bytes, length) == 0;
    Free(decoded);
    freeLzmaStruct(check);
    return same;
}

}  // namespace

extern "C" {

int compressDataExt(const unsigned char* bytes, unsigned int length, const char* encoderPath) {
    // Clears the previous result first, so a failed call leaves nothing for loadDataExt.
    has_pending = false;
    pending.clear();
    // A null or empty path means compression in process.
    const bool ok = encoderPath && *encoderPath
                        ? encode_outside(encoderPath, bytes, length, pending)
                        : encode_in_process(bytes, length, pending);
    has_pending = ok;
    return ok ? 0 : 1;
}

void loadDataExt(unsigned char** data, unsigned int* length) {
    *data = nullptr;
    *length = 0;
    if (!has_pending) return;
    *length = static_cast<unsigned int>(pending.size());
    *data = static_cast<unsigned char*>(Malloc(*length));
    std::memcpy(*data, pending.data(), pending.size());
    // Handing over clears the result, so a second call gets null and 0.
    has_pending = false;
    pending.clear();
}

}  // extern "C"
