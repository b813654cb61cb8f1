/*
 * Runs one subcommand per process. The groups' tables are joined into one list, the first entry
 * whose name equals argv[1] is run between NET_Startup and NET_Cleanup, and its return value
 * becomes the exit status. Fail gives 1 and Usage 2, so a script can tell a failed run from a
 * mistyped one.
 */
#include "cli.h"

#include "Pallox.h"

#include <cstdio>
#include <cstring>

namespace cli {

int Fail(const std::string& message) {
    std::fprintf(stderr, "pallox-cli: %s\n", message.c_str());
    return 1;
}

}  // namespace cli

namespace {

std::vector<cli::Subcommand> AllSubcommands() {
    std::vector<cli::Subcommand> all;
    for (auto group : {cli::DeviceSubcommands, cli::TransferSubcommands, cli::DiscoverySubcommands,
                       cli::StreamSubcommands, cli::ClipSubcommands, cli::TalkSubcommands,
                       cli::PlaySubcommands, cli::ViewSubcommands, cli::SnapshotSubcommands})
        for (const cli::Subcommand& subcommand : group()) all.push_back(subcommand);
    return all;
}

int Usage(const std::vector<cli::Subcommand>& subcommands) {
    std::fprintf(stderr, "usage:\n");
    for (const cli::Subcommand& s : subcommands)
        std::fprintf(stderr, "  pallox-cli %s %s\n", s.name, s.usage);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<cli::Subcommand> subcommands = AllSubcommands();
    if (argc < 2) return Usage(subcommands);
    for (const cli::Subcommand& s : subcommands) {
        if (std::strcmp(argv[1], s.name) != 0) continue;
        // Started without an event callback, so a subcommand such as play can still give its own
        // in a second NET_Startup.
        if (NET_Startup(0, 0, nullptr, 0) != 1) return cli::Fail("the library did not start");
        // Skips the program and subcommand names: argc 3 leaves a span of one argument.
        int status = s.run(std::span<char*>(argv + 2, static_cast<size_t>(argc - 2)));
        NET_Cleanup();
        return status;
    }
    std::fprintf(stderr, "pallox-cli: unknown subcommand '%s'\n", argv[1]);
    return Usage(subcommands);
}
