/*
 * Finds, opens and binds one of three inverted-list shared libraries chosen from a fixed method
 * table, and wraps an index loaded through it. The table drives parsing of -m, the search for the
 * library file beside the program, and detection of the method from the files present. IlLibrary's
 * constructor binds each export into a table typed for the library's word width; its methods widen
 * sizes to 64 bits and pick the allocator that suits the library. Index checks the files, reads
 * the list count from the header, loads the index and caches every list length; it holds a
 * reference, so its IlLibrary must outlive it.
 */
#include "tools/cilt/il_library.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "tools/cilt/failure.h"
#include "tools/cilt/trace_log.h"

namespace cilt {

// Built once on first use. Its row order is the order in which detect_method tests suffixes and
// parse_method and method_info search. In every row the default options equal the first option
// set.
const std::vector<MethodInfo>& all_methods() {
    static const std::vector<MethodInfo> methods = {
        {Method::rice, "rice", "libil_rice.so", ".il.rice", "int2=merge; intn=merge",
         {"int2=merge; intn=merge"}},
        {Method::vbyte, "vbyte", "libil_vbyte_lzma.so", ".il.vbyte.lzma", "int2=merge; intn=merge",
         {"int2=merge; intn=merge", "int2=svs; fsearch=seqM; intn=svs",
          "int2=svs; fsearch=unc"}},
        {Method::repair, "repair", "libil_repair.so", ".ptr.ulongs", "int2=skip; intn=skip",
         {"int2=skip; intn=skip", "int2=svs"}},
    };
    return methods;
}

const MethodInfo& method_info(Method method) {
    // Linear search over three rows; the Failure is reached only by a Method value that has no
    // row.
    for (const auto& info : all_methods())
        if (info.method == method) return info;
    throw Failure("unknown method");
}

Method parse_method(const std::string& name) {
    // Exact, case-sensitive match on the -m name; anything else is a UsageError, which ends with
    // status 2.
    for (const auto& info : all_methods())
        if (name == info.name) return info.method;
    throw UsageError("unknown method \"" + name + "\" (rice, vbyte or repair)");
}

namespace {

// stat follows symlinks, so a link to a regular file counts as present, while a directory or a
// dangling link does not.
bool file_exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

// A rice or vbyte index is one file, while a repair index is six. The final empty return is
// reached only by a value outside the three enumerators.
std::vector<std::string> index_files(Method method, const std::string& base) {
    switch (method) {
    case Method::rice: return {base + ".il.rice"};
    case Method::vbyte: return {base + ".il.vbyte.lzma"};
    case Method::repair:
        return {base + ".const", base + ".crp", base + ".cdict", base + ".ptr.ulongs", base + ".lens",
                base + ".bitmappost"};
    }
    return {};
}

Method detect_method(const std::string& base) {
    std::vector<Method> found;
    for (const auto& info : all_methods())
        if (file_exists(base + info.index_suffix)) found.push_back(info.method);
    if (found.empty())
        fail_file(base, "no index under this base name (expected " + base + ".il.rice, " + base +
                            ".il.vbyte.lzma or " + base + ".ptr.ulongs)");
    if (found.size() > 1) fail_file(base, "indexes of several methods under this base name: choose one with -m");
    return found.front();
}

std::string program_dir() {
    char path[PATH_MAX];
    // readlink writes no terminating NUL, so one byte is kept free for the one added below. A
    // failed read yields ".".
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return ".";
    path[n] = '\0';
    std::string dir(path);
    // Cuts at the last slash: "/opt/x/bin/cilt" gives "/opt/x/bin".
    return dir.substr(0, dir.find_last_of('/'));
}

// CILT_LIB_DIRS is a colon-separated list of folders relative to the program's folder, tried in
// order. For example, with "../lib:lib" and bin "/opt/x/bin" for rice, it tries
// "/opt/x/bin/../lib/libil_rice.so", then "/opt/x/bin/lib/libil_rice.so", and returns the first
// regular file found or "" when none exists.
std::string IlLibrary::library_path(Method method) {
    // The library folder relative to the program: one for the build tree,
    // one for an installed copy.
    const std::string dirs = CILT_LIB_DIRS;
    const std::string bin = program_dir();
    size_t begin = 0;
    // The <= bound also tries the empty element after a trailing colon, and a single element when
    // the list has no colon.
    while (begin <= dirs.size()) {
        size_t end = dirs.find(':', begin);
        if (end == std::string::npos) end = dirs.size();
        const std::string candidate = bin + "/" + dirs.substr(begin, end - begin) + "/" + method_info(method).library;
        if (file_exists(candidate)) return candidate;
        begin = end + 1;
    }
    return "";
}

// Only looks for the file; it neither opens the library nor checks its exports.
bool IlLibrary::available(Method method) { return !library_path(method).empty(); }

// The functions whose il_ulong parameters are 32 bits wide in the byte-code
// library, typed exactly as each library defines them: a call through a
// pointer of another type is undefined, however alike the registers are.
template <typename Word>
struct SizedCalls {
    // Word is unsigned long in the wide table (rice, repair) and unsigned in the narrow one
    // (vbyte); only the table matching narrow_ is ever bound. Malloc stays null for repair.
    void* (*Malloc)(Word);
    int (*build_il)(unsigned*, Word, char*, void**);
    int (*size_il)(void*, Word*);
    int (*size_il_uncompressed)(void*, Word*);
};

// Every pointer a method does not bind stays null, and allocate and release test Malloc and Free
// for null to choose the C library functions instead.
struct IlLibrary::Calls {
    SizedCalls<unsigned long> wide;
    SizedCalls<unsigned> narrow;
    void (*Free)(void*);
    int (*save_il)(void*, char*);
    int (*load_il)(char*, void**);
    int (*free_il)(void*);
    int (*maxSizePosting_il)(void*, unsigned*);
    int (*lenlist)(void*, unsigned, unsigned*);
    int (*extractList_il)(void*, unsigned, unsigned**, unsigned*);
    int (*setDefaultSearchOptions_il)(void*, char*);
    int (*intersect_2_il)(void*, unsigned, unsigned, unsigned*, unsigned**);
    int (*intersect_N_il)(void*, unsigned*, unsigned, unsigned*, unsigned**);
    int (*buildBell_il)(void*, const char*);
    char* (*showParameters_il)();
    char* (*error_il)(int);
};

// Any missing export ends construction with a Failure naming the library file, so no call is bound
// only in part.
void* IlLibrary::symbol(const char* name) {
    void* address = dlsym(handle_, name);
    if (address == nullptr) fail_file(library_path(method_), std::string("does not export ") + name);
    return address;
}

// Order matters: find the file, open it, fix the width, then bind. RTLD_NOW resolves every
// undefined symbol at open, so an incomplete library fails here and not in the middle of a
// command.
IlLibrary::IlLibrary(Method method) : method_(method) {
    const std::string path = library_path(method);
    if (path.empty())
        throw Failure(std::string("the ") + method_info(method).name + " method is not available: " +
                      method_info(method).library + " is not installed beside cilt");
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) fail_file(path, std::string("cannot be opened: ") + dlerror());
    narrow_ = method == Method::vbyte;
    // Casts dlsym's void* to the exact pointer type of the slot, deduced from the slot itself, so
    // each call keeps the signature its field declares.
    auto bind = [this](auto& slot, const char* name) {
        slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(symbol(name));
    };
    // Value-initialised, so every function pointer starts null before any binding.
    calls_ = new Calls{};
    auto bind_sized = [&](auto& sized) {
        // Malloc and Free are skipped for the same method, repair, so allocate and release always
        // pair the library's own allocator or the C library's, never one of each.
        if (method != Method::repair) bind(sized.Malloc, "Malloc");
        bind(sized.build_il, "build_il");
        bind(sized.size_il, "size_il");
        bind(sized.size_il_uncompressed, "size_il_uncompressed");
    };
    if (narrow_) bind_sized(calls_->narrow);
    else bind_sized(calls_->wide);
    if (method != Method::repair) bind(calls_->Free, "Free");
    bind(calls_->save_il, "save_il");
    bind(calls_->load_il, "load_il");
    bind(calls_->free_il, "free_il");
    bind(calls_->maxSizePosting_il, "maxSizePosting_il");
    bind(calls_->lenlist, "lenlist");
    bind(calls_->extractList_il, "extractList_il");
    bind(calls_->setDefaultSearchOptions_il, "setDefaultSearchOptions_il");
    bind(calls_->intersect_2_il, "intersect_2_il");
    bind(calls_->intersect_N_il, "intersect_N_il");
    bind(calls_->buildBell_il, "buildBell_il");
    bind(calls_->showParameters_il, "showParameters_il");
    bind(calls_->error_il, "error_il");
}

IlLibrary::~IlLibrary() {
    delete calls_;
    // The library stays mapped: forked workers and static buffers may still
    // refer to it, and the process ends soon anyway.
}

const char* IlLibrary::name() const { return method_info(method_).name; }

unsigned* IlLibrary::allocate(size_t words) {
    // For the narrow library the byte count must fit its 32-bit parameter: 2^30 words are 4 GiB,
    // above UINT_MAX, and give a Failure.
    const size_t bytes = words * sizeof(unsigned);
    if (narrow_ && bytes > UINT_MAX) throw Failure("source lists too large for the 32-bit byte-code library");
    // vbyte uses its own narrow Malloc, rice its wide Malloc, and repair, which has none bound,
    // std::malloc. A null result becomes a Failure.
    void* block = narrow_ ? calls_->narrow.Malloc(static_cast<unsigned>(bytes))
                  : calls_->wide.Malloc ? calls_->wide.Malloc(bytes)
                                        : std::malloc(bytes);
    if (block == nullptr) throw Failure("out of memory");
    return static_cast<unsigned*>(block);
}

void IlLibrary::release(unsigned* block) {
    // A null block is ignored; otherwise it goes to the Free that matches the allocator allocate
    // chose.
    if (block == nullptr) return;
    if (calls_->Free) calls_->Free(block);
    else std::free(block);
}

int IlLibrary::build(unsigned* source, uint64_t words, const std::string& params, void** index) {
    // The narrow build_il takes a 32-bit word count, so larger counts stop here instead of being
    // truncated by the cast below.
    if (narrow_ && words > UINT_MAX) throw Failure("source lists too large for the 32-bit byte-code library");
    // build_il takes a mutable char*, so the parameters are copied into a NUL-terminated buffer
    // that lives through the call; save, load and set_search_options do the same.
    std::vector<char> text(params.begin(), params.end());
    text.push_back('\0');
    if (narrow_) return calls_->narrow.build_il(source, static_cast<unsigned>(words), text.data(), index);
    return calls_->wide.build_il(source, words, text.data(), index);
}

int IlLibrary::save(void* index, const std::string& base) {
    std::vector<char> text(base.begin(), base.end());
    text.push_back('\0');
    return calls_->save_il(index, text.data());
}

int IlLibrary::load(const std::string& base, void** index) {
    std::vector<char> text(base.begin(), base.end());
    text.push_back('\0');
    return calls_->load_il(text.data(), index);
}

// Returns the library's code unchanged; only Index turns codes into failures.
int IlLibrary::free_index(void* index) { return calls_->free_il(index); }

namespace {

// Runs one of the two size calls with the width the library was built for.
template <typename Wide, typename Narrow>
int sized_query(bool narrow, Wide wide_call, Narrow narrow_call, void* index, uint64_t* bytes) {
    // The library writes into a local of its own width, which is then widened into the caller's
    // 64-bit value. Only the pointer of that width is called; the other is null.
    if (narrow) {
        unsigned value = 0;
        const int code = narrow_call(index, &value);
        *bytes = value;
        return code;
    }
    unsigned long value = 0;
    const int code = wide_call(index, &value);
    *bytes = value;
    return code;
}

}  // namespace

int IlLibrary::size(void* index, uint64_t* bytes) {
    // The pointers are chosen by narrow_, and so is the call.
    return sized_query(narrow_, calls_->wide.size_il, calls_->narrow.size_il, index, bytes);
}

int IlLibrary::size_uncompressed(void* index, uint64_t* bytes) {
    return sized_query(narrow_, calls_->wide.size_il_uncompressed, calls_->narrow.size_il_uncompressed, index,
                       bytes);
}

// Like the other raw calls, these return the library's code; ids are not range-checked here, which
// Index does.
int IlLibrary::max_list_length(void* index, unsigned* length) { return calls_->maxSizePosting_il(index, length); }
int IlLibrary::list_length(void* index, unsigned id, unsigned* length) { return calls_->lenlist(index, id, length); }
int IlLibrary::extract(void* index, unsigned id, unsigned** list, unsigned* length) {
    return calls_->extractList_il(index, id, list, length);
}

int IlLibrary::set_search_options(void* index, const std::string& options) {
    std::vector<char> text(options.begin(), options.end());
    text.push_back('\0');
    return calls_->setDefaultSearchOptions_il(index, text.data());
}

int IlLibrary::intersect_2(void* index, unsigned a, unsigned b, unsigned* n, unsigned** result) {
    return calls_->intersect_2_il(index, a, b, n, result);
}

int IlLibrary::intersect_n(void* index, unsigned* ids, unsigned count, unsigned* n, unsigned** result) {
    return calls_->intersect_N_il(index, ids, count, n, result);
}

// buildBell_il takes a const char*, so c_str() is passed directly without a copy.
int IlLibrary::build_bell(void* index, const std::string& file) { return calls_->buildBell_il(index, file.c_str()); }
// The library's char* is copied into a std::string; nothing is freed here.
std::string IlLibrary::parameters() { return calls_->showParameters_il(); }
std::string IlLibrary::error(int code) { return calls_->error_il(code); }

// ---------------------------------------------------------------- Index

namespace {

// Number of lists, read from the header of the index file (each library's
// file format states where it lies).
unsigned read_list_count(Method method, const std::string& base) {
    // Reads only the header, so the number of lists is known before the library loads the index.
    std::string file;
    std::streamoff offset = 0;
    switch (method) {
    // The offsets are the count's position in each format: after a 4-byte maximum for rice, first
    // for vbyte, after a 4-byte unused word for repair.
    case Method::rice: file = base + ".il.rice"; offset = 4; break;        // maxPost, nlists
    case Method::vbyte: file = base + ".il.vbyte.lzma"; offset = 0; break; // nlists first
    case Method::repair: file = base + ".ptr.ulongs"; offset = 4; break;   // unused, nodes
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) fail_file_errno(file, "cannot open the index file");
    in.seekg(offset);
    uint32_t count = 0;
    // Reads four bytes in host byte order. A short file, or a seek past the end, makes the read
    // fail and gives the truncation Failure.
    if (!in.read(reinterpret_cast<char*>(&count), 4)) fail_file(file, "truncated index file (no list count)");
    return count;
}

}  // namespace

Index::Index(IlLibrary& library, const std::string& base) : library_(library), base_(base) {
    // Every file of the index is checked first, so a missing one is named instead of surfacing as
    // a library code.
    for (const auto& file : index_files(library.method(), base))
        if (!file_exists(file)) fail_file(file, std::string("missing file of the ") + library.name() + " index");
    // The list count comes from the header and must be read before count_lists, which sizes its
    // table from it.
    lists_ = read_list_count(library.method(), base);
    int code;
    {
        LibraryCall call(std::string("the ") + library.name() + " library, loading " + base + ",");
        code = library_.load(base, &handle_);
    }
    // A nonzero load code becomes a Failure carrying the library's message for that code.
    if (code != 0) {
        handle_ = nullptr;
        fail_file(base, "cannot load the " + std::string(library.name()) + " index: " + library_.error(code));
    }
    // Runs only after a successful load, because it queries the loaded handle.
    count_lists();
}

Index::~Index() {
    // Only a handle that was loaded is freed.
    if (handle_ != nullptr) {
        LibraryCall call(std::string("the ") + library_.name() + " library, freeing its index,");
        library_.free_index(handle_);
    }
}

// Caches one length per list so that length() needs no library call later. Each length must not
// exceed the library's longest, or the header and the index disagree. postings_ sums in 64 bits:
// lengths 5, 0 and 7 with a longest of 7 give 12.
void Index::count_lists() {
    LibraryCall call(std::string("the ") + library_.name() + " library, reading list lengths,");
    lengths_.resize(lists_);
    unsigned longest = 0;
    check(library_.max_list_length(handle_, &longest), "maxSizePosting_il");
    for (unsigned id = 0; id < lists_; ++id) {
        check(library_.list_length(handle_, id, &lengths_[id]), "lenlist");
        if (lengths_[id] > longest)
            fail_file(base_, "inconsistent index: list " + std::to_string(id) + " is longer than the longest list");
        postings_ += lengths_[id];
    }
}

void Index::check_id(unsigned id) const {
    // Any id from lists_ upward is rejected. With lists_ at 10, id 10 reports "0 to 9"; the guard
    // keeps an index of no lists from printing a wrapped lists_ - 1.
    if (id >= lists_)
        throw Failure("list id " + std::to_string(id) + " out of range: " + base_ + " has " +
                      std::to_string(lists_) + " lists (0 to " + std::to_string(lists_ ? lists_ - 1 : 0) + ")");
}

void Index::check(int code, const std::string& what) {
    // Any nonzero code throws, with the library's text and the raw code: "b: lenlist failed:
    // <text> (code 3)".
    if (code != 0)
        throw Failure(base_ + ": " + what + " failed: " + library_.error(code) + " (code " + std::to_string(code) + ")");
}

unsigned Index::length(unsigned id) {
    // Served from the cache filled by count_lists.
    check_id(id);
    return lengths_[id];
}

uint64_t Index::size_bytes() {
    LibraryCall call(std::string("the ") + library_.name() + " library, size_il,");
    uint64_t bytes = 0;
    check(library_.size(handle_, &bytes), "size_il");
    return bytes;
}

uint64_t Index::uncompressed_bytes() {
    LibraryCall call(std::string("the ") + library_.name() + " library, size_il_uncompressed,");
    uint64_t bytes = 0;
    check(library_.size_uncompressed(handle_, &bytes), "size_il_uncompressed");
    return bytes;
}

std::vector<unsigned> Index::extract(unsigned id) {
    check_id(id);
    // An empty list returns without calling the library, so extractList_il never sees a length of
    // zero.
    if (lengths_[id] == 0) return {};
    unsigned* list = nullptr;
    unsigned n = 0;
    check(library_.extract(handle_, id, &list, &n), "extractList_il");
    // The library's array is copied into the vector and then released through the allocator that
    // matches the library.
    std::vector<unsigned> ids(list, list + n);
    library_.release(list);
    return ids;
}

void Index::set_search_options(const std::string& options) {
    LibraryCall call(std::string("the ") + library_.name() + " library, setting search options,");
    check(library_.set_search_options(handle_, options), "setDefaultSearchOptions_il");
}

std::vector<unsigned> Index::intersect(const std::vector<unsigned>& ids) {
    // Every id is range-checked before the library is called at all.
    if (ids.size() < 2) throw UsageError("an intersection needs at least two lists");
    for (unsigned id : ids) check_id(id);
    // An empty list empties the result; the libraries need not see it.
    for (unsigned id : ids)
        if (lengths_[id] == 0) return {};
    unsigned* result = nullptr;
    unsigned n = 0;
    int code;
    // intersect_N_il takes a non-const unsigned*, so it receives a copy and the caller's vector is
    // left untouched.
    std::vector<unsigned> copy(ids);
    // Two lists use the pairwise call; three or more use the N-way call with the options installed
    // earlier.
    if (ids.size() == 2) {
        code = library_.intersect_2(handle_, ids[0], ids[1], &n, &result);
        if (code != 0) check(code, "intersect_2_il");
    } else {
        code = library_.intersect_n(handle_, copy.data(), static_cast<unsigned>(copy.size()), &n, &result);
        if (code != 0) check(code, "intersect_N_il");
    }
    // The result is copied out before the library's array is released.
    std::vector<unsigned> common(result, result + n);
    if (n != 0) library_.release(result);
    return common;
}

}  // namespace cilt
