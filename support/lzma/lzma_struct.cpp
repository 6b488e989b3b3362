// The adapter's working structure: loading, storing and decoding one
// serialised form.
#include <lzma.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "support/lzma/lzma_adapter.h"
#include "support/lzma/lzma_form.h"
#include "support/memory_bits.h"

using namespace lzma_form;

struct t_lzma {
    // The loaded serialised form, header included.
    std::vector<unsigned char> form;
    // Kept between decodes so that liblzma can reuse its allocations.
    lzma_stream decoder = LZMA_STREAM_INIT;
};

namespace {

bool start_decoder(t_lzma* h, unsigned char format, uint32_t original) {
    if (format == kContainer)
        return lzma_auto_decoder(&h->decoder, kContainerMemoryLimit, 0) == LZMA_OK;
    lzma_options_lzma options;
    if (lzma_lzma_preset(&options, kPreset)) return false;
    set_properties(options, format);
    options.dict_size = dictionary_for(original);
    const lzma_filter filters[] = {{LZMA_FILTER_LZMA1, &options},
                                   {LZMA_VLI_UNKNOWN, nullptr}};
    return lzma_raw_decoder(&h->decoder, filters) == LZMA_OK;
}

unsigned char* grow(unsigned char* buffer, size_t used, size_t capacity) {
    auto* bigger = static_cast<unsigned char*>(Malloc(static_cast<il_ulong>(capacity)));
    std::memcpy(bigger, buffer, used);
    Free(buffer);
    return bigger;
}

}  // namespace

extern "C" {

void initLzmaStruct(t_lzma** slot) { *slot = new t_lzma; }

void freeLzmaStruct(t_lzma* handle) {
    if (!handle) return;
    lzma_end(&handle->decoder);
    delete handle;
}

int createLzmaExt(const unsigned char* data, unsigned int length, t_lzma* handle) {
    return readBuffLzmaStruct(data, length, handle);
}

unsigned int sizeBytesLzmaStruct(const t_lzma* handle) {
    return static_cast<unsigned int>(handle->form.size());
}

unsigned int writeBuffLzmaStruct(unsigned char* buffer, unsigned int offset, const t_lzma* handle) {
    std::memcpy(buffer + offset, handle->form.data(), handle->form.size());
    return static_cast<unsigned int>(handle->form.size());
}

int readBuffLzmaStruct(const unsigned char* bytes, unsigned int length, t_lzma* handle) {
    handle->form.clear();
    if (length <= kHeaderBytes) return 1;
    const unsigned char format = bytes[4];
    if (format >= kPropertiesLimit && format != kContainer) return 1;
    handle->form.assign(bytes, bytes + length);
    return 0;
}

unsigned int decodedLengthLzmaStruct(const t_lzma* handle) {
    return handle->form.size() > kHeaderBytes ? get_u32(handle->form.data()) : 0;
}

int decodeLzma(t_lzma* handle, unsigned char** data, unsigned int* length) {
    *data = nullptr;
    *length = 0;
    const std::vector<unsigned char>& form = handle->form;
    if (form.size() <= kHeaderBytes) return 1;
    const uint32_t original = get_u32(form.data());
    // The output block, spare byte included, must fit a 32-bit Malloc size.
    if (original == UINT32_MAX) return 1;
    if (!start_decoder(handle, form[4], original)) return 1;

    // The stored length may be damaged, so the output grows with what the
    // stream really yields instead of trusting it for one allocation.  One
    // spare byte lets the decoder reach the end marker and reveals a stream
    // longer than announced.
    const size_t wanted = size_t(original) + 1;
    size_t capacity = std::min(wanted, size_t(form.size()) * 16 + 4096);
    auto* out = static_cast<unsigned char*>(Malloc(static_cast<il_ulong>(capacity)));
    lzma_stream& s = handle->decoder;
    s.next_in = form.data() + kHeaderBytes;
    s.avail_in = form.size() - kHeaderBytes;
    s.next_out = out;
    s.avail_out = capacity;
    lzma_ret ret;
    while ((ret = lzma_code(&s, LZMA_FINISH)) == LZMA_OK) {
        if (s.avail_out != 0) continue;
        const size_t used = capacity;
        if (capacity == wanted) break;
        capacity = std::min(wanted, capacity * 2);
        out = grow(out, used, capacity);
        s.next_out = out + used;
        s.avail_out = capacity - used;
    }
    const size_t produced = capacity - s.avail_out;
    if (ret != LZMA_STREAM_END || produced != original) {
        Free(out);
        return 1;
    }
    *data = out;
    *length = original;
    return 0;
}

}  // extern "C"
