// vornex: restores an integer sequence compressed with Re-Pair.  Reads the
// rules from X.R and the compressed sequence from X.C, writes the expansion
// to X as 32-bit integers and prints statistics on standard error.
//
// X.R: the alphabet size alph, then the rules as (left, right) pairs; a
// symbol s < alph is a terminal, written unchanged, any other is the rule
// s - alph.  X.C: the compressed sequence.  All signed 32-bit, host order.
//
// Compiled with VORNEX_NO_MAIN (the fuzz target), the file gives vornexRun,
// the program without its exit, which can run again and again in a process.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

const char kUsage[] = "Usage: %s <filename>\nDecompresses <filename> from its .C and .R extensions\nThis is a version for integer sequences\n";
const std::size_t kNameBuffer = 1024;  // holds X, the suffix and the NUL
const std::size_t kOutBuffer = 1 << 16;

int alph;
int32_t* R;      // two symbols per rule
int n;           // number of rules
FILE* in;        // the input stream being read
FILE* f;         // the output stream
const char* ff;  // its name
int maxdepth = 0;

int32_t outBuf[kOutBuffer];
std::size_t outFill = 0;

// Right children waiting while a left child is expanded.
int32_t* pending;
std::size_t pendingCap = 0;

// Thrown once a failure's message is out; run() ends with status 1.
struct Failed {};

// Releases what a run holds, removing the output when it is not complete
// (complete: closed and set to null by run()).
void release() {
    if (in != nullptr) std::fclose(in);
    if (f != nullptr) {  // leave no partial output behind
        std::fclose(f);
        unlink(ff);
    }
    std::free(R);
    std::free(pending);
    in = f = nullptr;
    R = pending = nullptr;
    pendingCap = outFill = 0;
    alph = n = maxdepth = 0;
}

[[noreturn]] void fail(const char* fmt, const char* name) {
    std::fprintf(stderr, fmt, name);
    throw Failed{};
}

void* myMalloc(std::size_t size) {
    if (size == 0) return nullptr;
    void* block = std::malloc(size);
    if (block == nullptr) fail("Error: malloc failed\n", "");
    return block;
}

void* myRealloc(void* block, std::size_t size) {
    if (size == 0) {
        std::free(block);
        return nullptr;
    }
    void* grown = std::realloc(block, size);
    if (grown == nullptr) fail("Error: realloc failed\n", "");
    return grown;
}

long blog(long x) {
    long bits = 0;
    while (x > 0) {
        x >>= 1;
        ++bits;
    }
    return bits;
}

void flushOut() {
    if (outFill != 0 && std::fwrite(outBuf, sizeof(int32_t), outFill, f) != outFill)
        fail("Error: cannot write file %s\n", ff);
    outFill = 0;
}

inline void emit(int32_t terminal) {
    outBuf[outFill++] = terminal;
    if (outFill == kOutBuffer) flushOut();
}

bool isRule(int64_t s) { return s >= alph; }

// Height of every rule: the number of rules on the longest path from it to a
// terminal, itself included.  Rejects rules that name no rule and rules
// defined through themselves, which would make the expansion endless.
std::vector<int> ruleHeights(const char* rulesName) {
    std::vector<int> height(static_cast<std::size_t>(n), 0);  // 0: not yet known
    std::vector<unsigned char> open(static_cast<std::size_t>(n), 0);
    std::vector<int> stack;
    for (int root = 0; root < n; ++root) {
        if (height[root] != 0) continue;
        stack.push_back(root);
        open[root] = 1;
        while (!stack.empty()) {
            const int r = stack.back();
            bool ready = true;
            int h = 0;
            for (int side = 0; side < 2; ++side) {
                const int64_t s = R[2 * int64_t(r) + side];
                if (!isRule(s)) continue;
                const int64_t c = s - alph;
                if (c >= n) {
                    std::fprintf(stderr, "Error: rule %d of file %s refers to symbol %lld, which "
                                         "is no rule\n", r, rulesName, static_cast<long long>(s));
                    throw Failed{};
                }
                if (height[c] != 0) {
                    if (height[c] > h) h = height[c];
                } else if (open[c]) {
                    std::fprintf(stderr, "Error: rule %d of file %s is defined through itself\n",
                                 static_cast<int>(c), rulesName);
                    throw Failed{};
                } else {
                    stack.push_back(static_cast<int>(c));
                    open[c] = 1;
                    ready = false;
                }
            }
            if (!ready) continue;
            height[r] = h + 1;
            open[r] = 0;
            stack.pop_back();
        }
    }
    return height;
}

// Writes the expansion of s, left to right; returns the number of integers
// written.  Left children are followed in the loop and right children wait
// on `pending`, so no call nests.
long expand(int32_t s) {
    long written = 0;
    std::size_t top = 0;
    for (;;) {
        int64_t x = s;
        while (isRule(x)) {
            const int32_t* rule = R + 2 * (x - alph);
            if (top == pendingCap) {
                pendingCap = pendingCap ? 2 * pendingCap : 64;
                pending = static_cast<int32_t*>(myRealloc(pending, pendingCap * sizeof(int32_t)));
            }
            pending[top++] = rule[1];
            x = rule[0];
        }
        emit(static_cast<int32_t>(x));
        ++written;
        if (top == 0) return written;
        s = pending[--top];
    }
}

