// Loading a RepairPost from its six files.  Every count read from a file is
// checked against the file's size before it sizes an allocation, and the
// files are checked against each other, so the walks of the extractions and
// intersections never leave their arrays.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "il_repair/RepairPost.h"
#include "il_repair/index_file.h"
#include "il_repair/packed_array.h"
#include "il_repair/rule_forest.h"

using repair_files::IndexFile;

namespace {

// A file name formatted from the base name, e.g. with "%s.const".
std::string named(const char* base, const char* pattern) {
    // The first call only measures the name. The string's size excludes the terminator std::string
    // keeps, so size() + 1 fits the second write. Base "idx" with "%s.const" gives "idx.const".
    const int n = std::snprintf(nullptr, 0, pattern, base);
    std::string name(static_cast<size_t>(n), '\0');
    std::snprintf(&name[0], name.size() + 1, pattern, base);
    return name;
}

}  // namespace

// Every pointer starts null, so the destructor can run after a load that stopped partway, as
// tryLoad relies on.
RepairPost::RepairPost()
    : bitmapListsRank(nullptr), bitmapPostingsRecord{nullptr, 0, 0, 0, 0},
      bitmapPostings(&bitmapPostingsRecord), seqLength(0), origLength(0), shapeRank(nullptr),
      seq(nullptr), maxTerminal(0), crpUnused1(0), crpUnused3(0), unusedSum(0), leaves(nullptr),
      leafCount(0), seqBits(0), nodes(0), ptrUnused64(0), ptrUnused64Copy(0), ptrs(nullptr),
      ptrWords(0), ptrBits(0), outBuf(nullptr), nItems(0), prevValue(-1), Rb(nullptr),
      c_symb(nullptr), csymbBits(0), RSS(nullptr), srcPtrs(nullptr), lenPosts(nullptr),
      sizeUncompressed(0), maxLenPosting(0), cand(nullptr), nMatches(0), candLo(0), candHi(0),
      runningSum(0) {}

// On any load failure this constructor never returns: exitWith prints the failure and ends the
// process with status 1.
RepairPost::RepairPost(char* base) : RepairPost() {
    try {
        loadAll(base);
    } catch (const repair_files::LoadFailure& failure) {
        repair_files::exitWith(failure);
    }
}

// Unlike the loading constructor, this returns nullptr and hands the message back in *error when
// error is not null.
RepairPost* RepairPost::tryLoad(char* base, std::string* error) {
    auto* post = new RepairPost();
    try {
        post->loadAll(base);
    } catch (const repair_files::LoadFailure& failure) {
        delete post;  // frees whatever the steps before the failure made
        if (error) *error = failure.message;
        return nullptr;
    }
    return post;
}

// The order is needed: load sets nodes, which sizes lenPosts in readLenPostings. checkListLengths
// needs maxLenPosting, lenPosts and srcPtrs, and consults shouldUseBitmap, so it runs after
// load_bitmap. It also frees srcPtrs.
void RepairPost::loadAll(char* base) {
    readConstants(base);
    load(base);
    readLenPostings(base);
    load_bitmap(base);
    checkListLengths(base);
}

// load and checkListLengths null the pointers they free early, so deleting them again here has no
// effect.
RepairPost::~RepairPost() {
    delete[] leaves;
    delete shapeRank;
    delete[] seq;
    delete[] c_symb;
    delete Rb;
    delete[] ptrs;
    delete bitmapListsRank;
    delete[] lenPosts;
    delete[] srcPtrs;
    free_bitmap();
}

// The file must hold exactly a u64 then a u32. A u32 above INT_MAX turns negative in the cast, and
// that case is rejected.
void RepairPost::readConstants(char* base) {
    IndexFile file(named(base, "%s.const"));
    sizeUncompressed = file.u64("sizeUncompressed");
    maxLenPosting = static_cast<int>(file.u32("maxLenPosting"));
    file.expectEnd();
    if (maxLenPosting < 0) file.fail("maxLenPosting is negative");
    std::fprintf(stderr, "\n sizeUncompressed is %lu and maxLenPosting is %d",
                 static_cast<unsigned long>(sizeUncompressed), maxLenPosting);
}

