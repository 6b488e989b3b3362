// Owning handles for the malloc blocks and stdio files the index works with,
// so every early return releases what was taken so far.
#ifndef SA_INDEX_BLOCKS_H
#define SA_INDEX_BLOCKS_H

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace sa_index_detail {

struct ReleaseBlock {
    void operator()(void* block) const { std::free(block); }
};
template <class T>
using Block = std::unique_ptr<T, ReleaseBlock>;

// malloc that gives a real block for 0 bytes too, so NULL always means
// "out of memory".
template <class T>
T* allocate(unsigned long count) {
    if (count > static_cast<unsigned long>(-1) / sizeof(T)) return nullptr;
    return static_cast<T*>(std::malloc(count ? count * sizeof(T) : 1));
}

struct CloseFile {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, CloseFile>;

}  // namespace sa_index_detail

#endif
