/*
 * Keeps the stream of a printer's latest job on disk, draws it as preview pictures and shows the
 * last card, with the model's masks, on a PAPPL web page. A CardRecorder writes last.zav during
 * the job; its Finish() has the inspector draw the cards and moves the sides of the
 * highest-numbered one to front.png and back.png. ShowCard() links to those two and ServePicture()
 * reads them on request. SetCardFolder() must come before any recorder or page is made, since
 * their paths start from that folder.
 */
#include "PrinterApp/CardPage.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <set>
#include <sstream>
#include <vector>

#include "Job/JobInfo.h"
#include "PrinterApp/Models.h"
#include "PrinterApp/Settings.h"
#include "inspect/Inspect.h"

namespace {

// A job's stream is kept up to this size; its first cards are drawn when it is longer.
constexpr size_t kMaxKept = size_t{256} << 20;
// These words serve as file names, as parts of URLs, as keys for translation and as part of the
// inspector's picture names, so they cannot be changed for display alone.
const char* const kSides[] = {"front", "back"};

std::string& CardFolder() {
    static std::string folder;
    return folder;
}

std::string PrinterFolder(pappl_printer_t* printer) {
    return CardFolder() + "/" + papplPrinterGetName(printer);
}

std::vector<std::string> FilesEndingIn(const std::string& folder, const std::string& suffix) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            std::string name = entry->d_name;
            // Strictly longer than the suffix: the subtraction cannot wrap, and a file named just
            // ".bmp" is passed over.
            if (name.size() > suffix.size() &&
                name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
                names.push_back(name);
        }
        closedir(dir);
    }
    // readdir() promises no order, so the names are sorted as text. A folder that cannot be opened
    // gives an empty list.
    std::sort(names.begin(), names.end());
    return names;
}

// The model's masks, as the filter finds them in its configuration folder.
std::string MaskFolder(pappl_printer_t* printer) {
    const CardModel* model = FindCardModel(papplPrinterGetDriverName(printer));
    JobInfo info;
    std::vector<std::string> warnings;
    // The settings are decoded here only to learn the configuration folder; an unknown driver or a
    // failed decoding gives an empty path.
    if (model == nullptr || !DecodeJobSettings(*model, {}, 0, false, info, warnings))
        return std::string();
    return info.ConfigFolder();
}

std::string Path(pappl_printer_t* printer, const std::string& sub) {
    char path[1024];
    papplPrinterGetPath(printer, sub.c_str(), path, sizeof path);
    return path;
}

// The pictures change with every job, and PAPPL serves a file resource only when the file
// was there as it was added; these are read as they are asked for.
bool ServePicture(pappl_client_t* client, void* data) {
    // The string is one that AddCardPage() took from Kept(), so it is still there whenever a
    // request comes.
    const std::string& file = *static_cast<const std::string*>(data);
    std::FILE* in = fopen(file.c_str(), "rb");
    if (in == nullptr)
        return papplClientRespond(client, HTTP_STATUS_NOT_FOUND, nullptr, nullptr, 0, 0);
    std::string bytes;
    char buffer[65536];
    size_t got;
    // The whole picture is read before answering because the response header states its length.
    while ((got = fread(buffer, 1, sizeof buffer, in)) > 0)
        bytes.append(buffer, got);
    fclose(in);
    if (!papplClientRespond(client, HTTP_STATUS_OK, nullptr, "image/png", 0, bytes.size()))
        return false;
    return httpWrite2(papplClientGetHTTP(client), bytes.data(), bytes.size()) >= 0;
}

// Lives as long as the printers whose resources point at it.
const std::string* Kept(const std::string& file) {
    static std::mutex lock;
    static std::set<std::string> files;
    std::lock_guard<std::mutex> guard(lock);
    // A set never moves its elements, so this address stays good while others are added, and the
    // same path gives the same pointer again. Nothing is ever removed.
    return &*files.insert(file).first;
}

bool ShowCard(pappl_client_t* client, void* data) {
    pappl_printer_t* printer = static_cast<pappl_printer_t*>(data);
    // The header sends the response's status line too.
    papplClientHTMLPrinterHeader(client, printer, "Last card", 0, nullptr, nullptr);
    papplClientHTMLPrintf(client, "<div class=\"row\"><div class=\"col-12\"><h2>%s</h2>\n",
                          papplClientGetLocString(client, "Last card"));
    bool any = false;
    for (const char* side : kSides) {
        struct stat info;
        // A side without a picture is left out, for instance when Finish() found none to move
        // there.
        if (stat((PrinterFolder(printer) + "/" + side + ".png").c_str(), &info) != 0)
            continue;
        any = true;
        const char* label = papplClientGetLocString(client, side);
        papplClientHTMLPrintf(client,
                              "<figure style=\"display:inline-block\"><img src=\"%s\" "
                              "style=\"max-height:30em\" alt=\"%s\"><figcaption>%s</figcaption>"
                              "</figure>\n",
                              Path(printer, std::string("card/") + side + ".png").c_str(), label,
                              label);
    }
    if (!any)
        papplClientHTMLPrintf(client, "<p>%s</p>\n",
                              papplClientGetLocString(client, "No card printed yet."));
    papplClientHTMLPrintf(client, "<h2>%s</h2>\n<ul>\n", papplClientGetLocString(client, "Masks"));
    for (const std::string& mask : FilesEndingIn(MaskFolder(printer), ".bmp")) {
        papplClientHTMLPrintf(client, "<li><a href=\"%s\">", Path(printer, "card/" + mask).c_str());
        papplClientHTMLEscape(client, mask.c_str(), 0);
        papplClientHTMLPuts(client, "</a></li>\n");
    }
    papplClientHTMLPuts(client, "</ul></div></div>\n");
    papplClientHTMLPrinterFooter(client);
    return true;
}

}  // namespace