void RepairPost::load(char* base) {
    using repair_packed::bitLength;
    using repair_packed::get;

    // The compressed sequence.
    IndexFile crp(named(base, "%s.crp"));
    // The .crp header is three u32 fields with maxTerminal in the middle, then seqBits and m, then
    // n as a u64.
    crpUnused1 = static_cast<int>(crp.u32("the header"));
    maxTerminal = crp.u32("maxTerminal");
    crpUnused3 = static_cast<int>(crp.u32("the header"));
    seqBits = crp.u32("seqBits");
    seqLength = crp.u32("m");
    origLength = static_cast<unsigned int>(crp.u64("n"));
    if (seqBits > 32) crp.fail("seqBits is " + std::to_string(seqBits) + ", above 32");
    // ptrs holds values up to m in bitLength(m + 1) bits, at most 32.
    if (seqLength == UINT32_MAX) crp.fail("m is too large");
    const unsigned int m = seqLength;
    const uint64_t seqWords = repair_packed::words(m, seqBits);
    // Both arrays are checked against the file before either is allocated, so a damaged m cannot
    // size an allocation larger than the file.
    crp.require(seqWords * 4 + (static_cast<uint64_t>(m) + 1) * 8, "the sequence");
    seq = new unsigned int[seqWords + 1];
    seq[seqWords] = 0;  // spare word for two-word reads
    crp.u32s(seq, seqWords, "the sequence");
    std::vector<uint64_t> offset_src(static_cast<size_t>(m) + 1);
    crp.u64s(offset_src.data(), offset_src.size(), "offset_src");
    crp.expectEnd();
    std::fprintf(stderr, "\n m vale = %u n vale = %u\n", m, origLength);

    // The dictionary: leaf symbols, then the shape as a rank stream.
    IndexFile cdict(named(base, "%s.cdict"));
    leafCount = cdict.u32("the leaf count");
    cdict.require(static_cast<uint64_t>(leafCount) * 4, "the leaves");
    leaves = new unsigned int[leafCount + 1];
    cdict.u32s(leaves, leafCount, "the leaves");
    // The stream's length sizes its word array: check it against what the
    // file holds before the stream constructor allocates.
    const long shapeAt = std::ftell(cdict.stream());
    const uint64_t shapeBits = cdict.u32("the shape bitmap");
    cdict.require(4 + (shapeBits / 32 + 1) * 4, "the shape bitmap");
    std::fseek(cdict.stream(), shapeAt, SEEK_SET);
    int code = 0;
    shapeRank = new BitRankW32Int(cdict.stream(), &code);
    if (code != 0 || shapeRank->length == 0)
        cdict.fail("the shape bitmap is damaged (load code " + std::to_string(code) + ")");
    cdict.expectEnd();
    // P, one less than the stream's length, is the number of shape positions analysed and covered
    // by c_symb.
    const unsigned int P = shapeRank->length - 1;

    // Skip sums of every rule, packed into c_symb.
    repair_forest::RuleTable rules;
    // analyse returns an empty string when the dictionary is consistent, and fills rules.sums and
    // rules.gaps.
    const std::string problem = repair_forest::analyse(shapeRank->bitArray, P, leaves, leafCount,
                                                       maxTerminal, &rules);
    if (!problem.empty()) cdict.fail("the dictionary is inconsistent: " + problem);
    // RSS points into rules, which ends with this function, so RSS is reset to null once its
    // values are packed.
    RSS = rules.sums.data();
    std::fprintf(stderr, "\n\n RSS[] array has been built !!!!\n");
    delete[] leaves;
    leaves = nullptr;
    // The leaves are no longer needed once analysed, and leafCount is then used for the P packed
    // entries.
    leafCount = P;
    uint32_t largest = 0;
    for (unsigned int i = 0; i < P; ++i)
        if (RSS[i] > largest) largest = RSS[i];
    // The widest packed entry decides the field width. A largest value of 5 gives 3 bits per
    // entry.
    csymbBits = bitLength(largest);
    const uint64_t csymbWords = repair_packed::words(P, csymbBits);
    c_symb = new unsigned int[csymbWords + 1]();
    for (unsigned int i = 0; i < P; ++i) repair_packed::put(c_symb, i, csymbBits, RSS[i]);
    RSS = nullptr;
    std::fprintf(stderr, "\n\n RSS[] array has been compacted with skip_info into c_symb !!!!\n");

    // Every sequence symbol must be a gap or the root of a rule, and
    // offset_src must advance by the gaps each symbol expands to.
    const unsigned int* shape = shapeRank->bitArray;
    // A gap of 0 is rejected, and a rule symbol s maps to shape position s - maxTerminal - 1,
    // which must be a 1 bit below P. With maxTerminal 100, symbol 103 is position 2.
    for (unsigned int k = 0; k < m; ++k) {
        const unsigned int s = get(seq, k, seqBits);
        uint64_t gaps = 1;
        if (s == 0) crp.fail("symbol " + std::to_string(k) + " of the sequence is 0");
        if (s > maxTerminal) {
            const uint64_t p = static_cast<uint64_t>(s) - maxTerminal - 1;
            if (p >= P || !repair_packed::bit(shape, static_cast<unsigned int>(p)))
                crp.fail("symbol " + std::to_string(k) + " of the sequence (" + std::to_string(s) +
                         ") starts no rule of the dictionary");
            gaps = rules.gaps[p];
        }
        // The order test comes first, so the unsigned subtraction cannot wrap. A terminal accounts
        // for exactly one gap.
        if (offset_src[k + 1] < offset_src[k] || offset_src[k + 1] - offset_src[k] != gaps)
            crp.fail("offset_src disagrees with the expansion of symbol " + std::to_string(k));
    }

    // List boundaries, mapped from the gap sequence to the symbols.
    const std::string ptrName = named(base, "%s.ptr.ulongs");
    // The probe gives a missing file the verbatim message on standard output, instead of
    // IndexFile's message on standard error.
    if (FILE* probe = std::fopen(ptrName.c_str(), "rb"))
        std::fclose(probe);
    else
        repair_files::failOnStdout("Error abriendo el archivo " + ptrName + "\n");
    IndexFile ptrFile(ptrName);
    unusedSum = static_cast<int>(ptrFile.u32("the header"));
    nodes = ptrFile.u32("nodes");
    ptrUnused64 = ptrFile.u64("the header");
    ptrUnused64Copy = ptrUnused64;
    // Keeps nodes + 2, the size of ptr2 and ptrs, from wrapping.
    if (nodes > UINT32_MAX - 2) ptrFile.fail("nodes is too large");
    ptrFile.require((static_cast<uint64_t>(nodes) + 1) * 8, "srcPtrs");
    srcPtrs = new uint64_t[static_cast<size_t>(nodes) + 1];
    ptrFile.u64s(srcPtrs, static_cast<uint64_t>(nodes) + 1, "srcPtrs");
    ptrFile.expectEnd();
    for (unsigned int i = 0; i < nodes; ++i)
        if (srcPtrs[i + 1] < srcPtrs[i]) ptrFile.fail("srcPtrs decreases at list " + std::to_string(i + 1));
    // The lists together must cover exactly the gaps the whole sequence expands to.
    if (srcPtrs[nodes] != offset_src[m])
        ptrFile.fail("the lists end at " + std::to_string(srcPtrs[nodes]) +
                     " but the sequence expands to " + std::to_string(offset_src[m]));

    // ptr2[i] is the first symbol whose offset reaches srcPtrs[i]. With offset_src 0,3,5,8 and
    // srcPtrs 0,5,8, ptr2 is 0,2,3 and ptr2[3] = m = 3, and each boundary checks because
    // offset_src[ptr2[i]] is 0,5,8.
    std::vector<unsigned int> ptr2(static_cast<size_t>(nodes) + 2);
    unsigned int k = 0;
    for (unsigned int i = 0; i < nodes; ++i) {
        ptr2[i] = k;
        while (k < m && offset_src[k] < srcPtrs[i + 1]) ++k;
    }
    ptr2[nodes] = k;
    ptr2[nodes + 1] = m;
    // A list boundary inside a symbol would mean a rule spanning two lists.
    for (unsigned int i = 0; i <= nodes; ++i)
        if (offset_src[ptr2[i]] != srcPtrs[i])
            ptrFile.fail("list " + std::to_string(i + 1) + " does not begin on a symbol boundary");

    // Traces of the mapping; ptrs packed to the bit length of m + 1.
    std::fprintf(stderr, "\n offset_src[mi] = %lu, mi vale= %u, m value =%u*******************",
                 static_cast<unsigned long>(offset_src[k]), k, m);
    std::fprintf(stderr, "\n ptr2[nodes] = %u, ptr2[nodes+1]= %u*******************", ptr2[nodes],
                 ptr2[nodes + 1]);
    // m is below UINT32_MAX, so m + 1 fits and ptrBits is at most 32.
    ptrBits = bitLength(static_cast<uint64_t>(m) + 1);
    const uint64_t words = repair_packed::words(static_cast<uint64_t>(nodes) + 2, ptrBits);
    ptrWords = static_cast<unsigned int>(words);
    ptrs = new unsigned int[words + 1]();
    for (unsigned int i = 0; i < nodes + 2; ++i) repair_packed::put(ptrs, i, ptrBits, ptr2[i]);
    std::fprintf(stderr, "\n ptr2[0] = %u", ptr2[0]);
    if (nodes + 2 > 1) std::fprintf(stderr, "\n ptr2[1] = %u", ptr2[1]);
    if (nodes + 2 > 2) std::fprintf(stderr, "\n ptr2[2] = %u", ptr2[2]);
    std::fprintf(stderr, "\n ptr2[nodes] = %u", ptr2[nodes]);
    std::fprintf(stderr, "\n ptr2[nodes+1] = %u", ptr2[nodes + 1]);

    // Only the bare shape bitmap stays; its rank directory goes.
    unsigned int* shapeWords = shapeRank->bitArray;
    const bool owned = shapeRank->ownsArray;
    shapeRank->ownsArray = false;
    delete shapeRank;
    shapeRank = nullptr;
    Rb = new BitMapW32Int(shapeWords, P, owned);
}

