/*
 * Keeps pages in an unlinked temporary file and reads them back in the order they were added. Add
 * creates the file on first use; Rewind must come between the last Add and the first Next. A
 * failure is remembered in m_failed, after which all three refuse.
 */
#include "Job/PageSpool.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <new>
#include <string>

#include "Log/Logger.h"

PageSpool::~PageSpool() {
    if (m_file != nullptr)
        std::fclose(m_file);
}

bool PageSpool::Add(const RasterPageData& page) {
    if (m_file == nullptr && !m_failed) {
        // CUPS gives each filter its own TMPDIR; unlinked at once, the file goes with us.
        const char* dir = std::getenv("TMPDIR");
        std::string path =
            std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/zavcp-pages-XXXXXX";
        // mkostemp writes the final name over the X's, so it needs the string's own buffer.
        int fd = mkostemp(&path[0], O_CLOEXEC);
        if (fd >= 0) {
            unlink(path.c_str());
            m_file = fdopen(fd, "w+b");
            // Without a stream nothing else owns the descriptor, so it is closed here.
            if (m_file == nullptr)
                close(fd);
        }
        if (m_file == nullptr) {
            LOGE("No temporary file for the pages of the later copies in %s.", path.c_str());
            m_failed = true;
        }
    }
    if (m_failed)
        return false;
    // Next reads these fields back in the same order and sizes; the two must change together.
    if (std::fwrite(&page.header, sizeof page.header, 1, m_file) != 1 ||
        std::fwrite(&page.number, sizeof page.number, 1, m_file) != 1 ||
        std::fwrite(&page.size, sizeof page.size, 1, m_file) != 1 ||
        (page.size != 0 && std::fwrite(page.pixels.get(), page.size, 1, m_file) != 1)) {
        LOGE("Page %d could not be kept for the later copies.", page.number);
        m_failed = true;
        return false;
    }
    return true;
}

bool PageSpool::Rewind() {
    // Rewinding before any page was added also counts as a failure.
    if (m_file == nullptr || m_failed || std::fflush(m_file) != 0 ||
        std::fseek(m_file, 0, SEEK_SET) != 0) {
        m_failed = true;
        return false;
    }
    return true;
}

bool PageSpool::Next(RasterPageData& page) {
    if (m_file == nullptr || m_failed)
        return false;
    if (std::fread(&page.header, sizeof page.header, 1, m_file) != 1)
        return false;  // the end
    size_t size = 0;
    if (std::fread(&page.number, sizeof page.number, 1, m_file) != 1 ||
        std::fread(&size, sizeof size, 1, m_file) != 1) {
        m_failed = true;
        return false;
    }
    // At least one byte is requested, so an empty page still gets a buffer and null means only
    // that memory ran out.
    page.pixels.reset(new (std::nothrow) unsigned char[size != 0 ? size : 1]);
    page.size = size;
    if (page.pixels == nullptr ||
        (size != 0 && std::fread(page.pixels.get(), size, 1, m_file) != 1)) {
        LOGE("A kept page could not be read back for the later copies.");
        m_failed = true;
        return false;
    }
    return true;
}
