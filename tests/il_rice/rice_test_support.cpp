/*
 * Test helpers for il_rice: they turn plain lists into build_il source arrays and own handles
 * through Index, which calls free_il. They also run build, save, load and option calls with their
 * output captured, and read a saved ".il.rice" file back into its fields. A bit-string reference
 * coder gives the expected codes, so a test can build, save, parse the file and compare gcs_bits
 * against reference_list_bits.
 */
#include "tests/il_rice/rice_test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "il_rice/il_rice.h"

// Layout: [count, declared_max, then each list's length followed by its ids, unchanged]. For
// example, {{0, 4}, {}} with max 3 gives 2, 3, 2, 0, 4, 0, which is 6 words.
unsigned* make_source(const Lists& lists, unsigned declared_max, unsigned long* words) {
    std::vector<unsigned> flat{static_cast<unsigned>(lists.size()), declared_max};
    for (const auto& list : lists) {
        flat.push_back(static_cast<unsigned>(list.size()));
        flat.insert(flat.end(), list.begin(), list.end());
    }
    // The block comes from the library's Malloc, so the library's Free can release it.
    auto* source = static_cast<unsigned*>(Malloc(flat.size() * sizeof(unsigned)));
    std::memcpy(source, flat.data(), flat.size() * sizeof(unsigned));
    *words = flat.size();
    return source;
}

Index& Index::operator=(Index&& other) noexcept {
    // Swapping leaves this object's old handle in other, whose destructor then frees it.
    std::swap(handle_, other.handle_);
    return *this;
}

Index::~Index() {
    // A default-built or moved-from Index holds null and frees nothing.
    if (handle_) free_il(handle_);
}

Index build_quietly(const Lists& lists, unsigned declared_max, const char* params,
                    CapturedOutput* output) {
    unsigned long words;
    unsigned* source = make_source(lists, declared_max, &words);
    void* handle = nullptr;
    int code = -1;
    CapturedOutput captured =
        capture_output([&] { code = build_il(source, words, const_cast<char*>(params), &handle); });
    // EXPECT rather than ASSERT, so an Index is still returned and whatever handle build_il left
    // is freed.
    EXPECT_EQ(code, 0) << captured.err;
    if (output) *output = captured;
    return Index(handle);
}

void save_quietly(void* index, const std::string& base) {
    int code = -1;
    capture_output([&] { code = save_il(index, const_cast<char*>(base.c_str())); });
    EXPECT_EQ(code, 0);
}

Index load_quietly(const std::string& base) {
    void* handle = nullptr;
    int code = -1;
    capture_output([&] { code = load_il(const_cast<char*>(base.c_str()), &handle); });
    EXPECT_EQ(code, 0);
    return Index(handle);
}

void set_options_quietly(void* index, const char* options) {
    capture_output([&] { setDefaultSearchOptions_il(index, const_cast<char*>(options)); });
}

std::vector<unsigned> extract(void* index, unsigned id) {
    unsigned* list = nullptr;
    unsigned len = 0;
    EXPECT_EQ(extractList_il(index, id, &list, &len), 0);
    std::vector<unsigned> ids(list, list + len);
    // The block from extractList_il is released with the library's Free once it has been copied.
    Free(list);
    return ids;
}

std::string read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void write_bytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

namespace {

// Reads fixed-size fields in file order. A field past the end reads as zero but still advances the
// position, so a short file yields zeros instead of reading out of bounds.
class FieldReader {
public:
    explicit FieldReader(const std::string& bytes) : bytes_(bytes) {}
    template <class T>
    T next() {
        T value{};
        if (at_ + sizeof(T) <= bytes_.size()) std::memcpy(&value, bytes_.data() + at_, sizeof(T));
        at_ += sizeof(T);
        return value;
    }
    template <class T>
    std::vector<T> next(uint64_t count) {
        std::vector<T> values;
        for (uint64_t i = 0; i < count; ++i) values.push_back(next<T>());
        return values;
    }

private:
    // Only a reference is held, so the bytes must outlive the reader.
    const std::string& bytes_;
    uint64_t at_ = 0;
};

}  // namespace

// Field order of the file: maxPost, nlists, nlists list lengths, a 64-bit sizeUncompressed,
// gcsBits, gcsSize, nlists bit offsets, one parameter byte per list, then gcsSize code words.
RiceFile parse_rice_file(const std::string& bytes) {
    FieldReader in(bytes);
    RiceFile f;
    f.maxPost = in.next<uint32_t>();
    f.nlists = in.next<uint32_t>();
    f.lenList = in.next<uint32_t>(f.nlists);
    f.sizeUncompressed = in.next<uint64_t>();
    f.gcsBits = in.next<uint32_t>();
    f.gcsSize = in.next<uint32_t>();
    f.occs = in.next<uint32_t>(f.nlists);
    f.b_golomb = in.next<uint8_t>(f.nlists);
    f.gcs = in.next<uint32_t>(f.gcsSize);
    return f;
}

std::string gcs_bits(const RiceFile& file, uint64_t from, uint64_t count) {
    std::string text;
    for (uint64_t p = from; p < from + count; ++p)
        text += (file.gcs[p / 32] >> (p % 32)) & 1 ? '1' : '0';
    return text;
}

namespace {

// Calls on_run(r) / on_gap(g) over the gaps of the internal values id + 1.
template <class OnRun, class OnGap>
void reference_walk(const std::vector<unsigned>& ids, OnRun on_run, OnGap on_gap) {
    // prev starts at 0, so the first gap is id + 1: id 0 gives gap 1 and starts a run.
    uint32_t prev = 0, run = 0;
    for (unsigned id : ids) {
        const uint32_t gap = id + 1 - prev;
        prev = id + 1;
        // Gaps of 1 only lengthen the current run. A run is reported before the next larger gap
        // and once more at the end.
        if (gap == 1) {
            ++run;
        } else {
            if (run) on_run(run);
            run = 0;
            on_gap(gap);
        }
    }
    if (run) on_run(run);
}

}  // namespace

unsigned reference_parameter(const std::vector<unsigned>& ids) {
    std::vector<unsigned> numbers;
    reference_walk(
        ids,
        [&](uint32_t r) {
            // Each run adds the numbers 1 and its length, and each gap adds itself. Gaps 1, 1, 1,
            // 3, 1, 4 give 1, 3, 3, 1, 1, 4: the sum is 13, 13 / 6 floors to 2, so b = 1.
            numbers.insert(numbers.end(), {1u, r});
        },
        [&](uint32_t g) { numbers.push_back(g); });
    // An empty list has no numbers and takes parameter 0 without a call.
    return numbers.empty() ? 0
                           : computeGolombRiceParameter_forList(
                                 numbers.data(), static_cast<unsigned>(numbers.size()));
}

std::string reference_code(uint32_t x, unsigned b) {
    std::string code;
    // The low b bits of x come lowest first, then x >> b ones, then a zero. For x = 3 and b = 1
    // this gives "1", "1", "0", which is "110".
    for (unsigned i = 0; i < b; ++i) code += (x >> i) & 1 ? '1' : '0';
    code.append(x >> b, '1');
    return code + '0';
}

std::string reference_list_bits(const std::vector<unsigned>& ids, unsigned b) {
    std::string bits;
    reference_walk(
        ids, [&](uint32_t r) { bits += reference_code(0, b) + reference_code(r - 1, b); },
        [&](uint32_t g) { bits += reference_code(g - 1, b); });
    return bits;
}