// lenPosts is indexed by 1-based list id, with entry 0 set to 0. The file must hold exactly nodes
// u32 values.
void RepairPost::readLenPostings(char* base) {
    IndexFile file(named(base, "%s.lens"));
    file.require(static_cast<uint64_t>(nodes) * 4, "the list lengths");
    lenPosts = new unsigned int[static_cast<size_t>(nodes) + 1];
    lenPosts[0] = 0;
    file.u32s(lenPosts + 1, nodes, "the list lengths");
    file.expectEnd();
    std::fprintf(stderr, "\n loaded lenPosts[] array");
}

// Each grammar list's stored length must equal its gap count, and maxLenPosting must equal the
// longest list. Bitmap lists count toward the longest but skip the gap check. srcPtrs is freed at
// the end, as nothing after the checks uses it.
void RepairPost::checkListLengths(const char* base) {
    const std::string lens = named(base, "%s.lens");
    unsigned int longest = 0;
    for (unsigned int L = 1; L <= nodes; ++L) {
        if (lenPosts[L] > longest) longest = lenPosts[L];
        if (shouldUseBitmap(L)) continue;
        const uint64_t gaps = srcPtrs[L] - srcPtrs[L - 1];
        if (gaps != lenPosts[L])
            repair_files::fail(lens, "list " + std::to_string(L) + " has length " +
                                         std::to_string(lenPosts[L]) + " but its symbols expand to " +
                                         std::to_string(gaps) + " gaps");
        if (lenPosts[L] > static_cast<unsigned int>(maxLenPosting))
            repair_files::fail(named(base, "%s.const"),
                               "maxLenPosting " + std::to_string(maxLenPosting) +
                                   " is below the length of list " + std::to_string(L));
    }
    // longest includes the bitmap lists, so maxLenPosting may match a bitmap list's length.
    if (static_cast<unsigned int>(maxLenPosting) > longest)
        repair_files::fail(named(base, "%s.const"), "maxLenPosting " + std::to_string(maxLenPosting) +
                                                      " exceeds the longest list (" +
                                                      std::to_string(longest) + ")");
    delete[] srcPtrs;
    srcPtrs = nullptr;
}
