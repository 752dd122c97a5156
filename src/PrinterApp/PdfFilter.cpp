/*
 * Registers a filter that prints a PDF job by way of a PWG raster file. PrintPdf finds the model
 * by the printer's driver name, has Rasterize run Ghostscript as a child process and wait for it,
 * then reopens the file and hands its stream to PrintRasterStream. Once created, the file is
 * removed whether printing worked or not.
 */
#include "PrinterApp/PdfFilter.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "PrinterApp/Driver.h"
#include "PrinterApp/Models.h"
#include "PrinterApp/Settings.h"

namespace {

// Ghostscript's PWG raster of the document at the card's size and the model's resolution,
// sRGB (grey for a model without colour), each page fitted to the card.
bool Rasterize(pappl_job_t* job, const CardModel& model, const std::string& out) {
    float width = 0;
    float length = 0;
    if (!CardPageSize(model, width, length))
        return false;
    std::vector<std::string> args = {
        "gs",
        "-q",
        "-dSAFER",
        "-dBATCH",
        "-dNOPAUSE",
        "-sDEVICE=pwgraster",
        std::string("-dcupsColorSpace=") + (model.colour ? "19" : "18"),
        "-dcupsBitsPerColor=8",
        "-r" + std::to_string(model.dpi),
        "-dDEVICEWIDTHPOINTS=" + std::to_string(width),
        "-dDEVICEHEIGHTPOINTS=" + std::to_string(length),
        "-dFIXEDMEDIA",
        "-dPDFFitPage",
        "-sOutputFile=" + out,
        papplJobGetFilename(job),
    };
    // These pointers lead into the strings of args, which must stay unchanged until execvp has
    // read them.
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(&arg[0]);
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        execvp("gs", argv.data());
        // Reached only when gs could not be started. _exit leaves the parent's exit handlers and
        // its copied stdio buffers alone.
        _exit(127);
    }
    int status = 0;
    // A failed fork, a child ended by a signal and any nonzero status, 127 included, all count as
    // failure.
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        papplLogJob(job, PAPPL_LOGLEVEL_ERROR, "Ghostscript could not rasterize the document.");
        return false;
    }
    return true;
}

bool PrintPdf(pappl_job_t* job, pappl_device_t* device, void*) {
    const CardModel* model = FindCardModel(papplPrinterGetDriverName(papplJobGetPrinter(job)));
    if (model == nullptr)
        return false;
    char path[1024];
    int fd = papplJobOpenFile(job, path, sizeof path, nullptr, "pwg", "w");
    if (fd < 0)
        return false;
    // The descriptor only served to create the file and learn its path; Ghostscript writes it by
    // name.
    close(fd);
    bool ok = Rasterize(job, *model, path);
    fd = ok ? open(path, O_RDONLY) : -1;
    if (fd >= 0) {
        cups_raster_t* raster = cupsRasterOpen(fd, CUPS_RASTER_READ);
        ok = raster != nullptr && PrintRasterStream(job, device, raster);
        cupsRasterClose(raster);
        close(fd);
    } else {
        ok = false;
    }
    unlink(path);
    return ok;
}

}  // namespace

void AddPdfFilter(pappl_system_t* system) {
    papplSystemAddMIMEFilter(system, "application/pdf", "image/pwg-raster", PrintPdf, nullptr);
}
