// build_il: the source lists go to a temporary file, four build programs
// run through the shell and leave the index files under "filename", and the
// index is loaded from them.  Every fatal step prints its message and ends
// the process with status 1.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "il/parameters.h"
#include "il_repair/ilistimp.h"
#include "il_repair/repair_handle.h"

namespace {

// Defaults used for every key the params string leaves out; an empty path string means that
// program was not given.
struct BuildParameters {
    char filename[IL_TEXT_VALUE_SIZE] = "";
    unsigned int lenBitmapDiv = 1;
    unsigned int maxMemRepair = 500000000;
    unsigned int replacesPerIter = 1000;
    double repairBreak = 59.0;
    char path2convert[IL_TEXT_VALUE_SIZE] = "";
    char path2build_bitmap[IL_TEXT_VALUE_SIZE] = "";
    char path2build_index[IL_TEXT_VALUE_SIZE] = "";
    char path2irepairbrandel[IL_TEXT_VALUE_SIZE] = "";
    char path2compress_dictionary[IL_TEXT_VALUE_SIZE] = "";
};

enum Key {
    FILENAME, LEN_BITMAP_DIV, MAX_MEM_REPAIR, REPLACES_PER_ITER, REPAIR_BREAK, PATH2CONVERT,
    PATH2BUILD_BITMAP, PATH2BUILD_INDEX, PATH2IREPAIRBRANDEL, PATH2COMPRESS_DICTIONARY
};
const char* const kKeys[] = {"filename",         "lenBitmapDiv",      "maxMemRepair",
                             "replacesPerIter",  "repairBreak",       "path2convert",
                             "path2build_bitmap", "path2build_index", "path2irepairbrandel",
                             "path2compress_dictionary"};

// strtol parsing with no error check: text that is not a number gives 0, and a negative value
// wraps around when cast to unsigned int.
unsigned int decimal(const char* value) {
    return static_cast<unsigned int>(std::strtol(value, nullptr, 10));
}

// Called once for each recognised key/value pair; a key given twice keeps its last value.
void set_parameter(int key, const char* value, void* context) {
    auto* p = static_cast<BuildParameters*>(context);
    switch (key) {
        case FILENAME: il_copy_text_value(p->filename, value); break;
        case LEN_BITMAP_DIV: p->lenBitmapDiv = decimal(value); break;
        case MAX_MEM_REPAIR: p->maxMemRepair = decimal(value); break;
        case REPLACES_PER_ITER: p->replacesPerIter = decimal(value); break;
        case REPAIR_BREAK: p->repairBreak = std::strtod(value, nullptr); break;
        case PATH2CONVERT: il_copy_text_value(p->path2convert, value); break;
        case PATH2BUILD_BITMAP: il_copy_text_value(p->path2build_bitmap, value); break;
        case PATH2BUILD_INDEX: il_copy_text_value(p->path2build_index, value); break;
        case PATH2IREPAIRBRANDEL: il_copy_text_value(p->path2irepairbrandel, value); break;
        case PATH2COMPRESS_DICTIONARY: il_copy_text_value(p->path2compress_dictionary, value); break;
    }
}

// printf into a std::string, whatever its length.
template <class... Args>
std::string format(const char* pattern, Args... args) {
    // The first call only measures the length; a negative result (an encoding error) gives an
    // empty string.
    const int n = std::snprintf(nullptr, 0, pattern, args...);
    std::string text(n > 0 ? static_cast<size_t>(n) : 0, '\0');
    // The size passed includes the terminating null, which std::string keeps past its last
    // character, so the whole text fits.
    std::snprintf(&text[0], text.size() + 1, pattern, args...);
    return text;
}

// Ends the process with status 1 once the message is flushed.
[[noreturn]] void stop_on_stdout(const char* message) {
    std::printf("%s\n", message);
    std::fflush(stdout);
    std::exit(1);
}

// stdout is flushed first so that earlier progress lines appear before the error text on a shared
// terminal.
[[noreturn]] void stop_on_stderr(const std::string& message) {
    std::fflush(stdout);
    std::fprintf(stderr, "%s", message.c_str());
    std::fflush(stderr);
    std::exit(1);
}

// Runs a command through the shell.  It fails when the shell cannot be run
// and also when the program does not end with status 0: a build step that
// failed must not pass for one that succeeded.
bool run(const std::string& command) {
    std::printf("\n=============================");
    std::printf("\n%s", command.c_str());
    std::fflush(stdout);
    // system returns -1 when no shell could be started; otherwise the status must show a normal
    // exit with code 0, so a program killed by a signal also counts as failed.
    const int status = std::system(command.c_str());
    return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Removes any file of that name, then writes the source words in one
// block; false when fewer than `words` words could be written.
bool write_source(const std::string& name, const unsigned int* source, il_ulong words) {
    // Removed first so that nothing left from an earlier run remains under the temporary name.
    std::remove(name.c_str());
    FILE* file = std::fopen(name.c_str(), "wb");
    if (file == nullptr) return false;
    const size_t written = std::fwrite(source, sizeof(unsigned int), words, file);
    // fclose can fail while writing buffered data, so a short write and a failed close both count
    // as failure.
    const bool closed = std::fclose(file) == 0;
    return written == words && closed;
}

// One step that reads the temporary source file: write it, run the
// program, remove it.
void run_with_source(const std::string& tmp, const unsigned int* source, il_ulong words,
                     const char* unwritten, const std::string& command, const char* failure) {
    // The file is written again for each step, because the step before removed it.
    if (!write_source(tmp, source, words))
        stop_on_stderr(format(unwritten, static_cast<unsigned long>(words)));
    const bool ok = run(command);
    // Removed whether or not the program succeeded, before the process may stop.
    std::remove(tmp.c_str());
    if (!ok) stop_on_stderr(failure);
}

// The two texts are formatted in two steps each, as the first half of each
// names more values than one format should carry.
void print_parameters(const BuildParameters& p) {
    const std::string size = format("\"lenBitmapDiv=%u; maxMemRepair= %u (bytes)", p.lenBitmapDiv,
                                    p.maxMemRepair);
    const std::string method =
        format("%s; replacesPerIter = %u; repairBreak=%2.8f %%; filename =%s\"", size.c_str(),
               p.replacesPerIter, p.repairBreak, p.filename);
    std::printf("\n Build parameters of method: %s", method.c_str());
    const std::string first =
        format("\"path2convert=%s; path2build_bitmap= %s ", p.path2convert, p.path2build_bitmap);
    const std::string paths =
        format("%s; path2build_index = %s; path2irepairbrandel=%s; path2compress_dictionary=%s \"",
               first.c_str(), p.path2build_index, p.path2irepairbrandel, p.path2compress_dictionary);
    std::printf("\n ** build-required PATHS: %s\n", paths.c_str());
}

}  // namespace

// The handle is stored in *index before any step runs; every failure below ends the process
// instead of returning.
extern "C" int build_il(unsigned int* source, il_ulong words, char* params, void** index) {
    std::printf("\n CALL TO BUILD_IL !!\n");
    RepairHandle* handle = repair_new_handle();
    *index = handle;

    BuildParameters p;
    if (params != nullptr) {
        int ntokens;
        char** tokens;
        parse_parameters_il(params, IL_PARAMETER_DELIMITERS, &ntokens, &tokens);
        il_scan_pairs(ntokens, tokens, kKeys, sizeof kKeys / sizeof kKeys[0], set_parameter, &p);
        free_parameters_il(ntokens, tokens);
    }
    print_parameters(p);

    // The process id keeps two processes that build under the same filename apart; with filename
    // "idx" and pid 123 the name is "idx..tmp..123".
    const std::string tmp = format("%s.%s.%u", p.filename, ".tmp.", static_cast<unsigned int>(getpid()));

    // The converter receives the temporary file, the output base name and lenBitmapDiv; the bitmap
    // builder receives the same file and base name.
    if (p.path2convert[0] == '\0')
        stop_on_stdout("\n Path to **converter program** not provided: I cannot continue");
    run_with_source(tmp, source, words,
                    "\n ilistimp: unable to write tmp_source_data (%lu bytes): to convert\n",
                    format("%s %s %s %u", p.path2convert, tmp.c_str(), p.filename, p.lenBitmapDiv),
                    "\n call to conversion program failed. Program will now exit!!\n");

    if (p.path2build_bitmap[0] == '\0')
        stop_on_stdout("\n Path to **build_bitmap program** not provided: I cannot continue");
    run_with_source(tmp, source, words,
                    "\n ilistimp: unable to write tmp_source_data (%lu bytes): to buildbitmap\n",
                    format("%s %s %s", p.path2build_bitmap, tmp.c_str(), p.filename),
                    "\n call to build_bitmap program failed. Program will now exit!!\n");

    if (p.path2build_index[0] == '\0')
        stop_on_stdout(
            "\n Path to **build_index program  OR TO Brandel's iRepair** not provided: I cannot continue");
    std::string command;
    // Setting the path2irepairbrandel key chooses the first command form, which adds that path as
    // a last argument; the other form passes only the shared arguments.
    if (p.path2irepairbrandel[0] != '\0') {
        std::printf("\n\n@@@ Uses Brandel's Repair for compression\n");
        command = format("%s %s %u %u %2.15f %s", p.path2build_index, p.filename, p.maxMemRepair,
                         p.replacesPerIter, p.repairBreak, p.path2irepairbrandel);
    } else {
        std::printf("\n\n@@@ Uses Halvors's Aprox Repair for compression\n");
        command = format("%s %s %u %u %2.15f ", p.path2build_index, p.filename, p.maxMemRepair,
                         p.replacesPerIter, p.repairBreak);
    }
    // The index and dictionary steps work only from the files under p.filename, so they need no
    // temporary source file.
    if (!run(command))
        stop_on_stderr("\n call to build_index program failed. Program will now exit!!\n");

    if (p.path2compress_dictionary[0] == '\0')
        stop_on_stdout("\n Path to **compress_dictionary program** not provided: I cannot continue");
    if (!run(format("%s %s ", p.path2compress_dictionary, p.filename)))
        stop_on_stderr("\n call to compress_dictionary program failed. Program will now exit!!\n");

    // The six index files are read here; by the RepairPost header, a missing or inconsistent file
    // ends the process with status 1.
    handle->post = new RepairPost(p.filename);
    std::printf("\n THE INDEX HAS BEEN BUILT SUCCESFULLY: %s\n", p.filename);
    return 0;
}
