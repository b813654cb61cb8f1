// pallox-cli: a command-line host of libPallox.so. Each subcommand group lives in a file of its
// own and contributes entries to the dispatch table of main.cpp.
#pragma once

#include <span>
#include <string>
#include <vector>

namespace cli {

struct Subcommand {
    const char* name;
    const char* usage;                  // arguments after the name
    int (*run)(std::span<char*> args);  // exit status
};

std::vector<Subcommand> DeviceSubcommands();
std::vector<Subcommand> TransferSubcommands();
std::vector<Subcommand> DiscoverySubcommands();
std::vector<Subcommand> StreamSubcommands();
std::vector<Subcommand> ClipSubcommands();
std::vector<Subcommand> TalkSubcommands();
std::vector<Subcommand> PlaySubcommands();
std::vector<Subcommand> ViewSubcommands();
std::vector<Subcommand> SnapshotSubcommands();

// Reports a failure on stderr and returns exit status 1.
int Fail(const std::string& message);

}  // namespace cli
