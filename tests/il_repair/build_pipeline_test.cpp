// build_il's steps with stand-in programs from the shell (true, false,
// echo): which step stops, with which message and status, and the command
// lines it runs.  Each build runs in a child process, since the fatal
// steps end the process.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "il_repair/ilistimp.h"
#include "tests/il_repair/child_process.h"

namespace repair_test {
namespace {

// Nine words: two lists, the largest id 9, then a list of length 2, {1, 4}, and one of length 3,
// {0, 5, 9}. The converter test compares its copied file with these words.
std::vector<unsigned int> kSource = {2, 9, 2, 1, 4, 3, 0, 5, 9};

ChildResult build(const std::string& params) {
    return runInChild([&] {
        void* index = nullptr;
        // An empty parameter string is passed as a null pointer, so NoParameters calls build_il
        // with no options at all.
        build_il(kSource.data(), kSource.size(), params.empty() ? nullptr : const_cast<char*>(params.c_str()), &index);
    });
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

struct Stop {
    const char* name;
    const char* params;
    const char* message;
    // As the table sets it, missing-path messages are expected on stdout and failure messages on
    // stderr.
    bool onStdout;
    // The number of separator lines expected, one for each command printed before the build stops.
    unsigned int commandsRun;
};

// Each case adds paths in pipeline order, and the shell's true and false make a step succeed or
// fail. A path to a program that does not exist counts as a failed call after one command. A
// filename inside a missing folder stops the build before any command runs.
const Stop kStops[] = {
    {"NoParameters", "", "\n Path to **converter program** not provided: I cannot continue\n", true, 0},
    {"OnlyConverter", "filename=b path2convert=true",
     "\n Path to **build_bitmap program** not provided: I cannot continue\n", true, 1},
    {"BrandelWithoutCompressor", "filename=b path2convert=true path2build_bitmap=true path2irepairbrandel=x",
     "\n Path to **build_index program  OR TO Brandel's iRepair** not provided: I cannot continue\n", true, 2},
    {"NoDictionaryCompressor", "filename=b path2convert=true path2build_bitmap=true path2build_index=true",
     "\n Path to **compress_dictionary program** not provided: I cannot continue\n", true, 3},
    {"ConverterFails", "filename=b path2convert=false",
     "\n call to conversion program failed. Program will now exit!!\n", false, 1},
    {"BitmapBuilderFails", "filename=b path2convert=true path2build_bitmap=false",
     "\n call to build_bitmap program failed. Program will now exit!!\n", false, 2},
    {"CompressorFails", "filename=b path2convert=true path2build_bitmap=true path2build_index=false",
     "\n call to build_index program failed. Program will now exit!!\n", false, 3},
    {"DictionaryCompressorFails",
     "filename=b path2convert=true path2build_bitmap=true path2build_index=true path2compress_dictionary=false",
     "\n call to compress_dictionary program failed. Program will now exit!!\n", false, 4},
    {"TemporaryFileUnwritable", "filename=no_such_folder/b path2convert=true",
     "\n ilistimp: unable to write tmp_source_data (9 bytes): to convert\n", false, 0},
    {"ProgramMissing", "filename=b path2convert=./no_such_program",
     "\n call to conversion program failed. Program will now exit!!\n", false, 1},
};

class BuildStops : public ::testing::TestWithParam<Stop> {};

TEST_P(BuildStops, AtTheRightStepWithStatusOne) {
    const Stop& s = GetParam();
    const ChildResult child = build(s.params);
    EXPECT_EQ(child.exitStatus, 1);
    EXPECT_TRUE(contains(s.onStdout ? child.out : child.err, s.message)) << child.out << child.err;
    size_t runs = 0;
    // Searching again from at + 1 finds each separator once, so runs counts the printed commands.
    for (size_t at = child.out.find("\n=============================\n"); at != std::string::npos;
         at = child.out.find("\n=============================\n", at + 1))
        ++runs;
    EXPECT_EQ(runs, s.commandsRun);
    // rfind starting at position 0 can only match at the start, so stdout must begin with this
    // banner.
    EXPECT_EQ(child.out.rfind("\n CALL TO BUILD_IL !!\n", 0), 0u);
    // The temporary source file never outlives its step.
    EXPECT_NE(access(("b..tmp.." + std::to_string(child.pid)).c_str(), F_OK), 0);
}

// The name field becomes the test-name suffix, so each name must be a valid identifier.
INSTANTIATE_TEST_SUITE_P(Steps, BuildStops, ::testing::ValuesIn(kStops),
                         [](const ::testing::TestParamInfo<Stop>& info) { return info.param.name; });

TEST(BuildPipeline, PrintsParametersAndCommandLines) {
    // The ';' after filename and the blanks both separate parameters.
    const ChildResult child = build(
        "filename=idx; lenBitmapDiv=4 maxMemRepair=1000 replacesPerIter=7 repairBreak=2.5 "
        "path2convert=echo path2build_bitmap=echo path2build_index=echo path2irepairbrandel=brandel");
    const std::string tmp = "idx..tmp.." + std::to_string(child.pid);
    // maxMemRepair is printed with a blank after '=', and repairBreak with eight decimals.
    EXPECT_TRUE(contains(child.out,
                         "\n Build parameters of method: \"lenBitmapDiv=4; maxMemRepair= 1000 (bytes); "
                         "replacesPerIter = 7; repairBreak=2.50000000 %; filename =idx\""));
    EXPECT_TRUE(contains(child.out,
                         "\n ** build-required PATHS: \"path2convert=echo; path2build_bitmap= echo ; "
                         "path2build_index = echo; path2irepairbrandel=brandel; path2compress_dictionary= \"\n"));
    // The temporary file name is the index name, "..tmp.." and the child's pid, so the test
    // rebuilds it from child.pid.
    EXPECT_TRUE(contains(child.out, "\n=============================\necho " + tmp + " idx 4"));
    EXPECT_TRUE(contains(child.out, "\n=============================\necho " + tmp + " idx"));
    EXPECT_TRUE(contains(child.out, "\n\n@@@ Uses Brandel's Repair for compression\n"));
    // With path2irepairbrandel set, the compression command takes filename, maxMemRepair,
    // replacesPerIter, repairBreak with fifteen decimals, and the Brandel path last.
    EXPECT_TRUE(contains(child.out, "\necho idx 1000 7 2.500000000000000 brandel"));
    EXPECT_EQ(child.exitStatus, 1);  // no dictionary compressor
}

TEST(BuildPipeline, HalvorsCommandEndsInABlank) {
    const ChildResult child = build("filename=idx path2convert=true path2build_bitmap=true path2build_index=true");
    EXPECT_TRUE(contains(child.out, "\n\n@@@ Uses Halvors's Aprox Repair for compression\n"));
    // Without the Brandel path the command carries 500000000, 1000 and 59 and an empty last
    // argument, hence the blank before the next message.
    EXPECT_TRUE(contains(child.out, "\ntrue idx 500000000 1000 59.000000000000000 \n Path to **compress"));
}

TEST(BuildPipeline, EmptyFilenameGivesADottedTemporaryName) {
    const ChildResult child = build("path2convert=echo");
    // With no filename the temporary name is just "..tmp.." and the pid, and the empty name shows
    // as two blanks between the arguments.
    EXPECT_TRUE(contains(child.out, "\necho ..tmp.." + std::to_string(child.pid) + "  1"));
}

TEST(BuildPipeline, ConverterReadsTheSourceWordForWord) {
    // The converter copies its input aside, so the test can compare it.
    FILE* script = std::fopen("copy_source.sh", "w");
    // The script copies its first argument, the temporary file, to its second, the index name.
    std::fputs("#!/bin/sh\ncp \"$1\" \"$2\"\n", script);
    std::fclose(script);
    chmod("copy_source.sh", 0755);
    // The build stops for want of a build_bitmap path only after the converter has run, so the
    // copy already exists.
    build("filename=copy path2convert=./copy_source.sh");
    FILE* copy = std::fopen("copy", "rb");
    ASSERT_NE(copy, nullptr);
    // One extra word of room lets fread show that the file holds exactly nine words.
    std::vector<unsigned int> words(kSource.size() + 1);
    EXPECT_EQ(std::fread(words.data(), 4, words.size(), copy), kSource.size());
    std::fclose(copy);
    // The extra slot was never filled, so it is dropped before the comparison.
    words.pop_back();
    EXPECT_EQ(words, kSource);
}

}  // namespace
}  // namespace repair_test
