/*
 * Answers rank, select and neighbour searches on a bit vector through a directory holding, for
 * each superblock of factor words, the running count of set bits before it. The constructor
 * settles the factor and its multiply-based inverse, then calls BuildRank. rank adds one directory
 * entry to a count over at most factor words, and select binary-searches the same directory before
 * finishing inside a word. load rebuilds every field from the stream and checks the directory
 * against the words before any old state is released.
 */
#include "succinct/bitrankw32int.h"

#include <algorithm>
#include <new>

#include "succinct/popcount_kernels.h"
#include "succinct/word_stream.h"

using namespace succinct_detail;

namespace {

// Returned by select(0) and by prev when no set bit lies at or before i.
const unsigned int kNone = 0xFFFFFFFFu;
const unsigned int kRecordBits = 384;  // the object's own fields
// Largest factor whose superblock size in bits still fits 32 bits.
const unsigned int kMaxFactor = 0xFFFFFFFFu / 32;

unsigned int bitLength(unsigned int x) { return x == 0 ? 0 : 32 - __builtin_clz(x); }

unsigned int lowestSetBit(unsigned int w) { return __builtin_ctz(w); }
unsigned int highestSetBit(unsigned int w) { return 31 - __builtin_clz(w); }

// Offset within `word` of its x-th set bit (1 <= x <= popcount(word)):
// locate the byte by its table count, then walk that byte's bits.
unsigned int selectInWord(unsigned int word, unsigned int x) {
    unsigned int base = 0;
    // Only the first three bytes are tested: when x exceeds their counts, the precondition puts
    // the bit in the top byte with base left at 24. Example: word 0x0F03 with x = 4 skips byte 0
    // (count 2, x becomes 2) and stops at byte 1 with base 8.
    for (int byte = 0; byte < 3; ++byte) {
        const unsigned int c = __popcount_tab[(word >> base) & 0xff];
        if (x <= c) break;
        x -= c;
        base += 8;
    }
    unsigned int bits = (word >> base) & 0xff;
    // In that example bits 0x0F becomes 0x0E, select_tab gives 2, and the result is 8 + 2 - 1 = 9.
    for (; x > 1; --x) bits &= bits - 1;  // drop the lower set bits
    return base + select_tab[bits] - 1;
}

}  // namespace

BitRankW32Int::BitRankW32Int(unsigned int* words, unsigned int n, bool owner, unsigned int factor)
    : factor(factor), wordBits(32), superblockBits(0), superblockRanks(nullptr), bitArray(words),
      ownsArray(owner), length(n), wordCount(succinct_detail::wordsForBits(n)), factorInverse(0) {
    if (this->factor == 0) {
        // Example: n = 1000 gives bitLength(999) = 10, so superblocks of 10 words, 320 bits.
        this->factor = bitLength(n - 1);
        if (this->factor == 0) this->factor = 1;  // n = 1 would give empty superblocks
    }
    // Larger factors would overflow the superblock size; any factor this
    // large already puts the whole vector in one superblock.
    if (this->factor > kMaxFactor) this->factor = kMaxFactor;
    superblockBits = this->factor * 32;
    factorInverse = succinct_detail::FactorDivider::inverseOf(this->factor);
    BuildRank();
}

BitRankW32Int::BitRankW32Int(FILE* stream, int* error)
    : factor(0), wordBits(32), superblockBits(0), superblockRanks(nullptr), bitArray(nullptr),
      ownsArray(false), length(0), wordCount(0), factorInverse(0) {
    *error = load(stream);
}

BitRankW32Int::~BitRankW32Int() {
    delete[] superblockRanks;
    if (ownsArray) delete[] bitArray;
}

void BitRankW32Int::BuildRank() {
    const unsigned int top = length / superblockBits;
    delete[] superblockRanks;
    // Entry k counts the set bits in the first k superblocks, k = 0 .. top; entry 0 stays 0 from
    // the value-initialisation, which select relies on.
    superblockRanks = new unsigned int[top + 5]();
    for (unsigned int k = 1; k <= top; ++k)
        superblockRanks[k] = superblockRanks[k - 1] + BuildRankSub((k - 1) * factor, factor);
}

unsigned int BitRankW32Int::BuildRankSub(unsigned int start, unsigned int count) {
    return countWords(bitArray, wordCount, start, count);
}

unsigned int BitRankW32Int::rank(unsigned int i) {
    if (__builtin_expect(i >= length, 0)) {
        if (length == 0) return 0;
        i = length - 1;
    }
    // i + 1 turns the inclusive position into an exclusive end.
    return rankBefore(bitArray, wordCount, superblockRanks, factor, {factorInverse}, i + 1);
}

