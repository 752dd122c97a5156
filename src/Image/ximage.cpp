#include "Image/ximage.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "Image/xcms.h"
#include "Image/xhalftone.h"
#include "Image/xpixel.h"
#include "Log/Logger.h"

namespace {

// Pixel buffers of images that went, kept for the next image of the very size: a job's sides
// and cards make images of a few sizes over and over, and a kept buffer is in memory already,
// where a new one costs a page fault for each 4 KiB the first time it is written. Smaller
// buffers are left to the heap, which reuses them anyway.
class BufferPool {
public:
    void Put(xImage::Bytes& bytes) {
        const size_t size = bytes.capacity();
        if (size < kMinBytes || size > kMaxHeld) {
            return;
        }
        while (!m_free.empty() && (m_held + size > kMaxHeld || m_free.size() == kMaxBuffers)) {
            m_held -= m_free.front().capacity();
            m_free.erase(m_free.begin());
        }
        m_held += size;
        m_free.push_back(std::move(bytes));
        bytes = xImage::Bytes();
    }

    // Moves a kept buffer of exactly `size` bytes into the empty `bytes`; false when none.
    bool Take(size_t size, xImage::Bytes& bytes) {
        for (size_t i = m_free.size(); i-- > 0;) {
            if (m_free[i].capacity() == size) {
                m_held -= size;
                bytes.swap(m_free[i]);
                m_free.erase(m_free.begin() + static_cast<std::ptrdiff_t>(i));
                return true;
            }
        }
        return false;
    }

private:
    static constexpr size_t kMinBytes = size_t{64} << 10;
    static constexpr size_t kMaxHeld = size_t{64} << 20;
    static constexpr size_t kMaxBuffers = 16;
    std::vector<xImage::Bytes> m_free;
    size_t m_held = 0;
};

// Each thread's pool lives until the thread ends; images that go after it free their buffers.
thread_local bool t_poolGone = false;

BufferPool* Pool() {
    if (t_poolGone) {
        return nullptr;
    }
    thread_local struct Owner {
        ~Owner() { t_poolGone = true; }
        BufferPool pool;
    } owner;
    return &owner.pool;
}

void Recycle(xImage::Bytes& bytes) {
    if (BufferPool* pool = Pool()) {
        pool->Put(bytes);
    }
    bytes.clear();
    bytes.shrink_to_fit();
}

// New memory comes in with one call rather than a fault on each page as it is first written:
// the faults had cost a quarter of a 600 dpi card.
constexpr size_t kPopulateBytes = size_t{64} << 10;

void PopulatePages(unsigned char* data, size_t size) {
    const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(data) + page - 1) & ~(page - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + size) & ~(page - 1);
    if (end > begin) {
        (void)madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
    }
}

constexpr size_t kHugePage = size_t{2} << 20;
// Smaller buffers stay on small pages: a huge page would be mostly memory they never use.
constexpr size_t kHugeFrom = kHugePage - kHugePage / 16;

// The bytes a buffer of `bytes` takes: a last huge page that it would nearly fill is taken
// whole (the 300 dpi page is 95 % of one).
size_t HugeSize(size_t bytes) {
    const size_t tail = bytes % kHugePage;
    return tail >= kHugeFrom ? bytes - tail + kHugePage : bytes;
}

}  // namespace

void* AllocatePixels(size_t bytes) {
    if (bytes < kHugeFrom) {
        return ::operator new(bytes);
    }
    const size_t size = HugeSize(bytes);
    void* data = ::operator new (size, std::align_val_t{kHugePage});
    // A hint: without transparent huge pages the buffer has small ones, as any other.
    (void)madvise(data, size - size % kHugePage, MADV_HUGEPAGE);
    return data;
}

void FreePixels(void* data, size_t bytes) noexcept {
    if (bytes < kHugeFrom) {
        ::operator delete(data);
    } else {
        ::operator delete (data, std::align_val_t{kHugePage});
    }
}

xImage::~xImage() {
    Recycle(m_bits);
}

unsigned xImage::RoundDepth(unsigned bitsPerPixel) {
    if (bitsPerPixel <= 1) {
        return 1;
    }
    if (bitsPerPixel <= 4) {
        return 4;
    }
    if (bitsPerPixel <= 8) {
        return 8;
    }
    return 24;
}