long fileSize(const char* name) {
    struct stat info;
    if (stat(name, &info) != 0) fail("Error: cannot stat file %s\n", name);
    return static_cast<long>(info.st_size);
}

// The program; failures throw Failed once their message is out.
int expandFiles(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::printf(kUsage, argv[0]);
        return 0;
    }
    if (argc != 2) {
        std::fprintf(stderr, kUsage, argv[0]);
        return 1;
    }
    if (std::strlen(argv[1]) > kNameBuffer - 3) {
        std::fprintf(stderr, "Error: file name %s is too long (at most %zu characters)\n", argv[1],
                     kNameBuffer - 3);
        return 1;
    }
    char rulesName[kNameBuffer], seqName[kNameBuffer];
    std::snprintf(rulesName, sizeof rulesName, "%s.R", argv[1]);
    std::snprintf(seqName, sizeof seqName, "%s.C", argv[1]);

    // Rules.
    const long rulesSize = fileSize(rulesName);
    in = std::fopen(rulesName, "rb");
    if (in == nullptr) fail("Error: cannot open file %s for reading\n", rulesName);
    if (std::fread(&alph, sizeof alph, 1, in) != 1) fail("Error: cannot read file %s\n", rulesName);
    const long pairs = (rulesSize - 4) / 8;
    if (pairs > 0x7FFFFFFFL) {
        std::fprintf(stderr, "Error: file %s holds more rules than 32-bit symbols can name\n",
                     rulesName);
        return 1;
    }
    n = static_cast<int>(pairs);
    R = static_cast<int32_t*>(myMalloc(static_cast<std::size_t>(n) * 2 * sizeof(int32_t)));
    std::fprintf(stderr, "\n @@@@ alpha read = %d, numOfRules = %d", alph, n);
    std::fflush(stderr);
    if (std::fread(R, 2 * sizeof(int32_t), static_cast<std::size_t>(n), in) != static_cast<std::size_t>(n))
        fail("Error: cannot read file %s\n", rulesName);
    std::fclose(in);
    in = nullptr;
    if (int64_t(alph) + n - 1 > INT32_MAX) {
        std::fprintf(stderr, "Error: file %s holds more rules than 32-bit symbols can name\n",
                     rulesName);
        return 1;
    }
    const std::vector<int> height = ruleHeights(rulesName);

    // Sequence.
    const long seqSize = fileSize(seqName);
    in = std::fopen(seqName, "rb");
    if (in == nullptr) fail("Error: cannot open file %s for reading\n", seqName);
    ff = argv[1];
    f = std::fopen(ff, "wb");
    if (f == nullptr) fail("Error: cannot open file %s for writing\n", ff);
    const long symbols = seqSize / 4;
    long total = 0;
    std::vector<int32_t> chunk(kOutBuffer);
    for (long done = 0; done < symbols;) {
        const std::size_t want = static_cast<std::size_t>(
            symbols - done < long(chunk.size()) ? symbols - done : long(chunk.size()));
        if (std::fread(chunk.data(), sizeof(int32_t), want, in) != want)
            fail("Error: cannot read file %s\n", seqName);
        for (std::size_t k = 0; k < want; ++k) {
            const int32_t s = chunk[k];
            if (isRule(s)) {
                if (int64_t(s) - alph >= n) {
                    std::fprintf(stderr, "Error: symbol %d at position %ld of file %s names no "
                                         "rule (alphabet %d, %d rules)\n", s, done + long(k),
                                 seqName, alph, n);
                    fail("%s", "");
                }
                const int h = height[s - alph];
                if (h > maxdepth) maxdepth = h;
                total += expand(s);
            } else {
                emit(s);
                ++total;
            }
        }
        done += long(want);
    }
    std::fclose(in);
    in = nullptr;
    flushOut();
    FILE* out = f;
    f = nullptr;
    if (std::fclose(out) != 0) {
        unlink(ff);
        std::fprintf(stderr, "Error: cannot close file %s\n", ff);
        return 1;
    }

    std::fprintf(stderr, "Vornex succeeded\n\n");
    std::fprintf(stderr, "   Original ints: %ld\n", total);
    std::fprintf(stderr, "   Number of rules: %i\n", n);
    std::fprintf(stderr, "   Compressed sequence length: %ld\n", symbols);
    std::fprintf(stderr, "   Maximum rule depth: %i\n", maxdepth);
    // Compressed form: two symbols per rule and the sequence, each symbol at
    // the bit length of the largest symbol value, against 32 bits per integer.
    if (total > 0) {
        const long largest = long(alph) + n - 1;
        const double bits = double(blog(largest > 1 ? largest : 1)) * (2.0 * n + double(symbols));
        std::fprintf(stderr, "   Compression ratio: %0.2f%%\n", 100.0 * bits / (32.0 * double(total)));
    } else {
        std::fprintf(stderr, "   Compression ratio: none (no integers written)\n");
    }
    return 0;
}

}  // namespace

// The whole program but the exit: every failure prints its message, removes
// the partial output and gives status 1; the state is reset for another run.
int vornexRun(int argc, char** argv) {
    int status = 1;
    try {
        status = expandFiles(argc, argv);
    } catch (const Failed&) {
        status = 1;
    }
    release();
    return status;
}

#ifndef VORNEX_NO_MAIN
int main(int argc, char** argv) { return vornexRun(argc, argv); }
#endif
