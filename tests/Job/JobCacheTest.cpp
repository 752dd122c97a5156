/*
 * Checks JobCache in two ways: by running whole jobs through Engine and comparing the bytes sent
 * and the lines logged, and by calling the cache directly on small files. The job tests write
 * masks and profiles below a folder of the test's own, give that folder to the job as its
 * configuration root, and feed the engine pages from a raster file. MemoryTransport collects the
 * output, which is cut into one piece per page, so equal cards compare as equal byte vectors. File
 * reads are counted from log lines in the job tests and from the cache's counters in the direct
 * ones, so a LogCapture must exist before the run it judges.
 */
#include <cups/raster.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <lcms2.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Engine/Engine.h"
#include "Job/JobCache.h"
#include "support/BmpWriter.h"
#include "support/LogCapture.h"
#include "support/MemoryTransport.h"
#include "support/RasterWriter.h"

namespace {

namespace fs = std::filesystem;

using Bytes = std::vector<unsigned char>;
using Codes = std::vector<std::pair<std::string, int>>;

// Gives a test an empty directory tree and the helpers that fill it. Helpers that use ASSERT
// return void, as the macro requires, and a failing ASSERT leaves just the helper, not the test
// that called it.
class JobCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Process id and test name keep test processes running side by side out of each other's
        // files. The closing slash matters, because file and folder names are appended to m_root
        // directly.
        m_root = std::string(ZAVCP_TEST_TMP) + "/jobcache-" + std::to_string(getpid()) + "-" +
                 info->name() + "/";
        // Clears what an aborted run with the same process id may have left, since TearDown would
        // not have run there.
        fs::remove_all(m_root);
        fs::create_directories(m_root);
    }
    void TearDown() override { fs::remove_all(m_root); }

    // The configuration folder of `model` below this test's root, made empty.
    std::string Folder(int model) const {
        for (const ModelInfo& m : kModels) {
            if (static_cast<int>(m.number) == model) {
                fs::create_directories(m_root + m.folder);
                // Callers append bare file names to this path, so it relies on the folder in
                // kModels ending in a slash.
                return m_root + m.folder;
            }
        }
        return {};
    }

    // A one-bit mask of the card, all black (applies everywhere) or all white (nowhere).
    static void WriteMask(const std::string& path, unsigned width, unsigned height, bool black) {
        xImage mask;
        mask.Create(width, height, 1);
        mask.SetBlackWhitePalette();
        // In a one-bit image a byte holds eight pixels: 0x00 makes them all palette entry 0, which
        // is black here, and 0xFF makes them all entry 1, white.
        std::fill_n(mask.GetBits(), mask.GetDataSize(), black ? 0x00 : 0xFF);
        ASSERT_TRUE(WriteBmp(path, mask));
    }
    // A mask written elsewhere and renamed over `path`: a new inode.
    static void ReplaceMask(const std::string& path, bool black) {
        // The old mask is loaded for its dimensions alone, so the replacement differs in content
        // but not in size.
        xImage old;
        ASSERT_TRUE(old.Load(path.c_str(), CXIMAGE_FORMAT_BMP));
        WriteMask(path + ".new", old.GetWidth(), old.GetHeight(), black);
        // The rename swaps the file in one step, so a reader finds either the old mask or the new
        // one, never a half-written file.
        ASSERT_EQ(rename((path + ".new").c_str(), path.c_str()), 0);
    }
    // The same file rewritten in place with a later modification time.
    static void RewriteMask(const std::string& path, bool black) {
        struct stat before {};
        ASSERT_EQ(stat(path.c_str(), &before), 0);
        xImage old;
        ASSERT_TRUE(old.Load(path.c_str(), CXIMAGE_FORMAT_BMP));
        WriteMask(path, old.GetWidth(), old.GetHeight(), black);
        // Index 0 is the access time and index 1 the modification time. The latter is set one
        // second past the old value, because a quick rewrite could otherwise land on the same
        // timestamp, and the unchanged dimensions would give no other hint of a change.
        struct timespec times[2] = {before.st_atim, before.st_mtim};
        times[1].tv_sec += 1;
        ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    }

    static void SaveProfile(cmsHPROFILE profile, cmsProfileClassSignature deviceClass,
                            const std::string& path) {
        // Takes over the profile handle: it is closed here whether or not the save worked, and the
        // result is asserted only after that. Callers must not use the handle again.
        cmsSetDeviceClass(profile, deviceClass);
        const bool saved = cmsSaveProfileToFile(profile, path.c_str());
        cmsCloseProfile(profile);
        ASSERT_TRUE(saved);
    }
    // The shipped pair: sRGB in, sRGB out under another device class.
    static void WriteProfiles(const std::string& folder, bool linearOut) {
        SaveProfile(cmsCreate_sRGBProfile(), cmsSigInputClass, folder + "sRGB.icc");
        cmsHPROFILE out = cmsCreate_sRGBProfile();
        if (linearOut) {
            // White point and primaries are those of sRGB, so the output profile departs from the
            // input profile in its tone curve alone. That is enough to make a transform necessary.
            cmsCIExyY white = {0.3127, 0.3290, 1.0};
            cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1.0}, {0.30, 0.60, 1.0}, {0.15, 0.06, 1.0}};
            cmsToneCurve* linear = cmsBuildGamma(nullptr, 1.0);
            cmsToneCurve* curves[3] = {linear, linear, linear};
            // The sRGB handle has to be closed before the variable is reused, or it would leak.
            cmsCloseProfile(out);
            out = cmsCreateRGBProfile(&white, &primaries, curves);
            // The three channels share one curve, so it is freed once. The profile keeps its own
            // copy.
            cmsFreeToneCurve(linear);
        }
        SaveProfile(out, cmsSigOutputClass, folder + "cms.icc");
    }

    // A page whose top third is pure black (for the black panel) above a colour ramp.
    std::string WritePages(int count, unsigned dpi) const {
        RasterPage page;
        page.width = 120;
        page.height = 180;
        page.xDpi = page.yDpi = dpi;
        // Zero bytes are black, which leaves rows 0 to 59 of the 180 pure black once the loop
        // below has filled the rest.
        page.pixels.assign(static_cast<size_t>(page.BytesPerLine()) * page.height, 0);
        for (unsigned y = page.height / 3; y < page.height; ++y) {
            for (unsigned x = 0; x < page.width; ++x) {
                // The index counts three bytes per pixel and no padding between rows. At the last
                // pixel, x 119 and y 179, the values are 238, 179 and 136, so nothing overflows a
                // byte. The third value never drops below 136, so no pixel of the ramp is pure
                // black.
                unsigned char* p = &page.pixels[(y * page.width + x) * 3];
                p[0] = static_cast<unsigned char>(x * 2);
                p[1] = static_cast<unsigned char>(y);
                p[2] = static_cast<unsigned char>(255 - x);
            }
        }
        const std::string path = m_root + "pages.ras";
        // The job's pages are copies of one page, so any difference between its cards must come
        // from the settings or files, not from the picture. EXPECT is used because the function
        // returns a value.
        EXPECT_TRUE(WriteRasterFile(path, std::vector<RasterPage>(count, page)));
        return path;
    }

    // The bytes of each one-sided card of the job; `between(n)` runs after page n.
    std::vector<Bytes> RunJob(int model, const Codes& codes, int pages,
                              const std::function<void(int)>& between = nullptr) {
        OptionCodes options(model);
        for (const auto& [keyword, code] : codes)
            options.Set(keyword, code);
        MemoryTransport link;
        Engine::Job job;
        job.settings.Initialize(options, "7");
        job.settings.SetConfigRoot(m_root);
        // The model is read from the settings here, before the job is moved into the engine below.
        CmdHandler commands(job.settings.Model(), link);
        std::vector<Bytes> cards;
        {
            Engine engine(std::move(job), commands);
            const std::string raster = WritePages(pages, model == 240 ? 600 : 300);
            int fd = open(raster.c_str(), O_RDONLY);
            cups_raster_t* stream = cupsRasterOpen(fd, CUPS_RASTER_READ);
            cups_page_header2_t header;
            // Reading a header fails at the end of the stream, which ends the loop. Pages count
            // from 1, and that number is what the callback receives.
            for (int page = 1; cupsRasterReadHeader2(stream, &header); ++page) {
                unsigned char* pixels = engine.StartPage(header);
                // The engine supplies the buffer and the page is read straight into it. If it
                // returns null, the read is skipped and the expectation fails.
                EXPECT_TRUE(pixels != nullptr &&
                            cupsRasterReadPixels(stream, pixels,
                                                 header.cupsBytesPerLine * header.cupsHeight));
                // Marks where this page's output begins. Whatever StartPage or EndJob might send
                // falls outside the pieces, which hold just what EndPage sent.
                const size_t before = link.bytes.size();
                EXPECT_TRUE(engine.EndPage());
                cards.emplace_back(link.bytes.begin() + static_cast<long>(before),
                                   link.bytes.end());
                // Runs after the finished page's bytes are copied and before the next header is
                // read, so a file changed here can affect later pages only.
                if (between)
                    between(page);
            }
            cupsRasterClose(stream);
            close(fd);
            EXPECT_TRUE(engine.EndJob());
            EXPECT_EQ(engine.Failure(), "");
        }
        return cards;
    }

    // Counts lines, not occurrences: a line holding the text twice still counts once.
    static size_t Count(const LogCapture& log, const std::string& text) {
        return static_cast<size_t>(
            std::count_if(log.lines.begin(), log.lines.end(),
                          [&](const std::string& l) { return l.find(text) != std::string::npos; }));
    }

    std::string m_root;
};

