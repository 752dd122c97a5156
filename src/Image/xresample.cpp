// Re-sampling by Lanczos (6 lobes) or box interpolation, with area means for reductions.
//
// Every case of the method is a product of one weight per source column and one per source
// row, so the weights are built once per destination column and row, and each source row is
// filtered horizontally once and kept in a small ring while the destination rows need it.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "Image/ximage.h"
#include "Image/xpixel.h"

namespace {

constexpr int kLobes = 6;
constexpr double kPi = 3.14159265358979323846;
// Single-precision sums of weights that add up to 1 or a little more can land a hair below
// the exact level (255 as 254.99998); truncating them would turn white into 254.
constexpr float kSumNoise = 1.0f / 512;
// Filtered rows kept for the vertical pass: 16 MB.
constexpr size_t kMaxHeldFloats = size_t{4} << 20;

// sin(pi x) / (pi x), exactly 0 at every non-zero integer and 1 at 0.
double Sinc(double x) {
    if (x == 0) {
        return 1;
    }
    double n = std::nearbyint(x);
    if (x == n) {
        return 0;
    }
    // Reduce to |x - n| <= 0.5 so that the sine stays accurate far from 0.
    double s = std::sin(kPi * (x - n));
    if (std::fmod(n, 2.0) != 0) {
        s = -s;
    }
    return s / (kPi * x);
}

double Lanczos(float t) {
    if (std::fabs(t) >= kLobes) {
        return 0;
    }
    return Sinc(t) * Sinc(static_cast<double>(t) / kLobes);
}

// The weights of one axis: destination coordinate i takes source indices
// first[i] .. first[i] + count[i] - 1 with weights weights[offset[i] ...].
struct AxisTaps {
    std::vector<unsigned> first;
    std::vector<unsigned> count;
    std::vector<size_t> offset;
    std::vector<float> weights;
    unsigned maxCount = 0;
};

class AxisBuilder {
public:
    AxisBuilder(unsigned srcSize, unsigned dstSize, InterpolationMethod method)
        : m_n(srcSize),
          m_scale(static_cast<float>(srcSize) / static_cast<float>(dstSize)),
          m_method(method) {}

    float Scale() const { return m_scale; }

    // `area`: the destination coordinate is a mean over its footprint; `interpolated`: each
    // part of the footprint is sampled with the method at its centre instead of taken whole.
    AxisTaps Build(unsigned dstSize, bool area, bool interpolated) {
        AxisTaps taps;
        taps.first.resize(dstSize);
        taps.count.resize(dstSize);
        taps.offset.resize(dstSize);
        for (unsigned i = 0; i < dstSize; ++i) {
            m_parts.clear();
            const float p = (static_cast<float>(i) + 0.5f) * m_scale - 0.5f;
            if (!area) {
                Sample(p, 1.0);
            } else {
                const float lo = p - m_scale * 0.5f;
                const float hi = p + m_scale * 0.5f;
                const long j0 = std::lround(std::floor(lo + 0.5f));
                const long j1 = std::lround(std::floor(hi + 0.5f));
                // The footprint's length is taken as the sum of its pieces: far from 0 the
                // single-precision ends are coarse, and the nominal length would make the
                // shares of a uniform row add up to less than 1.
                double length = 0;
                for (long j = j0; j <= j1; ++j) {
                    length += std::max(0.0f, Overlap(lo, hi, j).second);
                }
                for (long j = j0; j <= j1; ++j) {
                    const auto [centre, part] = Overlap(lo, hi, j);
                    if (part <= 0) {
                        continue;
                    }
                    const double share = part / length;
                    if (interpolated) {
                        Sample(centre, share);
                    } else {
                        Add(j, share);
                    }
                }
            }
            Emit(i, taps);
        }
        return taps;
    }

private:
    // Centre and length of the part of [lo, hi] inside the unit square of pixel j.
    static std::pair<float, float> Overlap(float lo, float hi, long j) {
        const float a = std::max(lo, static_cast<float>(j) - 0.5f);
        const float b = std::min(hi, static_cast<float>(j) + 0.5f);
        return {(a + b) * 0.5f, b - a};
    }

