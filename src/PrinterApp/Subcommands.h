// The sub-commands PAPPL 1.3's main loop gets wrong, run before it: `delete` and `default`
// (1.3 reports printer-id 0 for a printer added since the server started, so its own clients
// cannot name it), `devices` (1.3 aborts in Avahi without avahi-daemon) and `drivers` (1.3
// makes a whole system, state and port, to list a table). `server` stays PAPPL's, but not while
// a server answers on its control socket (a second takes the socket over and shares the state).
#pragma once

#include <pappl/pappl.h>

#include <string>
#include <vector>

struct Subcommand {
    std::string name;     // empty for --help, --version and what PAPPL's parser refuses
    bool ours = false;    // run here, not by PAPPL
    std::string printer;  // -d
    std::string uri;      // -u
    std::string fault;    // a usage fault of ours, said instead of running
};

// The command line as PAPPL's main loop reads it.
Subcommand ReadCommandLine(int argc, char* argv[]);

// Whether a server answers on the control socket a server of this user takes.
bool ServerRunning(const char* base);

// Runs one of ours; returns the exit status.
int RunSubcommand(const char* base, const Subcommand& command,
                  const std::vector<pappl_pr_driver_t>& drivers);
