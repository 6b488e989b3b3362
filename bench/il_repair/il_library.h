// One inverted-list library opened with dlopen, so that the three
// libraries, which export the same names, can be measured in one process.
#ifndef BENCH_IL_REPAIR_IL_LIBRARY_H
#define BENCH_IL_REPAIR_IL_LIBRARY_H

#include <string>
#include <vector>

class IlLibrary {
public:
    // `path` of the shared library; `thirtyTwoBit` for the byte-code
    // library, whose word and byte counts are unsigned int.
    IlLibrary(const std::string& path, bool thirtyTwoBit);
    ~IlLibrary();

    // Builds an index of the source-lists array with `params` (may be
    // empty), its traces silenced.  The Rice and byte-code libraries take
    // the array over, so it is copied into a block of their own Malloc.
    void* build(const std::vector<unsigned int>& source, const std::string& params);
    unsigned long size(void* index);
    unsigned int length(void* index, unsigned int id);
    std::vector<unsigned int> extract(void* index, unsigned int id);
    void options(void* index, const char* text);
    // The result array (freed here) as a vector.
    std::vector<unsigned int> intersect2(void* index, unsigned int a, unsigned int b);
    std::vector<unsigned int> intersectN(void* index, std::vector<unsigned int> ids);
    void release(void* index);

    // Raw calls for the timed loops.
    int (*extractList)(void*, unsigned int, unsigned int**, unsigned int*);
    int (*intersect_2)(void*, unsigned int, unsigned int, unsigned int*, unsigned int**);
    int (*intersect_N)(void*, unsigned int*, unsigned int, unsigned int*, unsigned int**);
    void (*freeResult)(void*);

private:
    void* handle_;
    bool thirtyTwoBit_;
    void* symbol(const char* name);
};

// Runs f with stdout and stderr sent to /dev/null.
template <class F>
void quietly(F f);

void silence(bool on);

template <class F>
void quietly(F f) {
    silence(true);
    f();
    silence(false);
}

#endif