    void Sample(float p, double share) {
        if (m_method == IM_BOX) {
            // The pixel whose centre lies in [p - 0.5, p + 0.5): halves go to the lower one.
            Add(std::lround(std::ceil(p - 0.5f)), share);
            return;
        }
        const long base = std::lround(std::floor(p));
        for (long c = base - (kLobes - 1); c <= base + kLobes; ++c) {
            double w = Lanczos(static_cast<float>(c) - p);
            if (w != 0) {
                Add(c, share * w);
            }
        }
    }

    // Positions outside the image take the nearest edge pixel.
    void Add(long index, double w) {
        unsigned k = static_cast<unsigned>(std::clamp<long>(index, 0, m_n - 1));
        m_parts.emplace_back(k, w);
    }

    // Sums the parts per source index over the footprint's span, less zero weights at its ends.
    void Emit(unsigned i, AxisTaps& taps) {
        unsigned lo = m_n;
        unsigned hi = 0;
        for (const auto& [k, w] : m_parts) {
            lo = std::min(lo, k);
            hi = std::max(hi, k);
        }
        if (lo > hi) {
            lo = hi = 0;
        }
        m_dense.assign(hi - lo + 1, 0.0);
        for (const auto& [k, w] : m_parts) {
            m_dense[k - lo] += w;
        }
        unsigned a = 0;
        unsigned b = hi - lo;
        while (a < b && m_dense[a] == 0) {
            ++a;
        }
        while (b > a && m_dense[b] == 0) {
            --b;
        }
        taps.first[i] = lo + a;
        taps.count[i] = b - a + 1;
        taps.offset[i] = taps.weights.size();
        for (unsigned k = a; k <= b; ++k) {
            taps.weights.push_back(static_cast<float>(m_dense[k]));
        }
        taps.maxCount = std::max(taps.maxCount, taps.count[i]);
    }

    unsigned m_n;
    float m_scale;
    InterpolationMethod m_method;
    std::vector<std::pair<unsigned, double>> m_parts;  // (source index, weight) of one target
    std::vector<double> m_dense;
};

// One source row filtered horizontally: `ch` floats per destination column.
template <unsigned ch>
void FilterRow(const unsigned char* src, const AxisTaps& tx, unsigned width, float* out) {
    for (unsigned x = 0; x < width; ++x, out += ch) {
        const float* w = tx.weights.data() + tx.offset[x];
        const unsigned char* s = src + static_cast<size_t>(tx.first[x]) * ch;
        float acc[ch] = {};
        for (unsigned k = 0; k < tx.count[x]; ++k, s += ch) {
            for (unsigned c = 0; c < ch; ++c) {
                acc[c] += w[k] * s[c];
            }
        }
        for (unsigned c = 0; c < ch; ++c) {
            out[c] = acc[c];
        }
    }
}

// Source rows as bytes of `ch` channels: the stored row, or for palette images the row's
// colours in blue, green, red.
class RowSource {
public:
    explicit RowSource(const xImage& img)
        : m_img(img), m_direct(img.GetBpp() == 24 || img.IsIdentityGrayPalette()) {
        if (!m_direct) {
            m_row.resize(static_cast<size_t>(img.GetWidth()) * 3);
        }
    }
    unsigned Channels() const { return m_img.GetBpp() == 8 && m_direct ? 1 : 3; }
    bool Direct() const { return m_direct; }

