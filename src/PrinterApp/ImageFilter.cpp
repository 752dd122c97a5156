#include "PrinterApp/ImageFilter.h"

#include <csetjmp>
#include <cstdio>
#include <memory>
#include <new>
#include <vector>

// After <cstdio>: libjpeg's header needs FILE and size_t.
#include <jpeglib.h>
#include <png.h>

#include "PrinterApp/Driver.h"

namespace {

// A picture as PAPPL's image step takes it: rows of `depth` bytes a pixel (1 grey, 3 sRGB),
// its resolution (0 when it names none), and the job's options for it.
struct Picture {
    Picture() = default;
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;
    ~Picture() {
        if (options != nullptr)
            papplJobDeletePrintOptions(options);
    }

    pappl_pr_options_t* options = nullptr;  // made once the picture's colours are known
    std::vector<unsigned char> pixels;
    unsigned width = 0;
    unsigned height = 0;
    int depth = 0;
    int ppi = 0;
};

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// The limits PAPPL keeps for pictures, and its reading of a resolution: the same across and
// along, or none.
bool Printable(pappl_job_t* job, const char* kind, const Picture& picture, int xPpi, int yPpi) {
    int maxWidth = 0;
    int maxHeight = 0;
    size_t maxSize = papplSystemGetMaxImageSize(papplPrinterGetSystem(papplJobGetPrinter(job)),
                                                &maxWidth, &maxHeight);
    const char* fault = nullptr;
    if (picture.width == 0 || picture.height == 0 ||
        picture.width > static_cast<unsigned>(maxWidth) ||
        picture.height > static_cast<unsigned>(maxHeight) ||
        size_t{picture.width} * picture.height * static_cast<size_t>(picture.depth) > maxSize)
        fault = "image is too large to print.";
    else if (xPpi != yPpi)
        fault = "image has non-square aspect ratio - not currently supported.";
    if (fault == nullptr)
        return true;
    papplLogJob(job, PAPPL_LOGLEVEL_ERROR, "%s %s", kind, fault);
    papplJobSetReasons(job, PAPPL_JREASON_DOCUMENT_UNPRINTABLE_ERROR, PAPPL_JREASON_NONE);
    return false;
}

// The picture's pixels, `line` bytes a row; false (said in the job's log) when they do not fit
// in memory.
bool Allocate(pappl_job_t* job, const char* kind, Picture& picture, size_t line) {
    try {
        picture.pixels.resize(line * picture.height);
        return true;
    } catch (const std::bad_alloc&) {
        papplLogJob(job, PAPPL_LOGLEVEL_ERROR, "Unable to allocate memory for %ux%ux%d %s image.",
                    picture.width, picture.height, picture.depth, kind);
        papplJobSetReasons(job, PAPPL_JREASON_ERRORS_DETECTED, PAPPL_JREASON_NONE);
        return false;
    }
}

struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

[[noreturn]] void JpegFailed(j_common_ptr info) {
    std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

// libjpeg's warnings (a file cut short, say) go to the job's log instead of standard error.
void JpegWarning(j_common_ptr info) {
    char message[JMSG_LENGTH_MAX];
    info->err->format_message(info, message);
    papplLogJob(static_cast<pappl_job_t*>(info->client_data), PAPPL_LOGLEVEL_WARN, "JPEG: %s",
                message);
}

// libjpeg and libpng leave on a fault by longjmp into the readers' frames, which therefore
// hold no object with a destructor: what they make lives in `picture`.
bool ReadJpeg(pappl_job_t* job, std::FILE* file, Picture& picture) {
    jpeg_decompress_struct info{};
    JpegError error{};
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = JpegFailed;
    error.manager.output_message = JpegWarning;
    info.client_data = job;
    if (setjmp(error.jump) != 0) {
        char message[JMSG_LENGTH_MAX];
        error.manager.format_message(reinterpret_cast<j_common_ptr>(&info), message);
        papplLogJob(job, PAPPL_LOGLEVEL_ERROR, "The JPEG image cannot be read: %s", message);
        papplJobSetReasons(job, PAPPL_JREASON_DOCUMENT_FORMAT_ERROR, PAPPL_JREASON_NONE);
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    jpeg_read_header(&info, TRUE);
    picture.options = papplJobCreatePrintOptions(job, 1, info.num_components > 1);
    // As PAPPL's own reader: grey straight from the decoder for a grey page.
    info.out_color_space = picture.options->header.cupsNumColors == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_calc_output_dimensions(&info);
    picture.width = info.output_width;
    picture.height = info.output_height;
    picture.depth = info.output_components;
    int xPpi = info.X_density;
    int yPpi = info.Y_density;
    if (info.density_unit == 2) {  // per centimetre
        xPpi = xPpi * 254 / 100;
        yPpi = yPpi * 254 / 100;
    } else if (info.density_unit != 1) {
        xPpi = yPpi = 0;
    }
    picture.ppi = xPpi;
    if (!Printable(job, "JPEG", picture, xPpi, yPpi)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    const size_t line = size_t{picture.width} * static_cast<size_t>(picture.depth);
    if (!Allocate(job, "JPEG", picture, line)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_start_decompress(&info);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = picture.pixels.data() + info.output_scanline * line;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

[[noreturn]] void PngFailed(png_structp png, png_const_charp message) {
    papplLogJob(static_cast<pappl_job_t*>(png_get_error_ptr(png)), PAPPL_LOGLEVEL_ERROR,
                "The PNG image cannot be read: %s", message);
    png_longjmp(png, 1);
}

bool ReadPng(pappl_job_t* job, std::FILE* file, Picture& picture) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, job, PngFailed, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        papplLogJob(job, PAPPL_LOGLEVEL_ERROR, "No memory to read the PNG image.");
        return false;
    }
    if (setjmp(png_jmpbuf(png)) != 0) {
        papplJobSetReasons(job, PAPPL_JREASON_DOCUMENT_FORMAT_ERROR, PAPPL_JREASON_NONE);
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_init_io(png, file);
    png_read_info(png, info);
    const int type = png_get_color_type(png, info);
    const bool colour = (type & PNG_COLOR_MASK_COLOR) != 0;
    picture.width = png_get_image_width(png, info);
    picture.height = png_get_image_height(png, info);
    picture.depth = colour ? 3 : 1;
    picture.ppi = static_cast<int>(png_get_x_pixels_per_inch(png, info));
    if (!Printable(job, "PNG", picture, picture.ppi,
                   static_cast<int>(png_get_y_pixels_per_inch(png, info)))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    // Eight bits a sample, palettes and transparency made plain, on white.
    if (png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(png);
    png_set_scale_16(png);
    png_set_packing(png);
    if (type == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (type == PNG_COLOR_TYPE_GRAY)
        png_set_expand_gray_1_2_4_to_8(png);
    png_color_16 white{0, 255, 255, 255, 255};
    png_set_background(png, &white, PNG_BACKGROUND_GAMMA_SCREEN, 0, 1.0);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const size_t line = png_get_rowbytes(png, info);
    if (line != size_t{picture.width} * static_cast<size_t>(picture.depth)) {
        papplLogJob(job, PAPPL_LOGLEVEL_ERROR, "The PNG image's rows are not as expected.");
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    if (!Allocate(job, "PNG", picture, line)) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    for (int pass = 0; pass < passes; ++pass) {
        for (unsigned y = 0; y < picture.height; ++y)
            png_read_row(png, picture.pixels.data() + y * line, nullptr);
    }
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    picture.options = papplJobCreatePrintOptions(job, 1, colour);
    return true;
}

// Each picture by its own shape, whatever orientation-requested says: a landscape one a
// quarter clockwise (PAPPL's reverse landscape), any other upright.
// `smooth` as PAPPL's own readers: photographs (JPEG) smoothed as they are scaled, PNG not.
bool PrintPicture(pappl_job_t* job, pappl_device_t* device, const char* kind,
                  bool (*read)(pappl_job_t*, std::FILE*, Picture&), bool smooth) {
    File file(std::fopen(papplJobGetFilename(job), "rb"));
    if (file == nullptr) {
        papplLogJob(job, PAPPL_LOGLEVEL_ERROR, "Unable to open the %s file.", kind);
        return false;
    }
    Picture picture;
    if (!read(job, file.get(), picture))
        return false;
    picture.options->orientation_requested =
        picture.width > picture.height ? IPP_ORIENT_REVERSE_LANDSCAPE : IPP_ORIENT_PORTRAIT;
    return papplJobFilterImage(job, device, picture.options, picture.pixels.data(),
                               static_cast<int>(picture.width), static_cast<int>(picture.height),
                               picture.depth, picture.ppi, smooth);
}

bool PrintJpeg(pappl_job_t* job, pappl_device_t* device, void*) {
    return PrintPicture(job, device, "JPEG", ReadJpeg, true);
}

bool PrintPng(pappl_job_t* job, pappl_device_t* device, void*) {
    return PrintPicture(job, device, "PNG", ReadPng, false);
}

}  // namespace

void AddImageFilters(pappl_system_t* system) {
    papplSystemAddMIMEFilter(system, "image/jpeg", kCardFormat, PrintJpeg, nullptr);
    papplSystemAddMIMEFilter(system, "image/png", kCardFormat, PrintPng, nullptr);
}
