// The subcommands of cilt; each adds itself to the application.
#ifndef TOOLS_CILT_COMMANDS_H
#define TOOLS_CILT_COMMANDS_H

#include <CLI/CLI.hpp>

namespace cilt {

// Options every command that calls a library shares.
struct CommonOptions {
    bool verbose = false;  // library traces on the terminal instead of the log
};

void add_collection_command(CLI::App& app, CommonOptions& common);
void add_queries_command(CLI::App& app, CommonOptions& common);
void add_index_commands(CLI::App& app, CommonOptions& common);  // build info extract intersect query
void add_compare_command(CLI::App& app, CommonOptions& common);
void add_lz_commands(CLI::App& app, CommonOptions& common);
void add_sa_commands(CLI::App& app, CommonOptions& common);

}  // namespace cilt

#endif
