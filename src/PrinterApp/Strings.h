// The application's texts in the languages of its PPDs: the web interface's names of the
// vendor attributes and their values, and the application's own pages.
#pragma once

#include <pappl/pappl.h>

// Registers the texts of every language with the system, for its web pages and its clients.
void AddStrings(pappl_system_t* system);