const Codes kYmck = {{"Rbn", RBN_YMCK}, {"DualSidePrinting", 0}};

// Extends a copy of the shared codes, so kYmck stays as it is for the next call.
Codes WithCms(int cms) {
    Codes codes = kYmck;
    codes.push_back({"CMS", cms});
    return codes;
}

// Each mask file of a job is read once, and a mask replaced between two cards of the job is
// what the second card is made with, as a job started after the change would be.
TEST_F(JobCacheTest, MasksAreReadOncePerJobAndAfreshOnceReplaced) {
    const std::string folder = Folder(120);
    const std::string kMask = folder + "kValid.bmp";
    WriteProfiles(folder, false);
    WriteMask(kMask, 656, 1016, true);
    {
        LogCapture log;
        const std::vector<Bytes> cards = RunJob(120, WithCms(0), 3);
        ASSERT_EQ(cards.size(), 3u);
        EXPECT_EQ(Count(log, "Mask " + kMask + " read for the job"), 1u);
        EXPECT_EQ(cards[1], cards[0]);
        EXPECT_EQ(cards[2], cards[0]);
    }
    // A white mask lets the black panel apply nowhere. The card made with it is the reference for
    // what a card must look like after the mask has changed.
    WriteMask(kMask, 656, 1016, false);
    const Bytes withoutK = RunJob(120, WithCms(0), 1)[0];

    const struct {
        const char* what;
        void (*change)(const std::string&, bool);
    } changes[] = {{"renamed over", &ReplaceMask}, {"rewritten in place", &RewriteMask}};
    for (const auto& c : changes) {
        SCOPED_TRACE(c.what);
        // Puts the black mask back, since the previous round of the loop and the reference job
        // both leave a white one.
        WriteMask(kMask, 656, 1016, true);
        LogCapture log;
        const std::vector<Bytes> cards = RunJob(120, WithCms(0), 2, [&](int page) {
            if (page == 1)
                c.change(kMask, false);
        });
        ASSERT_EQ(cards.size(), 2u);
        // Proves that the first card really used the black mask. Without this check, the match of
        // the second card would also hold if the mask had no effect at all.
        EXPECT_NE(cards[0], withoutK);
        EXPECT_EQ(cards[1], withoutK);
        // One read for the first card and one after the change.
        EXPECT_EQ(Count(log, "Mask " + kMask + " read for the job"), 2u);
    }
}

