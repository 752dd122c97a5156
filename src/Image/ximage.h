// The image of every page, plane, panel bitmap and mask.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

enum ENUM_CXIMAGE_FORMATS {
    CXIMAGE_FORMAT_UNKNOWN = 0,
    CXIMAGE_FORMAT_BMP = 1,
    CXIMAGE_FORMAT_PNG = 4,
};

enum InterpolationMethod {
    IM_LANCZOS = 6,
    IM_BOX = 7,
};

// Inclusive edges of a block of pixels.
struct PixelBounds {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

// Mask level at which CombiMask leaves a pixel unchanged.
enum mask_valid_t {
    MASK_VALID_BLACK = 0,
    MASK_VALID_WHITE = 255,
};

// Which pixels count as black: every channel at most `level`, and the highest channel at most
// `spread` above the lowest, so only neutral near-blacks qualify. {0, 0} is pure black only.
struct black_tolerance_t {
    uint8_t level;
    uint8_t spread;
};

struct xRgbQuad {
    uint8_t blue;
    uint8_t green;
    uint8_t red;
    uint8_t reserved;
};

// Pixel memory of that many bytes; large buffers lie on whole huge pages where the system
// has them, as a page fault per 4 KiB of a new buffer costs more than the work on it.
void* AllocatePixels(size_t bytes);
void FreePixels(void* data, size_t bytes) noexcept;

// Leaves new bytes uninitialised: a buffer that is written in full need not be zeroed first.
template <typename T>
struct DefaultInitAllocator : std::allocator<T> {
    template <typename U>
    struct rebind {
        using other = DefaultInitAllocator<U>;
    };
    using std::allocator<T>::allocator;
    T* allocate(size_t n) { return static_cast<T*>(AllocatePixels(n * sizeof(T))); }
    void deallocate(T* p, size_t n) noexcept { FreePixels(p, n * sizeof(T)); }
    template <typename U>
    void construct(U* p) {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

class xImage {
public:
    using Bytes = std::vector<unsigned char, DefaultInitAllocator<unsigned char>>;

    // Largest pixel buffer an image may hold, in bytes.
    static constexpr uint64_t kMaxDataSize = 268435456;

    xImage() = default;
    // Copies `height` rows of `bytesPerLine` bytes; depths 1, 4, 8, 24 and 32 (kept as 24).
    xImage(unsigned char* data, unsigned bytesPerLine, unsigned width, unsigned height,
           unsigned bitsPerPixel);
    // The pixel buffer goes back to the thread's pool of buffers (see Allocate).
    virtual ~xImage();
    xImage(const xImage&) = delete;
    xImage& operator=(const xImage&) = delete;

    // --- storage (Image/ximage.cpp) ---
    bool Create(unsigned width, unsigned height, unsigned bitsPerPixel);
    // As Create, but the bytes are left as they come: for a caller that writes every byte,
    // row padding included.
    bool CreateForOverwrite(unsigned width, unsigned height, unsigned bitsPerPixel);
    // As Create, for a caller that writes every pixel but not the row padding: whole-byte
    // pixels (8 and 24 bits) are left as they come and only the padding is zeroed; packed ones,
    // set bit by bit, are zeroed as by Create.
    bool CreateForPixels(unsigned width, unsigned height, unsigned bitsPerPixel);
    unsigned GetWidth() const { return m_width; }
    unsigned GetHeight() const { return m_height; }
    unsigned short GetBpp() const { return m_bpp; }
    unsigned GetPitch() const { return m_pitch; }
    unsigned char* GetBits() { return m_bits.empty() ? nullptr : m_bits.data(); }
    const unsigned char* GetBits() const { return m_bits.empty() ? nullptr : m_bits.data(); }
    unsigned char* GetScanLine(int row);
    const unsigned char* GetScanLine(int row) const;
    unsigned GetDataSize() const { return m_height * m_pitch; }
    bool IsEmpty() const { return m_bits.empty(); }
    int GetColorType() const;
    bool CopyTo(xImage* target, bool copyPixels) const;

    const std::vector<xRgbQuad>& GetPalette() const { return m_palette; }
    void SetPalette(const std::vector<xRgbQuad>& palette) { m_palette = palette; }
    // Entry i = level i * (255 / (n - 1)) for the image's palette size.
    void SetGrayPalette();
    // Palette of 1-bit results: entry 0 black, entry 1 white.
    void SetBlackWhitePalette();
    bool IsIdentityGrayPalette() const;

    // Pitch of a row: width * bpp bits padded to 4 bytes.
    static unsigned PitchFor(unsigned width, unsigned bpp);
    // A requested depth rounded up to 1, 4, 8 or 24.
    static unsigned RoundDepth(unsigned bitsPerPixel);

    // --- loading (Image/xbmp.cpp) ---
    // Only a regular file is read (never a FIFO or device); why it was not loaded goes to the
    // log and, when asked for, into `problem` (such as "is missing").
    bool Load(const char* path, ENUM_CXIMAGE_FORMATS format, std::string* problem = nullptr);
    // Decodes a file's bytes held in memory, as Load does.
    bool Decode(const unsigned char* data, size_t size, ENUM_CXIMAGE_FORMATS format);
    // Decodes a BMP file held in memory; false for anything that is not a sound BMP.
    bool DecodeBmp(const unsigned char* data, size_t size);

    // --- depth and colour (Image/ximage.cpp, Image/xtone.cpp) ---
    bool ToGray();
    bool Invert();
    bool ConvertRgbAndBgr();
    // In place through a Little CMS transform (cmsHTRANSFORM) of 8-bit blue-green-red.
    bool ColorTransform(void* transform);
    bool AdjustBrightness(int value);
    bool AdjustContrast(int value);
    bool AdjustSaturate(int value);
    bool FreeImage_AdjustSaturate(int value);

    // --- geometry (Image/xgeometry.cpp, Image/xresample.cpp) ---
    bool Rotate(double degrees);
    bool FlipVertical();
    bool Resample(unsigned width, unsigned height, InterpolationMethod method);
    bool CenFormat(int width, int height);

    // --- halftoning (Image/xhalftone.cpp; Dither in Image/ximage.cpp) ---
    bool OrderDitherByte(int mode);
    bool Dither(int mode);
    bool Threshold8Bits(unsigned char level);
    bool Threshold(unsigned char level);

    // --- planes, valid areas and masks (Image/xplanes.cpp) ---
    bool ExtractBlack(xImage* mask, xImage* black, black_tolerance_t tolerance = {0, 0});
    // Makes the pixels that are black by `tolerance` pure black, so halftoning keeps them solid.
    bool BlackenNearBlack(black_tolerance_t tolerance);
    bool ExtractYMC(xImage* yellow, xImage* magenta, xImage* cyan);
    // ExtractBlack and then ExtractYMC of a 24-bit page, in one pass over it.
    bool ExtractPlanes(xImage* mask, xImage* black, xImage* yellow, xImage* magenta, xImage* cyan,
                       black_tolerance_t tolerance = {0, 0});
    // 24 bits to an 8-bit map of where the image is white (255) and where not (0).
    bool ToWhiteMap();
    PixelBounds GetContentBounds(bool blackBackground) const;
    bool CombiMask(xImage* mask, mask_valid_t valid, int radius, unsigned char fill);
    // Whether every pixel of this 8-bit mask counts `valid`, as CombiMask and ExtractBlack read
    // it: such a mask changes nothing.
    bool CountsEverywhere(mask_valid_t valid) const;
    // Whether every pixel holds the same value (row filler aside); false when empty.
    bool IsUniform() const;
    bool EnlargeWhite(int radius, unsigned char value);
    bool Offset(int dx, int dy);
    bool ExtractValidBytes(std::vector<unsigned char>& bytes, bool invert, unsigned bytesPerRow,
                           unsigned maxRows) const;

    void SetResolution(unsigned xDpi, unsigned yDpi) {
        m_xDpi = xDpi;
        m_yDpi = yDpi;
    }

    // Takes over another image's content (used by operations that build a new buffer).
    void Swap(xImage& other);

private:
    bool Allocate(unsigned width, unsigned height, unsigned bitsPerPixel, bool zeroed);
    bool LoadFile(const char* path, ENUM_CXIMAGE_FORMATS format, std::string& problem);

    unsigned m_width = 0;
    unsigned m_height = 0;
    unsigned short m_bpp = 0;
    unsigned m_pitch = 0;
    unsigned m_xDpi = 96;
    unsigned m_yDpi = 96;
    std::vector<xRgbQuad> m_palette;
    Bytes m_bits;
};
