// The web page of a printer's last card: the inspector's pictures of each side of the last
// card printed, and the model's masks.
#pragma once

#include <pappl/pappl.h>

#include <cstddef>
#include <cstdio>
#include <string>

// Where each printer keeps its last job's stream and pictures: FOLDER/PRINTER-NAME/.
void SetCardFolder(const std::string& folder);

// The stream of one job, kept while it prints; its pictures are drawn when it ends.
class CardRecorder {
public:
    explicit CardRecorder(pappl_printer_t* printer);
    ~CardRecorder();
    CardRecorder(const CardRecorder&) = delete;
    CardRecorder& operator=(const CardRecorder&) = delete;

    void Write(const unsigned char* data, size_t len);
    // Draws the pictures of the last card, replacing the previous job's.
    void Finish(int model);

private:
    std::string m_folder;
    std::FILE* m_file = nullptr;
    size_t m_bytes = 0;
};

// pappl_pr_create_cb_t: adds the page and its link to a new printer.
void AddCardPage(pappl_printer_t* printer, void* data);
