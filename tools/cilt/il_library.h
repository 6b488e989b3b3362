// One inverted-list library opened at run time.  The three libraries export
// the same sixteen names, so each is opened with RTLD_LOCAL and reached only
// through this wrapper, which also evens out their differences: the
// byte-code library's 32-bit sizes, the Re-Pair library's results released
// with free(), and list ids checked against the index before every call.
#ifndef TOOLS_CILT_IL_LIBRARY_H
#define TOOLS_CILT_IL_LIBRARY_H

#include <cstdint>
#include <string>
#include <vector>

namespace cilt {

enum class Method { rice, vbyte, repair };

struct MethodInfo {
    Method method;
    const char* name;            // as given to -m
    const char* library;         // shared object file name
    const char* index_suffix;    // a file the index always has, after the base name
    const char* default_options; // search options used when none are given
    // Every search-option set compare runs on this method.
    std::vector<const char*> option_sets;
};

const std::vector<MethodInfo>& all_methods();
const MethodInfo& method_info(Method method);
// Parses "rice", "vbyte" or "repair"; a UsageError otherwise.
Method parse_method(const std::string& name);
// The method whose index files exist under `base`; a Failure when none or
// more than one do.
Method detect_method(const std::string& base);
// The index files of `base` for `method`.
std::vector<std::string> index_files(Method method, const std::string& base);

// The folder holding cilt itself (the build programs live beside it).
std::string program_dir();

class IlLibrary {
public:
    // Opens the library of `method`; a Failure saying so when it is absent.
    explicit IlLibrary(Method method);
    ~IlLibrary();
    IlLibrary(const IlLibrary&) = delete;
    IlLibrary& operator=(const IlLibrary&) = delete;

    Method method() const { return method_; }
    const char* name() const;
    // Whether the library of `method` can be found, without opening it.
    static bool available(Method method);
    static std::string library_path(Method method);

    // A block the library may take over and release (build_il's source).
    unsigned* allocate(size_t words);
    // Releases a result array the way the library wants it.
    void release(unsigned* block);

    // Raw calls, sizes widened to 64 bits; return the library's code.
    int build(unsigned* source, uint64_t words, const std::string& params, void** index);
    int save(void* index, const std::string& base);
    int load(const std::string& base, void** index);
    int free_index(void* index);
    int size(void* index, uint64_t* bytes);
    int size_uncompressed(void* index, uint64_t* bytes);
    int max_list_length(void* index, unsigned* length);
    int list_length(void* index, unsigned id, unsigned* length);
    int extract(void* index, unsigned id, unsigned** list, unsigned* length);
    int set_search_options(void* index, const std::string& options);
    int intersect_2(void* index, unsigned a, unsigned b, unsigned* n, unsigned** result);
    int intersect_n(void* index, unsigned* ids, unsigned count, unsigned* n, unsigned** result);
    int build_bell(void* index, const std::string& file);
    std::string parameters();
    std::string error(int code);

private:
    void* symbol(const char* name);

    Method method_;
    void* handle_ = nullptr;
    bool narrow_ = false;  // 32-bit il_ulong parameters
    struct Calls;
    Calls* calls_ = nullptr;
};

// A loaded index with its number of lists, so that ids are checked before
// they reach the library.
class Index {
public:
    // Loads `base`; Failure naming the base on a missing file or a library code.
    Index(IlLibrary& library, const std::string& base);
    ~Index();
    Index(const Index&) = delete;
    Index& operator=(const Index&) = delete;

    IlLibrary& library() { return library_; }
    void* handle() { return handle_; }
    unsigned lists() const { return lists_; }
    uint64_t postings() const { return postings_; }
    unsigned length(unsigned id);
    uint64_t size_bytes();
    uint64_t uncompressed_bytes();

    std::vector<unsigned> extract(unsigned id);
    // Installs the options; a Failure when they install no search function.
    void set_search_options(const std::string& options);
    // The ids common to all lists; Failure with the library's message on a code.
    std::vector<unsigned> intersect(const std::vector<unsigned>& ids);

private:
    void count_lists();
    void check_id(unsigned id) const;
    void check(int code, const std::string& what);

    IlLibrary& library_;
    void* handle_ = nullptr;
    std::string base_;
    unsigned lists_ = 0;
    uint64_t postings_ = 0;
    std::vector<unsigned> lengths_;
};

}  // namespace cilt

#endif