void SetCardFolder(const std::string& folder) {
    CardFolder() = folder;
}

CardRecorder::CardRecorder(pappl_printer_t* printer) : m_folder(PrinterFolder(printer)) {
    // mkdir() makes one level at a time, so the common folder comes first. Its result is not
    // looked at, as the folder is usually there already; if one really is missing, the fopen()
    // below fails and the recorder stays idle.
    mkdir(CardFolder().c_str(), 0700);
    mkdir(m_folder.c_str(), 0700);
    m_file = fopen((m_folder + "/last.zav").c_str(), "wb");
}

CardRecorder::~CardRecorder() {
    if (m_file != nullptr)
        fclose(m_file);
}

void CardRecorder::Write(const unsigned char* data, size_t len) {
    if (m_file == nullptr || m_bytes + len > kMaxKept)
        return;
    m_bytes += fwrite(data, 1, len, m_file);
}

void CardRecorder::Finish(int model) {
    if (m_file == nullptr)
        return;
    // Closing writes out what is still buffered before the file is opened again for reading. The
    // null pointer then keeps the destructor from closing it twice and turns a second Finish()
    // into a no-op.
    fclose(m_file);
    m_file = nullptr;
    std::string pictures = m_folder + "/pictures";
    // Old pictures would win the search for the highest number below: after a job of five cards, a
    // job of two would still show card 5.
    for (const std::string& old : FilesEndingIn(pictures, ".png"))
        unlink((pictures + "/" + old).c_str());
    mkdir(pictures.c_str(), 0700);
    std::FILE* in = fopen((m_folder + "/last.zav").c_str(), "rb");
    if (in == nullptr)
        return;
    zvinspect::InspectOptions options;
    options.model = model;
    options.pngDir = pictures;
    std::ostringstream listing;
    std::ostringstream errors;
    // Only the PNG files matter here; the listing and the errors are collected and dropped.
    zvinspect::Inspect(options, in, listing, errors);
    fclose(in);
    // The last card's sides: the highest card number with a picture.
    std::vector<std::string> fronts = FilesEndingIn(pictures, "-front-preview.png");
    std::string last;
    int highest = 0;
    for (const std::string& name : fronts) {
        // The names are sorted as text, where card10 comes before card2, so the numbers themselves
        // are compared. atoi() stops at the dash: "card7-front-preview.png" gives 7. The matched
        // suffix alone is 18 characters, so skipping 4 stays inside the name.
        int number = atoi(name.c_str() + 4);
        if (name.compare(0, 4, "card") == 0 && number > highest) {
            highest = number;
            // The name is rebuilt from the number, so it matches only files numbered without
            // leading zeros.
            last = "card" + std::to_string(number);
        }
    }
    for (const char* side : kSides) {
        std::string shown = m_folder + "/" + side + ".png";
        // Removed first so that a side the new card lacks does not go on showing an earlier job's
        // picture; the rename then finds no file and changes nothing.
        unlink(shown.c_str());
        if (!last.empty())
            rename((pictures + "/" + last + "-" + side + "-preview.png").c_str(), shown.c_str());
    }
}

void AddCardPage(pappl_printer_t* printer, void*) {
    pappl_system_t* system = papplPrinterGetSystem(printer);
    std::string page = Path(printer, "card");
    papplSystemAddResourceCallback(system, page.c_str(), "text/html", ShowCard, printer);
    for (const char* side : kSides) {
        // The pointer is used at each later request, long after this function returned, so a local
        // string would not do.
        const std::string* file = Kept(PrinterFolder(printer) + "/" + side + ".png");
        papplSystemAddResourceCallback(system,
                                       Path(printer, std::string("card/") + side + ".png").c_str(),
                                       "image/png", ServePicture, const_cast<std::string*>(file));
    }
    std::string masks = MaskFolder(printer);
    // Folder and name are joined without a separator, so the folder has to end in a slash.
    for (const std::string& mask : FilesEndingIn(masks, ".bmp"))
        papplSystemAddResourceFile(system, Path(printer, "card/" + mask).c_str(), "image/bmp",
                                   (masks + mask).c_str());
    papplPrinterAddLink(printer, "Last card", page.c_str(), PAPPL_LOPTIONS_STATUS);
}
