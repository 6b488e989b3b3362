// Missing, short and inconsistent index files: each ends the process with
// status 1 and a message naming the file, before any list is read.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

#include "tests/il_repair/child_process.h"
#include "tests/il_repair/collections.h"
#include "tests/support/capture_output.h"

namespace repair_test {
namespace {

// Lists of lengths 10, 6, 9 and 1, called lists 1 to 4 in the messages; only list 1 is longer than
// the threshold used below.
const Lists kLists = {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {0, 2, 4, 6, 8, 10}, {1, 3, 5, 7, 9, 11, 13, 15, 17}, {4}};

struct Damage {
    const char* name;
    std::function<void(const std::string& base)> apply;
    const char* message;  // expected in the output
};

// Cases print as their names in test output.
void PrintTo(const Damage& c, std::ostream* os) { *os << c.name; }

// Offsets within the files.
constexpr uint64_t kCrpSequence = 28;  // after the five 32-bit fields and n
// The leaf count is the 32-bit word at offset 0 of .cdict, and the leaves begin right after it.
constexpr uint64_t kCdictLeaves = 4;

// Each entry damages one file of a freshly written index and gives a fragment of the expected
// message. Fragments are matched as substrings, so most of them leave out the base name. In
// .ptr.ulongs, list k starts at offset 16 + 8 * (k - 1), so 16 + 8 is list 2, 16 + 16 is list 3,
// and 16 + 4 * 8 is the end of list 4. A symbol count far beyond the .crp file's size gets the
// same message as a truncated file. In .bitmappost, 0x7FF differs from a valid word only in bit 0,
// and 0x7FE | 0x1000 sets bits 1 to 10 and 12, eleven bits for list 1's ten ids.
std::vector<Damage> damages() {
    return {
        {"MissingConstants", [](const std::string& b) { std::remove((b + ".const").c_str()); },
         "cannot load damaged_MissingConstants.const: the file cannot be opened"},
        {"ShortConstants", [](const std::string& b) { truncateFile(b + ".const", 10); },
         ".const: the file ends inside maxLenPosting"},
        {"LongConstants", [](const std::string& b) { appendBytes(b + ".const", 4); },
         ".const: 4 bytes follow the last field"},
        {"MaxLenBelowAList", [](const std::string& b) { patchU32(b + ".const", 8, 3); },
         ".const: maxLenPosting 3 is below the length of list 2"},
        {"MaxLenHuge", [](const std::string& b) { patchU32(b + ".const", 8, 2000000000); },
         ".const: maxLenPosting 2000000000 exceeds the longest list (10)"},
        {"MissingSequence", [](const std::string& b) { std::remove((b + ".crp").c_str()); },
         ".crp: the file cannot be opened"},
        {"ShortSequence", [](const std::string& b) { truncateFile(b + ".crp", fileSize(b + ".crp") - 1); },
         ".crp: the file ends inside the sequence"},
        {"HugeSymbolCount", [](const std::string& b) { patchU32(b + ".crp", 16, 0xFFFFFFF0u); },
         ".crp: the file ends inside the sequence"},
        {"WideSymbols", [](const std::string& b) { patchU32(b + ".crp", 12, 40); },
         ".crp: seqBits is 40, above 32"},
        {"SymbolZero", [](const std::string& b) { patchU32(b + ".crp", kCrpSequence, 0); },
         ".crp: symbol 0 of the sequence is 0"},
        {"OffsetsDisagree", [](const std::string& b) { patchU64(b + ".crp", fileSize(b + ".crp") - 8, 1); },
         ".crp: offset_src disagrees with the expansion of symbol"},
        {"MissingDictionary", [](const std::string& b) { std::remove((b + ".cdict").c_str()); },
         ".cdict: the file cannot be opened"},
        {"ShortDictionary", [](const std::string& b) { truncateFile(b + ".cdict", fileSize(b + ".cdict") - 4); },
         ".cdict: the shape bitmap is damaged (load code 28)"},
        {"TooManyLeaves", [](const std::string& b) { patchU32(b + ".cdict", 0, 0x40000000u); },
         ".cdict: the file ends inside the leaves"},
        {"HugeShape",
         [](const std::string& b) { patchU32(b + ".cdict", 4 + 4 * uint64_t{readU32(b + ".cdict", 0)}, 0xFFFFFF00u); },
         ".cdict: the file ends inside the shape bitmap"},
        {"LeafZero", [](const std::string& b) { patchU32(b + ".cdict", kCdictLeaves, 0); },
         ".cdict: the dictionary is inconsistent: the leaf at position 1 holds the symbol 0"},
        {"LeafNamesALeaf", [](const std::string& b) { patchU32(b + ".cdict", kCdictLeaves, 1000000); },
         ".cdict: the dictionary is inconsistent: the leaf at position 1 names symbol 1000000, which starts no rule"},
        // The writer's grammar here: five rule trees of three nodes at
        // positions 0 to 14, the first of two gaps; the largest gap is 5, so
        // rule symbols start at 6.
        {"RuleNamesItself", [](const std::string& b) { patchU32(b + ".cdict", kCdictLeaves, 6); },
         ".cdict: the dictionary is inconsistent: the rule at position 0 refers to itself"},
        {"RuleWithoutChildren",
         [](const std::string& b) {
             // The shape's first word follows the leaves, n and factor; its
             // last position P - 1 is a leaf that becomes a childless rule.
             const uint64_t at = 4 + 4 * uint64_t{readU32(b + ".cdict", 0)} + 8;
             const uint32_t P = readU32(b + ".cdict", at - 8) - 1;
             // 1u << (P - 1) sets bit P - 1 of the shape's first word; the expected position 14
             // puts P at 15 and the word before the shape at 16.
             patchU32(b + ".cdict", at, readU32(b + ".cdict", at) | 1u << (P - 1));
         },
         "the dictionary is inconsistent: the rule at position 14 lacks a child"},
        {"SymbolNamesALeaf", [](const std::string& b) { patchU32(b + ".crp", kCrpSequence, 0x5C9C7); },
         ".crp: symbol 0 of the sequence (7) starts no rule of the dictionary"},
        {"MissingPointers", [](const std::string& b) { std::remove((b + ".ptr.ulongs").c_str()); },
         "Error abriendo el archivo damaged_MissingPointers.ptr.ulongs\n"},
        {"ShortPointers", [](const std::string& b) { truncateFile(b + ".ptr.ulongs", 20); },
         ".ptr.ulongs: the file ends inside srcPtrs"},
        {"PointersPastTheEnd", [](const std::string& b) { patchU64(b + ".ptr.ulongs", 16 + 4 * 8, 999); },
         ".ptr.ulongs: the lists end at 999 but the sequence expands to"},
        {"PointersDecrease", [](const std::string& b) { patchU64(b + ".ptr.ulongs", 16 + 8, 0xFFFFFF); },
         ".ptr.ulongs: srcPtrs decreases at list 2"},
        {"ListInsideASymbol", [](const std::string& b) { patchU64(b + ".ptr.ulongs", 16 + 16, 7); },
         ".ptr.ulongs: list 3 does not begin on a symbol boundary"},
        {"MissingLengths", [](const std::string& b) { std::remove((b + ".lens").c_str()); },
         ".lens: the file cannot be opened"},
        {"ShortLengths", [](const std::string& b) { truncateFile(b + ".lens", 12); },
         ".lens: the file ends inside the list lengths"},
        {"LengthDisagrees", [](const std::string& b) { patchU32(b + ".lens", 4, 5); },
         ".lens: list 2 has length 5 but its symbols expand to 6 gaps"},
        {"MissingBitmaps", [](const std::string& b) { std::remove((b + ".bitmappost").c_str()); },
         "Cannot open file damaged_MissingBitmaps.bitmappost\n"},
        {"ShortBitmapHeader", [](const std::string& b) { truncateFile(b + ".bitmappost", 10); },
         ".bitmappost: the file ends inside its header"},
        {"ShortBitmaps", [](const std::string& b) { truncateFile(b + ".bitmappost", fileSize(b + ".bitmappost") - 4); },
         ".bitmappost: its size does not match 1 bitmaps of 1 words"},
        {"BitmapCountDisagrees", [](const std::string& b) { patchU32(b + ".bitmappost", 12, 2); },
         ".bitmappost: it holds 2 bitmaps for 1 lists longer than the threshold"},
        {"BitmapTooWide", [](const std::string& b) { patchU32(b + ".bitmappost", 4, 33); },
         ".bitmappost: bitsPerBitmap exceeds the bits of wordsPerBitmap words"},
        {"BitmapBitZero", [](const std::string& b) { patchU32(b + ".bitmappost", 16, 0x7FF); },
         ".bitmappost: the bitmap of list 1 sets bit 0"},
        {"BitmapCountsWrong", [](const std::string& b) { patchU32(b + ".bitmappost", 16, 0x7FE | 0x1000); },
         ".bitmappost: the bitmap of list 1 holds 11 documents for a length of 10"},
    };
}

class DamagedFiles : public ::testing::TestWithParam<Damage> {};

// Each case writes its own index under its own base name, so damage from one case never reaches
// another.
TEST_P(DamagedFiles, EndTheProcessNamingTheFile) {
    const Damage& d = GetParam();
    const std::string base = std::string("damaged_") + d.name;
    WriterOptions options;
    options.threshold = 9;  // list 1 (10 ids) is the one bitmap
    writeIndex(base, kLists, options);
    d.apply(base);
    // The constructor ends the process on these files, hence the child; the message may reach
    // either stream, so both are searched.
    const ChildResult child = runInChild([&] { RepairPost post(const_cast<char*>(base.c_str())); });
    EXPECT_EQ(child.exitStatus, 1);
    EXPECT_NE((child.out + child.err).find(d.message), std::string::npos)
        << "stdout: " << child.out << "\nstderr: " << child.err;
}

// The same load through tryLoad ends nothing: it hands back null and the
// message, and frees what the steps before the failure had made (the
// sanitizer build checks for leaks).
TEST_P(DamagedFiles, TryLoadReportsTheMessage) {
    const Damage& d = GetParam();
    const std::string base = std::string("damaged_try_") + d.name;
    WriterOptions options;
    options.threshold = 9;
    writeIndex(base, kLists, options);
    d.apply(base);
    // "(none)" is what the failure output shows if tryLoad never writes a message.
    std::string error = "(none)";
    RepairPost* post = nullptr;
    capture_output([&] { post = RepairPost::tryLoad(const_cast<char*>(base.c_str()), &error); });
    EXPECT_EQ(post, nullptr);
    // Deleting a null pointer does nothing; this line only frees an object if tryLoad wrongly
    // returned one.
    delete post;
    std::string expected = d.message;
    const size_t named = expected.find("damaged_");
    // Messages that name the file expect damaged_<name>, but this load used damaged_try_<name>, so
    // "try_" goes in after the eight characters of "damaged_".
    if (named != std::string::npos) expected.insert(named + 8, "try_");
    EXPECT_NE(error.find(expected), std::string::npos) << error;
}

// Each case's name becomes its test-name suffix.
INSTANTIATE_TEST_SUITE_P(Files, DamagedFiles, ::testing::ValuesIn(damages()),
                         [](const ::testing::TestParamInfo<Damage>& info) { return info.param.name; });

// The undamaged files load, so each failure above comes from its damage.
TEST(DamagedFilesControl, UndamagedFilesLoad) {
    WriterOptions options;
    options.threshold = 9;
    writeIndex("undamaged", kLists, options);
    // The load uses the same writer options as the damaged cases and runs in a child, so a failure
    // ends only the child and shows as a nonzero status.
    const ChildResult child = runInChild([] { RepairPost post(const_cast<char*>("undamaged")); });
    EXPECT_EQ(child.exitStatus, 0) << child.err;
}

}  // namespace
}  // namespace repair_test