// Identical profiles print what colour management off prints; a real output profile still
// transforms, with one transform built for the whole job.
TEST_F(JobCacheTest, ColourTransformIsBuiltOncePerJobAndSkippedForIdenticalProfiles) {
    const std::string folder = Folder(120);
    WriteMask(folder + "kValid.bmp", 656, 1016, true);
    WriteProfiles(folder, false);
    const std::vector<Bytes> off = RunJob(120, WithCms(0), 2);
    for (bool linear : {false, true}) {
        SCOPED_TRACE(linear ? "linear output profile" : "identical profiles");
        WriteProfiles(folder, linear);
        LogCapture log;
        const std::vector<Bytes> on = RunJob(120, WithCms(1), 2);
        // With identical profiles, linear is false and the output must equal the run without
        // colour management. With the linear profile it must differ, which shows that a transform
        // was applied.
        EXPECT_EQ(on == off, !linear);
        EXPECT_EQ(on[1], on[0]);
        // The job has two cards but the line appears once, so the finding that the profiles are
        // identical is kept for the job just as a built transform is.
        EXPECT_EQ(Count(log, linear ? "give the job's transform" : "are identical: no transform"),
                  1u);
    }
}

// A panel a side never sends is not built: its mask is not even read.
TEST_F(JobCacheTest, MasksOfPanelsNeverSentAreNotRead) {
    const struct {
        const char* what;
        int model;
        Codes codes;
        int pages;
        const char* read;
        const char* unread;
    } cases[] = {
        {"240 takes no overlay", 240, {{"Rbn", RBN_YMCKO}}, 1, "kValid.bmp", "oValid.bmp"},
        {"black-only cards send no silver",
         120,
         {{"Rbn", RBN_YMCSK}, {"DualSidePrinting", 1}, {"MonoPrint", 1}},
         2,
         "kValidR.bmp",
         "sValid"},
        {"the back of a split card sends no fluorescent panel",
         120,
         {{"Rbn", RBN_YMCFK}, {"DualSidePrinting", 1}, {"SplitRibbon", 1}},
         2,
         "fValid.bmp",
         "fValidR.bmp"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = Folder(c.model);
        const unsigned width = c.model == 240 ? 1324 : 656, height = c.model == 240 ? 2112 : 1016;
        WriteProfiles(folder, false);
        // The whole set is written for each case, so a mask that goes unread was left out by
        // choice and not because its file was absent.
        for (const char* mask : {"kValid.bmp", "kValidR.bmp", "oValid.bmp", "sValid.bmp",
                                 "sValidR.bmp", "fValid.bmp", "fValidR.bmp"})
            WriteMask(folder + mask, width, height, true);
        LogCapture log;
        Codes codes = c.codes;
        codes.push_back({"CMS", 0});
        EXPECT_EQ(RunJob(c.model, codes, c.pages).size(), static_cast<size_t>(c.pages));
        EXPECT_EQ(Count(log, "Mask " + folder + c.read + " read"), 1u);
        // Searches for the bare name in any log line, so even a failed attempt that names the file
        // would count. The shorter "sValid" covers both sValid.bmp and sValidR.bmp.
        EXPECT_EQ(Count(log, c.unread), 0u);
    }
}

// What fails is not kept: every use tries the file again, with the load's own log line.
TEST_F(JobCacheTest, FailuresAreTriedAgainByEveryUse) {
    const std::string good = m_root + "good.bmp";
    const std::string bad = m_root + "bad.bmp";
    WriteMask(good, 8, 8, true);
    FILE* f = fopen(bad.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    // The file opens with the two signature bytes of a BMP but has no valid header after them, so
    // it exists and can be opened yet does not decode.
    fputs("BM but not a bitmap", f);
    fclose(f);
    const JobCache::MaskUse use{JobCache::MaskForm::kPanel, 8, 8};
    const auto keep = [](xImage&) { return true; };
    const auto refuse = [](xImage&) { return false; };
    const struct {
        const char* what;
        std::string path;
        JobCache::Format format;
        bool loaded;
        // The text expected in the log, or null where no line is checked. One entry points into
        // the string `bad`, which therefore has to outlive the table.
        const char* line;
    } cases[] = {
        {"missing", m_root + "none.bmp", keep, false, "is missing"},
        {"not a bitmap", bad, keep, false, bad.c_str()},
        {"cannot be formatted", good, refuse, true, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new cache per case starts MaskReads at zero. Failed loads count too: two attempts on a
        // missing file give 2, while a file that loads but cannot be formatted gives 1.
        JobCache cache;
        for (int attempt = 0; attempt < 2; ++attempt) {
            // Renewed for each attempt, so the second attempt has to log its own failure and
            // cannot pass on the first one's line.
            LogCapture log;
            const JobCache::MaskLookup found = cache.Mask(c.path, use, c.format);
            EXPECT_EQ(found.mask, nullptr);
            EXPECT_EQ(found.loaded, c.loaded);
            if (c.line != nullptr) {
                EXPECT_TRUE(log.Has(c.line));
            }
        }
        // A file that loads is decoded once, though its formatting failed.
        EXPECT_EQ(cache.MaskReads(), c.loaded ? 1u : 2u);
    }
    JobCache cache;
    const std::string missing = m_root + "none.icc";
    for (int attempt = 0; attempt < 2; ++attempt) {
        LogCapture log;
        EXPECT_EQ(cache.Transform(missing, missing), nullptr);
        EXPECT_TRUE(log.Has("OpenProfileFromFile " + missing + " failed: it is missing"));
    }
    // Unlike MaskReads, this counter does not move for failed attempts: two tries leave it at
    // zero.
    EXPECT_EQ(cache.ProfilePairsRead(), 0u);
}

// A mask black all over changes nothing: a use that can go without it gets no plane, on every
// use; one pixel of white makes it a mask again.
TEST_F(JobCacheTest, MaskBlackAllOverIsNoPlaneWhereAUseAsks) {
    const std::string black = m_root + "black.bmp";
    const std::string spotted = m_root + "spotted.bmp";
    WriteMask(black, 16, 8, true);
    {
        xImage mask;
        mask.Create(16, 8, 1);
        mask.SetBlackWhitePalette();
        std::fill_n(mask.GetBits(), mask.GetDataSize(), 0x00);
        // Sets a single bit in the second byte of row 5, which is one white pixel somewhere in
        // columns 8 to 15. The image must be at least 16 wide and 6 high for this.
        mask.GetScanLine(5)[1] = 0x08;
        ASSERT_TRUE(WriteBmp(spotted, mask));
    }
    const JobCache::MaskUse use{JobCache::MaskForm::kPanel, 16, 8};
    const auto grey = [](xImage& m) { return m.GetBpp() == 8 || m.ToGray(); };
    // One cache serves the three rounds, so the first answer and the remembered ones are held to
    // the same expectations.
    JobCache cache;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // The final false says this use can do without a plane when the mask is black all over.
        // The next lookup leaves it at its default and must get a plane, so the cache may not let
        // one answer stand in for the other.
        const JobCache::MaskLookup plain = cache.Mask(black, use, grey, nullptr, false);
        EXPECT_TRUE(plain.loaded);
        EXPECT_TRUE(plain.allBlack);
        EXPECT_EQ(plain.mask, nullptr);
        const JobCache::MaskLookup asked = cache.Mask(black, use, grey);
        EXPECT_TRUE(asked.allBlack);
        ASSERT_NE(asked.mask, nullptr);
        EXPECT_TRUE(asked.mask->CountsEverywhere(MASK_VALID_BLACK));
        const JobCache::MaskLookup spots = cache.Mask(spotted, use, grey, nullptr, false);
        EXPECT_FALSE(spots.allBlack);
        ASSERT_NE(spots.mask, nullptr);
        EXPECT_FALSE(spots.mask->CountsEverywhere(MASK_VALID_BLACK));
    }
    // Nine lookups on two files cost two reads, whichever way the plane was asked for.
    EXPECT_EQ(cache.MaskReads(), 2u);
}

// A mask of one value throughout at its use's size is judged without a plane of it; one of
// another size, one that reads white and a spotted one are formatted as before.
TEST_F(JobCacheTest, MaskOfOneValueAtItsSizeIsJudgedWithoutFormatting) {
    struct Case {
        const char* name;
        unsigned width, height;
        uint8_t fill;
        bool reversed;  // palette entry 0 white
        bool spot;
        bool allBlack;
        // How often the first lookup must call the formatter. A 24x16 mask counts as its use's
        // size because a quarter turn makes it 16x24, so it needs 0 calls, while the 8x12 one must
        // be scaled and needs 1. The white mask is uniform as well, but not black, so it still
        // needs its plane.
        int formats;
    } cases[] = {
        {"Black", 16, 24, 0x00, false, false, true, 0},
        {"BlackLandscape", 24, 16, 0x00, false, false, true, 0},
        {"BlackReversedPalette", 16, 24, 0xFF, true, false, true, 0},
        {"White", 16, 24, 0xFF, false, false, false, 1},
        {"BlackOtherSize", 8, 12, 0x00, false, false, true, 1},
        {"Spotted", 16, 24, 0x00, false, true, false, 1},
    };
    const JobCache::MaskUse use{JobCache::MaskForm::kPanel, 16, 24};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = m_root + c.name + ".bmp";
        xImage mask;
        mask.Create(c.width, c.height, 1);
        mask.SetBlackWhitePalette();
        if (c.reversed) {
            std::vector<xRgbQuad> palette = mask.GetPalette();
            // With the entries swapped, a fill of 0xFF means black. This case fails if blackness
            // is judged from the raw bits instead of the palette's colours.
            std::swap(palette[0], palette[1]);
            mask.SetPalette(palette);
        }
        std::fill_n(mask.GetBits(), mask.GetDataSize(), c.fill);
        if (c.spot)
            mask.GetScanLine(5)[1] = 0x08;
        ASSERT_TRUE(WriteBmp(path, mask));
        int formats = 0;
        const auto format = [&](xImage& m) {
            ++formats;
            // The turn comes before the scaling, so a 24x16 mask becomes 16x24 exactly and is not
            // squeezed into the portrait shape.
            if (m.GetWidth() > m.GetHeight() && !m.Rotate(-90))
                return false;
            return m.Resample(use.width, use.height, IM_BOX) && (m.GetBpp() == 8 || m.ToGray());
        };
        JobCache cache;
        const JobCache::MaskLookup lookup = cache.Mask(path, use, format, nullptr, false);
        EXPECT_TRUE(lookup.loaded);
        EXPECT_EQ(lookup.allBlack, c.allBlack);
        // Has to be checked before the second lookup, which asks for the plane and may call the
        // formatter itself.
        EXPECT_EQ(formats, c.formats);
        // The plane itself agrees.
        const JobCache::MaskLookup plane = cache.Mask(path, use, format);
        // This lookup must give a plane even for masks the first one judged without any, so the
        // quick verdict can be compared with real pixels.
        ASSERT_NE(plane.mask, nullptr);
        EXPECT_EQ(plane.mask->CountsEverywhere(MASK_VALID_BLACK), c.allBlack);
    }
}

}  // namespace
