#include "PrinterApp/PdfFilter.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFWriter.hh>
#include <string>
#include <vector>

#include "PrinterApp/Driver.h"
#include "PrinterApp/Models.h"
#include "PrinterApp/PdfPages.h"
#include "PrinterApp/Settings.h"

namespace {

// A new empty file of the job's, named after it with `extension`; "" when none can be made.
std::string NewJobFile(pappl_job_t* job, const char* extension) {
    char path[1024];
    int fd = papplJobOpenFile(job, path, sizeof path, nullptr, extension, "w");
    if (fd < 0)
        return std::string();
    close(fd);
    return path;
}

// A copy of the document with its landscape and turned pages laid portrait, in `copy`; false
// when every page is portrait already, or the document cannot be read that way (Ghostscript
// then takes it as it is).
bool LayPortrait(pappl_job_t* job, std::string& copy) {
    try {
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        pdf.processFile(papplJobGetFilename(job));
        if (LayPagesPortrait(pdf) == 0)
            return false;
        // Of its own name: the job's document has the job's name and ".pdf".
        copy = NewJobFile(job, "portrait.pdf");
        if (copy.empty())
            return false;
        QPDFWriter writer(pdf, copy.c_str());
        writer.write();
        return true;
    } catch (const std::exception& e) {
        papplLogJob(job, PAPPL_LOGLEVEL_WARN, "The pages cannot be laid portrait: %s", e.what());
        if (!copy.empty())
            unlink(copy.c_str());
        copy.clear();
        return false;
    }
}

// Ghostscript's PWG raster of the document at the card's size and the model's resolution,
// sRGB (grey for a model without colour), each page fitted to the card.
bool Rasterize(pappl_job_t* job, const CardModel& model, const std::string& document,
               const std::string& out) {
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
        document,
    };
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
        _exit(127);
    }
    int status = 0;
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
    std::string path = NewJobFile(job, "pwg");
    if (path.empty())
        return false;
    std::string portrait;
    bool laid = LayPortrait(job, portrait);
    bool ok = Rasterize(job, *model, laid ? portrait : papplJobGetFilename(job), path);
    if (laid)
        unlink(portrait.c_str());
    int fd = ok ? open(path.c_str(), O_RDONLY) : -1;
    if (fd >= 0) {
        cups_raster_t* raster = cupsRasterOpen(fd, CUPS_RASTER_READ);
        ok = raster != nullptr && PrintRasterStream(job, device, raster);
        cupsRasterClose(raster);
        close(fd);
    } else {
        ok = false;
    }
    unlink(path.c_str());
    return ok;
}

}  // namespace

void AddPdfFilter(pappl_system_t* system) {
    papplSystemAddMIMEFilter(system, "application/pdf", "image/pwg-raster", PrintPdf, nullptr);
}
