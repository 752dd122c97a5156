// What the sides of one job read from the configuration folder, decoded once: the colour
// transform and each mask in the form a use brings it to. Entries are keyed by the file's
// identity (device, inode, size, modification time), looked up again on every use, so a file
// replaced during the job is read afresh; a file that fails is tried again by its next use.
#pragma once

#include <sys/stat.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "Image/xcms.h"
#include "Image/ximage.h"
#include "Model/Model.h"

class JobCache {
public:
    // What a mask is brought to: two uses with equal fields share the formatted mask, so every
    // parameter the formatting depends on is here. A kPanel mask is only turned upright,
    // scaled and greyed.
    enum class MaskForm { kPanel, kErase, kEraseArea };
    struct MaskUse {
        MaskForm form;
        unsigned width;
        unsigned height;
        bool halfTurn = false;
        RowOrder rows = RowOrder::BottomFirst;
        int xOffset = 0;
        int yOffset = 0;
        bool operator<(const MaskUse& other) const;
    };
    // Brings a copy of the decoded file to its use's form; false when it cannot.
    using Format = std::function<bool(xImage&)>;

    struct MaskLookup {
        // The formatted mask, shared with the job's later uses: read it, never change it.
        // Null when the file did not load or `format` failed on it.
        std::shared_ptr<xImage> mask;
        bool loaded = false;
        // Every pixel of the formatted mask counts black (valid), so it changes nothing; a
        // use that asked for no such plane gets none.
        bool allBlack = false;
    };

    JobCache() = default;
    ~JobCache();
    JobCache(const JobCache&) = delete;
    JobCache& operator=(const JobCache&) = delete;

    // The BMP mask at `path` formatted for `use`. The decoded file is kept for the job; a
    // formatted mask is kept from its use's second time on, so a job of one card holds no
    // page-sized mask beyond its use. A file that does not load is logged by the load as
    // before, with why in `problem` when given.
    // With `planeIfAllBlack` false, a mask that changes nothing is neither handed out nor kept.
    MaskLookup Mask(const std::string& path, const MaskUse& use, const Format& format,
                    std::string* problem = nullptr, bool planeIfAllBlack = true);

    // The transform between the profiles at `in` and `out`; null when they are
    // colorimetrically identical (nothing to do) or when none can be made (logged each time
    // it is tried).
    cmsHTRANSFORM Transform(const std::string& in, const std::string& out);

    // A whole copy of a mask: pixels and palette. False when it cannot be made.
    static bool Copy(const xImage& from, xImage& to);

    // Mask files read and profile pairs read so far.
    unsigned MaskReads() const { return m_maskReads; }
    unsigned ProfilePairsRead() const { return m_profilePairsRead; }

private:
    struct Identity {
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        struct timespec mtime {};
        bool known = false;
        bool operator==(const Identity& other) const;
    };
    static Identity IdentityOf(const std::string& path);

    struct Formatted {
        unsigned uses = 0;
        std::shared_ptr<xImage> mask;
        bool allBlack = false;
    };
    struct MaskFile {
        Identity identity;
        xImage decoded;
        std::map<MaskUse, Formatted> formatted;
    };
    struct ColourEntry {
        Identity in;
        Identity out;
        xcms::FileTransform built;
    };

    std::map<std::string, MaskFile> m_masks;
    std::map<std::pair<std::string, std::string>, ColourEntry> m_colour;
    unsigned m_maskReads = 0;
    unsigned m_profilePairsRead = 0;
};
