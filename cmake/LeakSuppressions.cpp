// Leak reports the sanitizer build ignores: libcups 2.4.2 does not free the two-sided choice
// names it caches for a PPD with a Duplex option (_ppdCacheDestroy misses them); PAPPL 1.3
// does not free the footer of its web pages, nor what its main loop parses and connects with.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:_ppdCacheCreateWithPPD\nleak:papplSystemSetFooterHTML\nleak:papplMainloop\n";
}

// Quiet about it: the filter's standard error is the spooler's.
extern "C" const char* __lsan_default_options() {
    return "print_suppressions=0";
}
