// zavcp-pdforient: the CUPS pre-filter of PDF jobs (PostScript ones too, which reach it as
// PDF), run before pdftopdf. It turns over the pages pdftopdf would print upside down for the
// job's orientation options, so that every page prints as it would without them. Any other
// job, and a document it cannot read, passes unchanged.
//
// Usage: zavcp-pdforient job-id user title copies options [file]
#include <cups/ppd.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>
#include <string>

#include "PageTurn.h"

// CUPS marks the PPD interface deprecated, yet it is how a filter reads its queue's PPD.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace {

// The document types whose pages keep the shape they were made with. Text is laid out by
// texttopdf for the orientation asked, which is left to pdftopdf as before.
bool OwnPageShapes(const char* type) {
    return type != nullptr &&
           (strcmp(type, "application/pdf") == 0 || strcmp(type, "application/postscript") == 0);
}

// pdftopdf's landscape turn, in degrees anticlockwise, from the queue's PPD.
int LandscapeTurn() {
    const char* path = getenv("PPD");
    ppd_file_t* ppd = path != nullptr ? ppdOpenFile(path) : nullptr;
    // libcups takes Minus90 when the PPD names none; so does this without a PPD.
    int turn = ppd == nullptr || ppd->landscape < 0 ? 270 : 90;
    ppdClose(ppd);
    return turn;
}

bool ReadAll(int fd, std::string& data) {
    char buf[65536];
    for (;;) {
        ssize_t got = read(fd, buf, sizeof buf);
        if (got > 0)
            data.append(buf, static_cast<size_t>(got));
        else if (got == 0)
            return true;
        else if (errno != EINTR)
            return false;
    }
}

bool WriteAll(const char* data, size_t size) {
    return fwrite(data, 1, size, stdout) == size && fflush(stdout) == 0;
}

// Streams the document through untouched.
bool Copy(int fd) {
    char buf[65536];
    for (;;) {
        ssize_t got = read(fd, buf, sizeof buf);
        if (got == 0)
            return true;
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 || !WriteAll(buf, static_cast<size_t>(got)))
            return false;
    }
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc < 6 || argc > 7) {
        fputs("Usage: zavcp-pdforient job-id user title copies options [file]\n", stderr);
        return 1;
    }
    int fd = 0;
    if (argc == 7 && (fd = open(argv[6], O_RDONLY | O_CLOEXEC)) < 0) {
        fprintf(stderr, "ERROR: Unable to open the document (%s).\n", strerror(errno));
        return 1;
    }
    int landscapeTurn = LandscapeTurn();
    int turn = OwnPageShapes(getenv("CONTENT_TYPE"))
                   ? pdforient::RequestedTurn(argv[5], landscapeTurn)
                   : 0;
    if (turn == 0) {
        if (Copy(fd))
            return 0;
        fprintf(stderr, "ERROR: The document could not be passed on (%s).\n", strerror(errno));
        return 1;
    }
    std::string document;
    if (!ReadAll(fd, document)) {
        fprintf(stderr, "ERROR: Unable to read the document (%s).\n", strerror(errno));
        return 1;
    }
    std::shared_ptr<Buffer> turned;
    try {
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        pdf.processMemoryFile("document", document.data(), document.size());
        int pages = pdforient::NetOut(pdf, turn, landscapeTurn);
        fprintf(stderr, "DEBUG: zavcp-pdforient: %d page(s) turned over for a turn of %d.\n", pages,
                turn);
        if (pages > 0) {
            QPDFWriter writer(pdf);
            writer.setOutputMemory();
            writer.write();
            turned = writer.getBufferSharedPointer();
        }
    } catch (const std::exception& e) {
        fprintf(stderr,
                "WARNING: The document's pages could not be read (%s); they print as CUPS "
                "turns them.\n",
                e.what());
    }
    bool written =
        turned ? WriteAll(reinterpret_cast<const char*>(turned->getBuffer()), turned->getSize())
               : WriteAll(document.data(), document.size());
    if (written)
        return 0;
    fprintf(stderr, "ERROR: The document could not be passed on (%s).\n", strerror(errno));
    return 1;
}
