// Helpers of the il_rice tests: building an index from plain lists, reading
// the saved file back field by field, and a bit-by-bit reference coder.
#ifndef TESTS_IL_RICE_RICE_TEST_SUPPORT_H
#define TESTS_IL_RICE_RICE_TEST_SUPPORT_H

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/capture_output.h"

using Lists = std::vector<std::vector<unsigned>>;

// The source array of `lists` (ids 0-based), in a block from Malloc.
unsigned* make_source(const Lists& lists, unsigned declared_max, unsigned long* words);

// Owns a handle and frees it with free_il.
class Index {
public:
    Index() = default;
    explicit Index(void* handle) : handle_(handle) {}
    Index(Index&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
    Index& operator=(Index&& other) noexcept;
    Index(const Index&) = delete;
    Index& operator=(const Index&) = delete;
    ~Index();
    void* get() const { return handle_; }

private:
    void* handle_ = nullptr;
};

// build_il over `lists` with its output captured; fails the test on a
// nonzero code.
Index build_quietly(const Lists& lists, unsigned declared_max, const char* params = nullptr,
                    CapturedOutput* output = nullptr);
// save_il / load_il with their output captured; fail the test on a nonzero code.
void save_quietly(void* index, const std::string& base);
Index load_quietly(const std::string& base);
// setDefaultSearchOptions_il with its trace line captured.
void set_options_quietly(void* index, const char* options);

std::vector<unsigned> extract(void* index, unsigned id);

std::string read_bytes(const std::string& path);
void write_bytes(const std::string& path, const std::string& bytes);

// The fields of a ".il.rice" file.
struct RiceFile {
    uint32_t maxPost = 0, nlists = 0;
    std::vector<uint32_t> lenList;
    uint64_t sizeUncompressed = 0;
    uint32_t gcsBits = 0, gcsSize = 0;
    std::vector<uint32_t> occs;
    std::vector<uint8_t> b_golomb;
    std::vector<uint32_t> gcs;
};
RiceFile parse_rice_file(const std::string& bytes);
// Bits from..from+count-1 of the gcs as '0'/'1' characters.
std::string gcs_bits(const RiceFile& file, uint64_t from, uint64_t count);

// Reference coder, straight from the code's definition: the parameter of a
// list and its codes as '0'/'1' characters in stream order.
unsigned reference_parameter(const std::vector<unsigned>& ids);
std::string reference_code(uint32_t x, unsigned b);
std::string reference_list_bits(const std::vector<unsigned>& ids, unsigned b);

#endif