unsigned xImage::PitchFor(unsigned width, unsigned bpp) {
    return static_cast<unsigned>(((static_cast<uint64_t>(width) * bpp + 31) / 32) * 4);
}

// A zero-filled image at the rounded depth (grey palette up to 8 bits); empty for a zero or
// oversized request. Always true.
bool xImage::Create(unsigned width, unsigned height, unsigned bitsPerPixel) {
    return Allocate(width, height, bitsPerPixel, true);
}

bool xImage::CreateForOverwrite(unsigned width, unsigned height, unsigned bitsPerPixel) {
    return Allocate(width, height, bitsPerPixel, false);
}

bool xImage::CreateForPixels(unsigned width, unsigned height, unsigned bitsPerPixel) {
    if (RoundDepth(bitsPerPixel) < 8) {
        return Create(width, height, bitsPerPixel);
    }
    if (!CreateForOverwrite(width, height, bitsPerPixel)) {
        return false;
    }
    const size_t used = static_cast<size_t>(m_width) * (m_bpp / 8);
    for (unsigned r = 0; used < m_pitch && r < m_height; ++r) {
        memset(GetScanLine(static_cast<int>(r)) + used, 0, m_pitch - used);
    }
    return true;
}

bool xImage::Allocate(unsigned width, unsigned height, unsigned bitsPerPixel, bool zeroed) {
    m_palette.clear();
    m_width = m_height = m_pitch = 0;
    m_bpp = 0;
    unsigned bpp = RoundDepth(bitsPerPixel);
    uint64_t pixelBytes = static_cast<uint64_t>(width) * height * bpp / 8;
    // Row padding counts too: a narrow, very tall 1-bit image would otherwise pass the
    // limit and allocate gigabytes.
    const unsigned pitch = PitchFor(width, bpp);
    uint64_t storedBytes = static_cast<uint64_t>(pitch) * height;
    const bool fits =
        width != 0 && height != 0 && pixelBytes <= kMaxDataSize && storedBytes <= kMaxDataSize;
    const size_t size = fits ? static_cast<size_t>(storedBytes) : 0;
    // A buffer of the very size is kept: its pages are in memory already.
    if (m_bits.capacity() != size) {
        Recycle(m_bits);
        BufferPool* pool = Pool();
        if (fits && pool != nullptr) {
            pool->Take(size, m_bits);
        }
    }
    if (!fits) {
        return true;
    }
    const bool fresh = m_bits.capacity() != size;
    m_bits.resize(size);
    if (fresh && size >= kPopulateBytes) {
        PopulatePages(m_bits.data(), size);
    }
    if (zeroed) {
        std::fill(m_bits.begin(), m_bits.end(), 0);
    }
    m_width = width;
    m_height = height;
    m_bpp = static_cast<unsigned short>(bpp);
    m_pitch = pitch;
    if (bitsPerPixel <= 23) {
        m_palette.assign(size_t{1} << bpp, xRgbQuad{0, 0, 0, 0});
        SetGrayPalette();
    }
    return true;
}

xImage::xImage(unsigned char* data, unsigned bytesPerLine, unsigned width, unsigned height,
               unsigned bitsPerPixel) {
    if (!data) {
        return;
    }
    bool accepted = bitsPerPixel == 1 || bitsPerPixel == 4 || bitsPerPixel == 8 ||
                    bitsPerPixel == 24 || bitsPerPixel == 32;
    if (!accepted) {
        return;
    }
    Create(width, height, bitsPerPixel);
    if (IsEmpty()) {
        return;
    }
    if (bitsPerPixel == 32) {
        // The fourth byte of each pixel carries nothing the filter uses.
        for (unsigned r = 0; r < height; ++r) {
            const unsigned char* src = data + static_cast<size_t>(r) * bytesPerLine;
            unsigned char* dst = GetScanLine(static_cast<int>(r));
            unsigned pixels = std::min(width, bytesPerLine / 4);
            for (unsigned x = 0; x < pixels; ++x) {
                memcpy(dst + 3 * x, src + 4 * x, 3);
            }
        }
        return;
    }
    size_t n = std::min(m_pitch, bytesPerLine);
    for (unsigned r = 0; r < height; ++r) {
        memcpy(GetScanLine(static_cast<int>(r)), data + static_cast<size_t>(r) * bytesPerLine, n);
    }
}

unsigned char* xImage::GetScanLine(int row) {
    if (IsEmpty() || row < 0 || static_cast<unsigned>(row) >= m_height) {
        return nullptr;
    }
    return m_bits.data() + static_cast<size_t>(row) * m_pitch;
}

