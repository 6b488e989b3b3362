// cilt: compressed inverted lists and texts from the shell.  Subcommands turn
// a collection into source lists, build, inspect and query inverted-list
// indexes with any of the methods, compare them all, parse texts with LZ77
// and LZ-End, and index texts with a suffix array.
#include <CLI/CLI.hpp>
#include <cstdio>

#include "tools/cilt/commands.h"
#include "tools/cilt/failure.h"
#include "tools/cilt/trace_log.h"

int main(int argc, char** argv) {
    using namespace cilt;
    CLI::App app{"cilt: compressed inverted lists and texts (Golomb-Rice, byte codes + LZMA, Re-Pair; "
                 "LZ77 and LZ-End parses; suffix-array index)",
                 "cilt"};
    app.require_subcommand(1);
    app.set_help_all_flag("--help-all", "Print the help of every subcommand");
    CommonOptions common;
    app.add_flag("-v,--verbose", common.verbose,
                 "show the libraries' own trace lines instead of sending them to a log file")
        ->trigger_on_parse();
    add_collection_command(app, common);
    add_queries_command(app, common);
    add_index_commands(app, common);
    add_compare_command(app, common);
    add_lz_commands(app, common);
    add_sa_commands(app, common);
    // --verbose is accepted after the subcommand too.
    for (CLI::App* sub : app.get_subcommands({})) sub->fallthrough();
    for (CLI::App* sub : app.get_subcommands({}))
        for (CLI::App* inner : sub->get_subcommands({})) inner->fallthrough();

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        if (e.get_exit_code() == 0) return app.exit(e);
        std::fprintf(stderr, "cilt: usage error: %s\nRun 'cilt --help' or 'cilt COMMAND --help'.\n", e.what());
        return kUsage;
    } catch (const UsageError& e) {
        std::fprintf(err(), "cilt: usage error: %s\n", e.what());
        return kUsage;
    } catch (const Failure& e) {
        std::fprintf(err(), "cilt: error: %s\n", e.what());
        std::fflush(out());
        return kFailure;
    } catch (const std::exception& e) {
        std::fprintf(err(), "cilt: error: %s\n", e.what());
        std::fflush(out());
        return kFailure;
    }
    std::fflush(out());
    return kSuccess;
}