    const unsigned char* Row(unsigned r) {
        const unsigned char* row = m_img.GetScanLine(static_cast<int>(r));
        if (m_direct) {
            return row;
        }
        const std::vector<xRgbQuad>& pal = m_img.GetPalette();
        for (unsigned x = 0; x < m_img.GetWidth(); ++x) {
            unsigned i = xpixel::GetIndex(row, x, m_img.GetBpp());
            xRgbQuad e = i < pal.size() ? pal[i] : xRgbQuad{0, 0, 0, 0};
            m_row[3 * x] = e.blue;
            m_row[3 * x + 1] = e.green;
            m_row[3 * x + 2] = e.red;
        }
        return m_row.data();
    }

private:
    const xImage& m_img;
    bool m_direct;
    std::vector<unsigned char> m_row;
};

inline unsigned char ToLevel(float v) {
    return static_cast<unsigned char>(std::min(std::max(v + kSumNoise, 0.0f), 255.0f));
}

unsigned NearestEntry(const std::vector<xRgbQuad>& pal, const unsigned char* bgr) {
    unsigned best = 0;
    int bestDist = 1 << 30;
    for (unsigned i = 0; i < pal.size(); ++i) {
        int db = pal[i].blue - bgr[0];
        int dg = pal[i].green - bgr[1];
        int dr = pal[i].red - bgr[2];
        int d = db * db + dg * dg + dr * dr;
        if (d < bestDist) {
            bestDist = d;
            best = i;
            if (d == 0) {
                break;
            }
        }
    }
    return best;
}

// True when each target coordinate takes a single source pixel at weight 1: the filter then
// copies pixels (1 x s is s, and the rounding margin never reaches the next level), which
// Replicate does without the float passes.
bool CopiesPixels(const AxisTaps& taps) {
    return taps.maxCount == 1 &&
           std::all_of(taps.weights.begin(), taps.weights.end(), [](float w) { return w == 1; });
}

// dst[y][x] = src[ty.first[y]][tx.first[x]], palette indices through `entry` (what the
// nearest-colour search gives for each source index's colour); rows padding stays as created.
void Replicate(const xImage& src, xImage& dst, const AxisTaps& tx, const AxisTaps& ty,
               const std::vector<unsigned char>& entry) {
    const unsigned bpp = src.GetBpp();
    const unsigned width = dst.GetWidth();
    const unsigned b = bpp / 8;
    const unsigned* __restrict sx = tx.first.data();
    for (unsigned y = 0; y < dst.GetHeight(); ++y) {
        unsigned char* __restrict out = dst.GetScanLine(static_cast<int>(y));
        if (y > 0 && ty.first[y] == ty.first[y - 1]) {
            memcpy(out, out - dst.GetPitch(), dst.GetPitch());
            continue;
        }
        const unsigned char* __restrict in = src.GetScanLine(static_cast<int>(ty.first[y]));
        if (entry.empty() && b == 1) {
            for (unsigned x = 0; x < width; ++x) {
                out[x] = in[sx[x]];
            }
        } else if (entry.empty()) {
            for (unsigned x = 0; x < width; ++x) {
                memcpy(out + 3 * x, in + 3 * size_t{sx[x]}, 3);
            }
        } else if (bpp == 8) {
            for (unsigned x = 0; x < width; ++x) {
                out[x] = entry[in[sx[x]]];
            }
        } else if (bpp == 1) {
            // Whole bytes, the leftmost pixel in the high bit.
            unsigned acc = 0;
            unsigned x = 0;
            for (; x < width; ++x) {
                acc = (acc << 1) | entry[(in[sx[x] >> 3] >> (7 - (sx[x] & 7))) & 1u];
                if ((x & 7) == 7) {
                    out[x >> 3] = static_cast<unsigned char>(acc);
                    acc = 0;
                }
            }
            if (x & 7) {
                const unsigned keep = 0xFFu >> (x & 7);
                out[x >> 3] =
                    static_cast<unsigned char>((acc << (8 - (x & 7))) | (out[x >> 3] & keep));
            }
        } else {
            for (unsigned x = 0; x < width; ++x) {
                xpixel::SetIndex(out, x, bpp, entry[xpixel::GetIndex(in, sx[x], bpp)]);
            }
        }
    }
}

}  // namespace

