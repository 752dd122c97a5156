/*
 * Serves colour transforms and formatted masks out of two maps, checking the files behind an entry
 * with stat on every call. A mask passes through two stages: the file is decoded once into its map
 * entry, then a copy is formatted for each distinct use. An entry whose file has changed is erased
 * with all it holds before anything is looked up in it. Failed loads leave no entry behind.
 */
#include "Job/JobCache.h"

#include <algorithm>
#include <cstring>
#include <tuple>

#include "Log/Logger.h"

namespace {

// A panel mask of one value throughout that its use only turns and greys stays one grey
// throughout: a one-pixel copy, greyed the same way, tells whether it counts black, without
// a plane of the mask.
bool BlackThroughout(const xImage& decoded, const JobCache::MaskUse& use) {
    // A landscape file is compared with its sides swapped: 1016 by 648 fits a use of 648 by 1016.
    // Any other size goes the full way through the formatter.
    const bool turned = decoded.GetWidth() > decoded.GetHeight();
    const unsigned width = turned ? decoded.GetHeight() : decoded.GetWidth();
    const unsigned height = turned ? decoded.GetWidth() : decoded.GetHeight();
    if (use.form != JobCache::MaskForm::kPanel || width != use.width || height != use.height ||
        !decoded.IsUniform())
        return false;
    xImage pixel;
    if (!pixel.CreateForOverwrite(1, 1, decoded.GetBpp()) || pixel.IsEmpty())
        return false;
    // Below 8 bits per pixel the division gives 0, so at least one byte is copied; 24 bits give 3.
    memcpy(pixel.GetBits(), decoded.GetScanLine(0), std::max(1u, decoded.GetBpp() / 8u));
    pixel.SetPalette(decoded.GetPalette());
    return (pixel.GetBpp() == 8 || pixel.ToGray()) && pixel.CountsEverywhere(MASK_VALID_BLACK);
}

}  // namespace

// Every field takes part, since two uses that compare equivalent share one formatted mask.
bool JobCache::MaskUse::operator<(const MaskUse& other) const {
    return std::tie(form, width, height, halfTurn, rows, xOffset, yOffset) <
           std::tie(other.form, other.width, other.height, other.halfTurn, other.rows,
                    other.xOffset, other.yOffset);
}

// An unknown identity equals nothing, not even another unknown one, so an entry stored with it is
// read again at its next use.
bool JobCache::Identity::operator==(const Identity& other) const {
    return known && other.known && device == other.device && inode == other.inode &&
           size == other.size && mtime.tv_sec == other.mtime.tv_sec &&
           mtime.tv_nsec == other.mtime.tv_nsec;
}

JobCache::Identity JobCache::IdentityOf(const std::string& path) {
    struct stat st {};
    Identity id;
    // Only a regular file has an identity worth keeping; anything else is read (and refused)
    // by its load as before.
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return id;
    id.device = st.st_dev;
    id.inode = st.st_ino;
    id.size = st.st_size;
    id.mtime = st.st_mtim;
    id.known = true;
    return id;
}

bool JobCache::Copy(const xImage& from, xImage& to) {
    if (!from.CopyTo(&to, true) || to.IsEmpty() != from.IsEmpty())
        return false;
    to.SetPalette(from.GetPalette());
    return true;
}

JobCache::~JobCache() {
    LOGD("Job cache: %u mask files read, %u colour profile pairs read", m_maskReads,
         m_profilePairsRead);
}

JobCache::MaskLookup JobCache::Mask(const std::string& path, const MaskUse& use,
                                    const Format& format, std::string* problem,
                                    bool planeIfAllBlack) {
    const Identity before = IdentityOf(path);
    auto found = m_masks.find(path);
    if (found != m_masks.end() && !(found->second.identity == before)) {
        // Masks already handed out survive this, as their callers share ownership.
        m_masks.erase(found);
        found = m_masks.end();
    }
    if (found == m_masks.end()) {
        found = m_masks.try_emplace(path).first;
        MaskFile& file = found->second;
        // Counts attempts, so a load that fails is included.
        ++m_maskReads;
        if (!file.decoded.Load(path.c_str(), CXIMAGE_FORMAT_BMP, problem)) {
            m_masks.erase(found);
            return {};
        }
        LOGD("Mask %s read for the job", path.c_str());
        // A file replaced while it was read is used now and read again by its next use.
        if (IdentityOf(path) == before)
            file.identity = before;
    }
    MaskFile& file = found->second;
    Formatted& formatted = file.formatted[use];
    if (!formatted.allBlack && formatted.mask == nullptr && !planeIfAllBlack &&
        BlackThroughout(file.decoded, use))
        formatted.allBlack = true;
    if (formatted.allBlack && !planeIfAllBlack)
        return {nullptr, true, true};
    if (formatted.mask == nullptr) {
        // Formatting works on a copy because the decoded image also serves uses of other forms. A
        // failure leaves the use count alone, and the next call tries again.
        auto mask = std::make_shared<xImage>();
        if (!Copy(file.decoded, *mask) || !format(*mask))
            return {nullptr, true};
        formatted.allBlack = mask->CountsEverywhere(MASK_VALID_BLACK);
        // Only the verdict is remembered here; a later call that wants the plane formats it anew.
        if (formatted.allBlack && !planeIfAllBlack)
            return {nullptr, true, true};
        // Kept once a use comes back: a second card will be followed by more.
        if (++formatted.uses > 1)
            formatted.mask = mask;
        // The first use leaves the count at 1 and the caller as sole owner; the second makes it 2
        // and keeps the mask; the third is served below.
        return {mask, true, formatted.allBlack};
    }
    return {formatted.mask, true, formatted.allBlack};
}

// The handle stays owned by the cache entry: callers must not close it, nor hold it past a later
// call for the same pair, which may replace the entry.
cmsHTRANSFORM JobCache::Transform(const std::string& in, const std::string& out) {
    const Identity inBefore = IdentityOf(in);
    const Identity outBefore = IdentityOf(out);
    const auto key = std::make_pair(in, out);
    auto found = m_colour.find(key);
    if (found != m_colour.end() &&
        !(found->second.in == inBefore && found->second.out == outBefore)) {
        m_colour.erase(found);
        found = m_colour.end();
    }
    if (found == m_colour.end()) {
        ColourEntry entry;
        if (!xcms::LoadTransform(in.c_str(), out.c_str(), entry.built))
            return nullptr;
        ++m_profilePairsRead;
        LOGD("Colour profiles %s and %s %s", in.c_str(), out.c_str(),
             entry.built.identical ? "are identical: no transform" : "give the job's transform");
        // If either file changed during the read, both identities stay unknown: the entry serves
        // this call and is rebuilt by the next.
        if (IdentityOf(in) == inBefore && IdentityOf(out) == outBefore) {
            entry.in = inBefore;
            entry.out = outBefore;
        }
        found = m_colour.emplace(key, std::move(entry)).first;
    }
    return found->second.built.transform.get();
}