const unsigned char* xImage::GetScanLine(int row) const {
    return const_cast<xImage*>(this)->GetScanLine(row);
}

int xImage::GetColorType() const {
    if (m_bpp == 24) {
        return 2;
    }
    if (m_bpp == 1 || m_bpp == 8) {
        if (m_palette.empty()) {
            return 0;
        }
        const xRgbQuad& e = m_palette[0];
        return (e.blue == 0 && e.green == 0 && e.red == 0) ? 1 : 0;
    }
    return 3;
}

void xImage::SetGrayPalette() {
    size_t n = m_palette.size();
    if (n < 2) {
        return;
    }
    unsigned step = 255 / static_cast<unsigned>(n - 1);
    for (size_t i = 0; i < n; ++i) {
        uint8_t level = static_cast<uint8_t>(i * step);
        m_palette[i] = xRgbQuad{level, level, level, 0};
    }
}

void xImage::SetBlackWhitePalette() {
    m_palette.assign(2, xRgbQuad{0, 0, 0, 0});
    m_palette[1] = xRgbQuad{255, 255, 255, 0};
}

bool xImage::IsIdentityGrayPalette() const {
    if (m_palette.size() != 256) {
        return false;
    }
    for (size_t i = 0; i < 256; ++i) {
        const xRgbQuad& e = m_palette[i];
        if (e.blue != i || e.green != i || e.red != i) {
            return false;
        }
    }
    return true;
}

// Recreates `target` at this size and depth (grey palette, not this one) and copies the
// pixels when asked; false for a null target.
bool xImage::CopyTo(xImage* target, bool copyPixels) const {
    if (!target) {
        return false;
    }
    if (copyPixels) {
        target->CreateForOverwrite(m_width, m_height, m_bpp);
    } else {
        target->Create(m_width, m_height, m_bpp);
    }
    if (copyPixels && !target->IsEmpty()) {
        memcpy(target->m_bits.data(), m_bits.data(), m_bits.size());
    }
    return true;
}

void xImage::Swap(xImage& other) {
    std::swap(m_width, other.m_width);
    std::swap(m_height, other.m_height);
    std::swap(m_bpp, other.m_bpp);
    std::swap(m_pitch, other.m_pitch);
    std::swap(m_xDpi, other.m_xDpi);
    std::swap(m_yDpi, other.m_yDpi);
    m_palette.swap(other.m_palette);
    m_bits.swap(other.m_bits);
}

namespace {

// BT.601 luma in units of 1/1024.
inline uint8_t GrayLevel(unsigned blue, unsigned green, unsigned red) {
    return static_cast<uint8_t>((117 * blue + 601 * green + 306 * red) >> 10);
}

}  // namespace

// Any depth -> 8-bit grey with the identity palette; same size.
bool xImage::ToGray() {
    if (IsEmpty()) {
        return false;
    }
    if (m_bpp == 8 && IsIdentityGrayPalette()) {
        return true;
    }
    // Palette depths: the grey level of each entry (no entries at 24 bits).
    uint8_t level[256] = {};
    for (size_t i = 0; i < m_palette.size() && i < 256; ++i) {
        level[i] = GrayLevel(m_palette[i].blue, m_palette[i].green, m_palette[i].red);
    }
    if (m_bpp == 8) {
        for (unsigned r = 0; r < m_height; ++r) {
            unsigned char* row = GetScanLine(static_cast<int>(r));
            for (unsigned x = 0; x < m_width; ++x) {
                row[x] = level[row[x]];
            }
        }
        m_palette.assign(256, xRgbQuad{0, 0, 0, 0});
        SetGrayPalette();
        return true;
    }
    xImage gray;
    gray.CreateForPixels(m_width, m_height, 8);
    if (gray.IsEmpty()) {
        return false;
    }
    gray.SetResolution(m_xDpi, m_yDpi);
    if (m_bpp == 24) {
        for (unsigned r = 0; r < m_height; ++r) {
            const unsigned char* src = GetScanLine(static_cast<int>(r));
            unsigned char* dst = gray.GetScanLine(static_cast<int>(r));
            for (unsigned x = 0; x < m_width; ++x, src += 3) {
                dst[x] = GrayLevel(src[0], src[1], src[2]);
            }
        }
    } else {
        // 1 and 4 bits: each pixel takes the grey level of its palette entry, a whole packed
        // byte at a time through a table of the levels it expands to.
        const unsigned perByte = 8 / m_bpp;
        unsigned char expand[256][8];
        for (unsigned b = 0; b < 256; ++b) {
            const unsigned char packed = static_cast<unsigned char>(b);
            for (unsigned x = 0; x < perByte; ++x) {
                expand[b][x] = level[xpixel::GetIndex(&packed, x, m_bpp)];
            }
        }
        const unsigned whole = m_width / perByte;
        for (unsigned r = 0; r < m_height; ++r) {
            const unsigned char* src = GetScanLine(static_cast<int>(r));
            unsigned char* dst = gray.GetScanLine(static_cast<int>(r));
            // Copies of a constant size, which compile to single moves.
            if (perByte == 8) {
                for (unsigned i = 0; i < whole; ++i, dst += 8) {
                    memcpy(dst, expand[src[i]], 8);
                }
            } else {
                for (unsigned i = 0; i < whole; ++i, dst += 2) {
                    memcpy(dst, expand[src[i]], 2);
                }
            }
            for (unsigned x = whole * perByte; x < m_width; ++x, ++dst) {
                *dst = level[xpixel::GetIndex(src, x, m_bpp)];
            }
        }
    }
    Swap(gray);
    return true;
}