// Re-samples in place to width x height (same depth, palette kept) with method 6 (Lanczos) or
// 7 (box), area means where a factor exceeds 1; one new buffer. Always true; zero or oversized
// targets (a resolution the model has no size for) leave the image unchanged rather than empty,
// which would print a blank card.
bool xImage::Resample(unsigned width, unsigned height, InterpolationMethod method) {
    if (IsEmpty() || (width == m_width && height == m_height) || width == 0 || height == 0) {
        return true;
    }
    xImage dst;
    dst.CreateForPixels(width, height, m_bpp);
    if (dst.IsEmpty()) {
        return true;
    }
    dst.m_palette = m_palette;
    dst.SetResolution(m_xDpi, m_yDpi);

    AxisBuilder bx(m_width, width, method);
    AxisBuilder by(m_height, height, method);
    const bool reducing = bx.Scale() > 1 || by.Scale() > 1;
    const bool bothReduce = bx.Scale() > 1 && by.Scale() > 1;
    const AxisTaps tx = bx.Build(width, reducing, !bothReduce);
    const AxisTaps ty = by.Build(height, reducing, !bothReduce);

    RowSource source(*this);
    if (CopiesPixels(tx) && CopiesPixels(ty)) {
        std::vector<unsigned char> entry;
        if (!source.Direct()) {
            entry.resize(size_t{1} << m_bpp);
            for (size_t i = 0; i < entry.size(); ++i) {
                const xRgbQuad e = i < m_palette.size() ? m_palette[i] : xRgbQuad{0, 0, 0, 0};
                const unsigned char bgr[3] = {e.blue, e.green, e.red};
                const unsigned nearest = NearestEntry(m_palette, bgr);
                // As SetIndex stores it.
                entry[i] = static_cast<unsigned char>(m_bpp == 1 ? nearest != 0 : nearest);
            }
        }
        Replicate(*this, dst, tx, ty, entry);
        Swap(dst);
        return true;
    }
    const unsigned ch = source.Channels();
    const size_t rowFloats = static_cast<size_t>(width) * ch;
    // Filtered source rows, slot r % cap. A strong reduction needs many source rows per
    // destination row; beyond the bound a row is filtered afresh when it is needed again.
    const size_t heldRows = std::max<size_t>(1, kMaxHeldFloats / rowFloats);
    const unsigned cap = static_cast<unsigned>(std::min<size_t>(ty.maxCount, heldRows));
    std::vector<float> ring(rowFloats * cap);
    std::vector<long> held(cap, -1);
    std::vector<float> acc(rowFloats);
    std::vector<unsigned char> bgr(source.Direct() ? 0 : rowFloats);

    for (unsigned y = 0; y < height; ++y) {
        const float* wy = ty.weights.data() + ty.offset[y];
        for (unsigned k = 0; k < ty.count[y]; ++k) {
            const unsigned r = ty.first[y] + k;
            float* filtered = ring.data() + (r % cap) * rowFloats;
            if (held[r % cap] != static_cast<long>(r)) {
                if (ch == 1) {
                    FilterRow<1>(source.Row(r), tx, width, filtered);
                } else {
                    FilterRow<3>(source.Row(r), tx, width, filtered);
                }
                held[r % cap] = r;
            }
            const float w = wy[k];
            if (k == 0) {
                for (size_t i = 0; i < rowFloats; ++i) {
                    acc[i] = w * filtered[i];
                }
            } else {
                for (size_t i = 0; i < rowFloats; ++i) {
                    acc[i] += w * filtered[i];
                }
            }
        }
        unsigned char* out = dst.GetScanLine(static_cast<int>(y));
        if (source.Direct()) {
            for (size_t i = 0; i < rowFloats; ++i) {
                out[i] = ToLevel(acc[i]);
            }
            continue;
        }
        for (size_t i = 0; i < rowFloats; ++i) {
            bgr[i] = ToLevel(acc[i]);
        }
        // Masks repeat a few colours, so the last answer is usually the next one too.
        unsigned index = NearestEntry(m_palette, &bgr[0]);
        for (unsigned x = 0; x < width; ++x) {
            if (x > 0 && memcmp(&bgr[3 * x], &bgr[3 * x - 3], 3) != 0) {
                index = NearestEntry(m_palette, &bgr[3 * x]);
            }
            xpixel::SetIndex(out, x, m_bpp, index);
        }
    }
    Swap(dst);
    return true;
}
