// The sub-commands PAPPL 1.3's main loop gets wrong, run before it: `delete` and `default`
// (1.3 reports printer-id 0 for a printer added since the server started, so its own clients
// cannot name it), `devices` (1.3 aborts in Avahi without avahi-daemon) and `drivers` (1.3
// makes a whole system, state and port, to list a table).
#pragma once

#include <pappl/pappl.h>

#include <optional>
#include <string>
#include <vector>

struct Subcommand {
    std::string name;
    std::string printer;  // -d
    std::string uri;      // -u
    std::string fault;    // a usage fault, said instead of running
};

// One of ours, or nothing when the command line is PAPPL's to run (its other sub-commands,
// --help, --version, and the faults its own parser reports).
std::optional<Subcommand> OwnSubcommand(int argc, char* argv[]);

// Runs it; returns the exit status.
int RunSubcommand(const char* base, const Subcommand& command,
                  const std::vector<pappl_pr_driver_t>& drivers);