bool BitRankW32Int::IsBitSet(unsigned int i) {
    return i < length && ((bitArray[i / 32] >> (i % 32)) & 1u);
}

unsigned int BitRankW32Int::select(unsigned int x) {
    if (x == 0) return kNone;
    // The last superblock with fewer than x set bits before it; entry 0 is 0.
    const unsigned int* dir = superblockRanks;
    // dir[0] is 0 and x >= 1, so the first entry >= x is at index 1 or later and subtracting 1
    // cannot wrap.
    const unsigned int s =
        unsigned(std::lower_bound(dir, dir + length / superblockBits + 1, x) - dir) - 1;
    unsigned int w = s * factor;
    // findWord starts at the superblock's first word with x - dir[s] bits still to find; a 0
    // result means fewer than x bits are set.
    const unsigned int inWord = findWord(bitArray, wordCount, &w, x - dir[s]);
    if (inWord == 0) return length;
    return 32 * w + selectInWord(bitArray[w], inWord);
}

unsigned int BitRankW32Int::next(unsigned int i) {
    if (i >= length) return length;
    unsigned int w = i / 32;
    // Shifting right by i mod 32 drops the bits below i, so the lowest remaining bit's index is
    // the distance from i.
    const unsigned int here = bitArray[w] >> (i % 32);
    if (here != 0) return i + lowestSetBit(here);
    for (++w; w < wordCount; ++w)
        if (bitArray[w] != 0) return 32 * w + lowestSetBit(bitArray[w]);
    return length;
}

unsigned int BitRankW32Int::prev(unsigned int i) {
    if (length == 0) return kNone;
    if (i >= length) i = length - 1;
    unsigned int w = i / 32;
    // Shifting left by 31 - i mod 32 drops the bits above i and puts bit i on top. Example: i = 37
    // with bit 35 set moves that bit to 29, and 37 - (31 - 29) = 35.
    const unsigned int here = bitArray[w] << (31 - i % 32);
    if (here != 0) return i - (31 - highestSetBit(here));
    while (w > 0) {
        --w;
        if (bitArray[w] != 0) return 32 * w + highestSetBit(bitArray[w]);
    }
    return kNone;
}

unsigned int BitRankW32Int::SpaceRequirementInBits() {
    return (ownsArray ? length : 0) + length / superblockBits * 32 + kRecordBits;
}

int BitRankW32Int::save(FILE* stream) {
    if (stream == nullptr) return 20;
    const unsigned int entries = length / superblockBits + 1;
    if (fwrite(&length, sizeof length, 1, stream) != 1 ||
        fwrite(&factor, sizeof factor, 1, stream) != 1 ||
        !succinct_detail::writeWords(stream, bitArray, wordCount) ||
        fwrite(superblockRanks, sizeof *superblockRanks, entries, stream) != entries ||
        !succinct_detail::flushed(stream))
        return 21;
    return 0;
}

int BitRankW32Int::load(FILE* stream) {
    if (stream == nullptr) return 23;
    unsigned int n, f;
    if (fread(&n, sizeof n, 1, stream) != 1) return 25;
    // A zero factor would divide by zero; one too large overflows the
    // superblock size.  Neither comes from save.
    if (fread(&f, sizeof f, 1, stream) != 1 || f == 0 || f > kMaxFactor) return 26;

    unsigned int* newWords;
    const int code = succinct_detail::readWordArray(stream, n, &newWords);
    if (code != 0) return code;
    const unsigned int words = succinct_detail::wordsForBits(n);
    // f <= kMaxFactor keeps 32 * f from overflowing.
    const unsigned int entries = n / (32 * f) + 1;
    unsigned int* newRanks = nullptr;
    const int directory = succinct_detail::readWords(stream, entries, &newRanks);
    // Only an allocation failure is reported as such; any other failure of the directory read
    // becomes 28 below.
    if (directory == 1) {
        delete[] newWords;
        return 1;
    }
    bool sound = directory == 0 && newRanks[0] == 0;
    // rank and select trust the directory, so it must agree with the words.
    for (unsigned int k = 1; sound && k < entries; ++k)
        sound = newRanks[k] == newRanks[k - 1] + countWords(newWords, words, (k - 1) * f, f);
    if (!sound) {
        delete[] newWords;
        delete[] newRanks;
        return 28;
    }

    delete[] superblockRanks;
    if (ownsArray) delete[] bitArray;
    factor = f;
    superblockBits = f * 32;
    factorInverse = succinct_detail::FactorDivider::inverseOf(f);
    superblockRanks = newRanks;
    bitArray = newWords;
    ownsArray = true;
    length = n;
    wordCount = words;
    return 0;
}
