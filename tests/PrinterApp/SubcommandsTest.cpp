/*
 * Feeds command lines to ReadCommandLine and compares the sub-command, printer, URI and fault text
 * it reports. Each row is split at blanks into an argv like the one main receives. A row with an
 * empty name stands for a line left to PAPPL, and its other fields are not compared.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "PrinterApp/Subcommands.h"

namespace {

// The command line as PAPPL reads it: option values are no sub-command, ours run here with
// their options checked, PAPPL keeps the rest and what its parser refuses.
TEST(Subcommands, CommandLineReadsAsPapplReadsIt) {
    struct Row {
        const char* line;
        const char* name;
        // True even when the options are wrong: "delete -j 3 -d card" is still ours, keeps its
        // printer and reports the fault.
        bool ours;
        const char* printer;
        const char* uri;
        const char* fault;
    };
    // In "-d devices delete" the word "devices" is the value of -d, so the sub-command is
    // "delete".
    const Row rows[] = {
        {"delete -d card", "delete", true, "card", "", ""},
        {"-d devices delete", "delete", true, "devices", "", ""},
        {"delete -u ipp://h:1/ipp/print/c", "delete", true, "", "ipp://h:1/ipp/print/c", ""},
        {"default", "default", true, "", "", ""},
        {"devices", "devices", true, "", "", ""},
        {"shutdown -u ipp://h:1/", "shutdown", true, "", "ipp://h:1/", ""},
        {"submit -t delete -d card file.pdf", "submit", false, "card", "", ""},
        {"server -o server-port=9 -o log-level=debug", "server", false, "", "", ""},
        {"delete -j 3 -d card", "delete", true, "card", "",
         "Sub-command 'delete' takes no option '-j'."},
        {"devices -o verbose", "devices", true, "", "",
         "Sub-command 'devices' takes no option '-o'."},
        {"drivers file.pdf", "drivers", true, "", "",
         "Sub-command 'drivers' does not accept files."},
        {"delete -d card -- file.pdf", "delete", true, "card", "",
         "Sub-command 'delete' does not accept files."},
        // PAPPL's own: help, an unknown option, an option without its value.
        {"delete --help", "", false, "", "", ""},
        {"delete -x", "", false, "", "", ""},
        {"delete -d", "", false, "", "", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        // The first word is the program's name, as in main's argv.
        std::vector<std::string> words = {"zavcp-printer-app"};
        std::istringstream in(row.line);
        for (std::string word; in >> word;)
            words.push_back(word);
        // Filled only after words is complete, because adding a word could move the strings and
        // leave earlier pointers dangling.
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(&word[0]);
        // No null pointer follows the last argument here, so the count alone marks the end.
        Subcommand command = ReadCommandLine(static_cast<int>(argv.size()), argv.data());
        EXPECT_EQ(command.name, row.name);
        EXPECT_EQ(command.ours, row.ours);
        if (command.name.empty())
            continue;
        EXPECT_EQ(command.printer, row.printer);
        EXPECT_EQ(command.uri, row.uri);
        EXPECT_EQ(command.fault, row.fault);
    }
}

}  // namespace
