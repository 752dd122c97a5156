// Loads libcups and every library it brings, as the filter does before its first step, and
// does nothing else: what any CUPS filter linked with libcups pays per job.
#include <cups/cups.h>
#include <stddef.h>

int main(void) {
    return cupsGetOption("", 0, NULL) != NULL;
}
