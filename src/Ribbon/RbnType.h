// Ribbon handler base: owns one rendered card side and turns it into the ribbon's panels.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Command/CmdTypes.h"
#include "Image/ximage.h"
#include "Job/PageContext.h"

class CmdHandler;

// A print area as the send operations take it: {x = 0, y = band position, width = band
// width, rows}. On 240/241 the band position is the band's first stored row and no area
// command is sent; elsewhere it counts from the other end of the plane and the band starts at
// stored row height - (y + rows).
struct PrintArea {
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t rows;
};

class RbnType {
public:
    RbnType(const PageContext& context, std::unique_ptr<xImage> page);
    virtual ~RbnType();
    RbnType(const RbnType&) = delete;
    RbnType& operator=(const RbnType&) = delete;

    // Builds the side's planes from the page. A side asked to CutWhenSent() stops before its
    // Y, M, C cut, with everything that can fail for want of a file done.
    virtual bool CreatePage() = 0;
    // The card's last side leaves its Y, M, C cut (and the black one, when it goes in the same
    // pass) until CutPlanes(): the other side's planes can go first.
    void CutWhenSent() { m_cutLate = m_context.IsCardEndPage(); }
    // The cut CreatePage() left; true at once when none waits. False when the planes could
    // not be made (no memory).
    bool CutPlanes();
    // Builds the special-panel bitmaps from their mask files; the argument is unused.
    virtual bool CombiMask(xImage* mask);
    virtual bool SendOnePage() = 0;
    virtual bool SendSplitFirstPart();
    virtual bool SendSplitSecondPart();
    // Black only: page scaled to the mono output size, halftoned, K taken through the K mask.
    virtual bool CreateMonoPage();
    // "Black" over the whole K plane.
    virtual bool PrintK();
    virtual bool PrintK(PrintArea const& rect);
    // "Yellow", "Magenta", "Cyan" over the whole page.
    virtual bool PrintYMC();
    virtual bool PrintYMC(PrintArea const& rect);

    // Moves the page's pure-black pixels to K, only where the mask at `maskPath` is black
    // (everywhere when it does not load); with `andYMC` the rest goes into Y, M, C in the same
    // pass, as ExtractYMC() would.
    bool ExtractK(const char* maskPath, bool andYMC = false);
    bool ExtractYMC();
    // True when one of the Y, M, C, K planes carries ink.
    bool HasInk();
    // True for a null plane, an empty one, or one whose bytes (row filler included) are all 0.
    static bool IsWhite(xImage* plane);
    bool YMCToOutputSize();
    bool KToOutputSize();
    // The job's copy of a special-panel mask, brought to the page's size, grey and row order;
    // read it, never change it. Null when it did not load or cannot be brought to the size,
    // why in `problem` when given.
    std::shared_ptr<xImage> GetFormatMask(const std::string& path, std::string* problem = nullptr);
    // As above, at `width` x `height` (a panel's own size) in place of the page's.
    std::shared_ptr<xImage> GetFormatMask(const std::string& path, unsigned width, unsigned height,
                                          std::string* problem = nullptr);
    // The mask at `path` turned upright, scaled to `width` x `height`, greyed, turned half
    // round when asked and put in the colour panels' row order, from the job's cache.
    JobCache::MaskLookup PanelMask(const std::string& path, unsigned width, unsigned height,
                                   bool halfTurn, std::string* problem = nullptr,
                                   bool planeIfAllBlack = true) const;
    // Colour-manages the page when the job asks. A transform that cannot be built leaves the
    // page as it was and still returns true: the card prints untransformed.
    bool ColorTransform();
    // The same with the transform at hand (null: nothing to do).
    bool ColorTransform(cmsHTRANSFORM transform);
    // The job's colour transform; null when the job asks for none, its profiles are
    // identical or none can be made (logged): the page then prints as it is.
    cmsHTRANSFORM JobTransform() const;
    void SetCmdHandler(CmdHandler* handler);
    const PageContext& Context() const { return m_context; }
    // Why this side cannot be printed, found while it was built; empty when it can. The
    // sequencers check it before the card is fed.
    const std::string& FailureReason() const { return m_failure; }

protected:
    // Keeps the first reason, logged at ERROR.
    void SetFailureReason(const std::string& reason);

    // 240/241: bands are addressed by their first stored row, without area commands.
    bool IsRetransferModel() const;
    // False on 240, which takes no overlay area command and prints no overlay panel.
    bool TakesOverlayArea() const;
    // The print area of `rows` stored rows of `plane` from stored row `first`, across its full
    // width, placed by the band rule above.
    PrintArea BandRect(const xImage& plane, int first, int rows) const;
    // Sends the rows of `rect`'s band of `plane` as the panel `name` (no area command).
    // False when the band does not lie inside the plane.
    bool SendBand(const char* name, const xImage& plane, PrintArea const& rect);
    // The black-panel steps: nothing for a white K plane, else the K area command (not on
    // 240/241) and the band of m_imgK as the panel `name`.
    bool SendKBand(const char* name, PrintArea const& rect);
    // Page scaled to the colour output size, colour-managed, cut into Y, M, C; no K. A side
    // the card's next side follows then keeps its page as ToWhiteMap() makes it.
    bool BuildColorPlanes();
    // K taken from the page as rendered, then as BuildColorPlanes(), K scaled to mono size.
    bool BuildColorAndBlackPlanes();

    const JobInfo& Job() const { return m_context.Job(); }

    std::unique_ptr<xImage> m_pxImage;
    xImage m_imgY;
    xImage m_imgM;
    xImage m_imgC;
    xImage m_imgK;
    // The side's own page: the front's handler keeps it while the back page is built.
    const PageContext m_context;
    CmdHandler* m_pCmdHandler;
    int m_printType;

private:
    // What CreatePage() left for CutPlanes().
    enum class Cut { kNone, kYmc, kBlackAndYmc };

    // The side's black mask, as ExtractK() takes it.
    JobCache::MaskLookup BlackMask(const char* maskPath) const;
    // ExtractK's split with the mask at hand.
    bool ExtractK(const JobCache::MaskLookup& mask, bool andYMC);
    // The Y, M, C cut of the page, now or, for a side that is cut when sent, later.
    bool CutYMC();
    // After the split, a side that waits for the card's next one keeps only where its page is
    // white: all that its sending and panel masks still ask of it, in a third of the memory.
    bool CompactPage();
    // The black extraction of ExtractK, with the Y, M, C split when asked.
    bool SplitPage(xImage* mask, black_tolerance_t tolerance, bool andYMC);
    // Stored row the band of `rect` starts at in `plane`; false when it does not fit.
    bool BandStart(const xImage& plane, PrintArea const& rect, int& first) const;

    std::string m_failure;
    bool m_cutLate = false;
    Cut m_cut = Cut::kNone;
    // The black mask a waiting kBlackAndYmc cut takes.
    JobCache::MaskLookup m_cutMask;
};
