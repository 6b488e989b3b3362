/*
 * Wraps one dynamically loaded inverted-list library behind typed calls. The constructor resolves
 * the entry points used in timed loops once, and the other functions are looked up per call
 * through symbol(), which throws on a missing name. Arrays the library returns are copied into
 * vectors and released with the library's own Free. silence swaps descriptors 1 and 2 with
 * /dev/null and back, keeping the originals in two file-scope descriptors, so its calls must
 * alternate on and off without nesting.
 */
#include "bench/il_repair/il_library.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace {

// The saved originals of stdout and stderr, meaningful only between silence(true) and
// silence(false).
int savedOut = -1, savedErr = -1;

}  // namespace

void silence(bool on) {
    // Flushing first makes buffered text reach the stream it was written for before the
    // descriptors change.
    std::fflush(stdout);
    std::fflush(stderr);
    if (on) {
        savedOut = dup(1);
        savedErr = dup(2);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        // Descriptors 1 and 2 keep /dev/null open, so the extra descriptor is closed.
        close(null);
    } else {
        dup2(savedOut, 1);
        dup2(savedErr, 2);
        close(savedOut);
        close(savedErr);
    }
}

IlLibrary::IlLibrary(const std::string& path, bool thirtyTwoBit) : thirtyTwoBit_(thirtyTwoBit) {
    // Each library's calls among its own functions must stay inside it,
    // not reach a namesake loaded earlier.
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_DEEPBIND);
    if (handle_ == nullptr) throw std::runtime_error(dlerror());
    extractList = reinterpret_cast<decltype(extractList)>(symbol("extractList_il"));
    intersect_2 = reinterpret_cast<decltype(intersect_2)>(symbol("intersect_2_il"));
    intersect_N = reinterpret_cast<decltype(intersect_N)>(symbol("intersect_N_il"));
    // Free comes from the same library, so every returned array goes back to the allocator that
    // made it.
    freeResult = reinterpret_cast<decltype(freeResult)>(symbol("Free"));
}

IlLibrary::~IlLibrary() { dlclose(handle_); }

void* IlLibrary::symbol(const char* name) {
    void* s = dlsym(handle_, name);
    if (s == nullptr) throw std::runtime_error(std::string("missing ") + name);
    return s;
}

void* IlLibrary::build(const std::vector<unsigned int>& source, const std::string& params) {
    // Empty parameters reach the library as a null pointer.
    char* p = params.empty() ? nullptr : const_cast<char*>(params.c_str());
    void* index = nullptr;
    int code = 0;
    if (thirtyTwoBit_) {
        // In this case Malloc and build_il take 32-bit counts, so the byte count is narrowed to
        // unsigned int.
        auto malloc32 = reinterpret_cast<void* (*)(unsigned int)>(symbol("Malloc"));
        auto build32 = reinterpret_cast<int (*)(unsigned int*, unsigned int, char*, void**)>(symbol("build_il"));
        // The copy lives in the library's own allocation because the library takes the array over.
        auto* copy = static_cast<unsigned int*>(malloc32(static_cast<unsigned int>(4 * source.size())));
        std::memcpy(copy, source.data(), 4 * source.size());
        quietly([&] { code = build32(copy, static_cast<unsigned int>(source.size()), p, &index); });
    } else {
        auto malloc64 = reinterpret_cast<void* (*)(unsigned long)>(symbol("Malloc"));
        auto build64 = reinterpret_cast<int (*)(unsigned int*, unsigned long, char*, void**)>(symbol("build_il"));
        // The Re-Pair library leaves the array with the caller; the others
        // release it themselves.
        auto* copy = static_cast<unsigned int*>(malloc64(4 * source.size()));
        std::memcpy(copy, source.data(), 4 * source.size());
        quietly([&] { code = build64(copy, source.size(), p, &index); });
        // Only a library exporting parse_parameters_il has its copy freed here after the build.
        if (dlsym(handle_, "parse_parameters_il") != nullptr) freeResult(copy);
    }
    // A nonzero build status throws, and no index is returned.
    if (code != 0) throw std::runtime_error("build_il returned " + std::to_string(code));
    return index;
}

unsigned long IlLibrary::size(void* index) {
    unsigned long bytes = 0;
    quietly([&] {
        if (thirtyTwoBit_) {
            unsigned int b32 = 0;
            // The 32-bit size is widened into the unsigned long result.
            reinterpret_cast<int (*)(void*, unsigned int*)>(symbol("size_il"))(index, &b32);
            bytes = b32;
        } else {
            reinterpret_cast<int (*)(void*, unsigned long*)>(symbol("size_il"))(index, &bytes);
        }
    });
    return bytes;
}

unsigned int IlLibrary::length(void* index, unsigned int id) {
    unsigned int len = 0;
    // The status is ignored; len stays 0 if the library writes nothing.
    reinterpret_cast<int (*)(void*, unsigned int, unsigned int*)>(symbol("lenlist"))(index, id, &len);
    return len;
}

std::vector<unsigned int> IlLibrary::extract(void* index, unsigned int id) {
    unsigned int* list = nullptr;
    unsigned int n = 0;
    extractList(index, id, &list, &n);
    // The n ids are copied before the library's array is freed.
    std::vector<unsigned int> out(list, list + n);
    freeResult(list);
    return out;
}

void IlLibrary::options(void* index, const char* text) {
    quietly([&] {
        reinterpret_cast<int (*)(void*, char*)>(symbol("setDefaultSearchOptions_il"))(index, const_cast<char*>(text));
    });
}

std::vector<unsigned int> IlLibrary::intersect2(void* index, unsigned int a, unsigned int b) {
    unsigned int* r = nullptr;
    unsigned int n = 0;
    // A nonzero status throws before r is read or freed.
    if (intersect_2(index, a, b, &n, &r) != 0) throw std::runtime_error("intersect_2_il failed");
    std::vector<unsigned int> out(r, r + n);
    freeResult(r);
    return out;
}

std::vector<unsigned int> IlLibrary::intersectN(void* index, std::vector<unsigned int> ids) {
    unsigned int* r = nullptr;
    unsigned int n = 0;
    // ids is taken by value so data() yields the non-const pointer the C signature expects.
    if (intersect_N(index, ids.data(), static_cast<unsigned int>(ids.size()), &n, &r) != 0)
        throw std::runtime_error("intersect_N_il failed");
    std::vector<unsigned int> out(r, r + n);
    freeResult(r);
    return out;
}

void IlLibrary::release(void* index) {
    reinterpret_cast<int (*)(void*)>(symbol("free_il"))(index);
}