// The negative, in place: complemented bytes, or a complemented palette.
bool xImage::Invert() {
    if (IsEmpty()) {
        return false;
    }
    if (m_bpp == 24 || (m_bpp == 8 && IsIdentityGrayPalette())) {
        for (unsigned char& b : m_bits) {
            b = static_cast<unsigned char>(255 - b);
        }
        return true;
    }
    for (xRgbQuad& e : m_palette) {
        e.blue = static_cast<uint8_t>(255 - e.blue);
        e.green = static_cast<uint8_t>(255 - e.green);
        e.red = static_cast<uint8_t>(255 - e.red);
    }
    return true;
}

// Swaps the first and third byte of every 24-bit pixel, in place; false below 24 bits.
bool xImage::ConvertRgbAndBgr() {
    if (m_bpp < 24) {
        return false;
    }
    LOGD("ConvertRgbAndBgr height: %d, width: %d", m_height, m_width);
    for (unsigned r = 0; r < m_height; ++r) {
        unsigned char* p = GetScanLine(static_cast<int>(r));
        unsigned x = 0;
#if defined(__x86_64__) || defined(__i386__)
        for (; xpixel::kSsse3 && x + 16 <= m_width; x += 16, p += 48) {
            xpixel::SwapOuterBytes16(p);
        }
#endif
        for (; x < m_width; ++x, p += 3) {
            std::swap(p[0], p[2]);
        }
    }
    return true;
}

// Every 24-bit pixel through the transform, one row per call in place (row padding ends up 0).
bool xImage::ColorTransform(void* transform) {
    if (!transform || m_bpp != 24) {
        return false;
    }
    // In place: same pixel format in and out, so no second page buffer.
    const size_t used = static_cast<size_t>(m_width) * 3;
    for (unsigned r = 0; r < m_height; ++r) {
        unsigned char* row = GetScanLine(static_cast<int>(r));
        cmsDoTransform(transform, row, row, m_width);
        memset(row + used, 0, m_pitch - used);
    }
    return true;
}

// Two levels in place, 1 bit with entry 0 black: 0 Floyd-Steinberg, 1 the clustered 6 x 6
// table, 2 threshold at 128; other modes and 1-bit images unchanged. Always true.
bool xImage::Dither(int mode) {
    if (mode == 2) {
        Threshold(128);
    } else if ((mode == 0 || mode == 1) && !IsEmpty() && m_bpp != 1) {
        ToGray();
        xImage bits;
        bits.Create(m_width, m_height, 1);
        bits.SetBlackWhitePalette();
        bits.SetResolution(m_xDpi, m_yDpi);
        if (mode == 0) {
            halftone::DiffuseErrors(*this, bits);
        } else {
            halftone::ClusteredDither(*this, bits);
        }
        Swap(bits);
    }
    LOGD("Size of image after dither: %d, width: %d, height: %d, pitch: %d",
         static_cast<int>(GetDataSize()), static_cast<int>(m_width), static_cast<int>(m_height),
         static_cast<int>(m_pitch));
    return true;
}
