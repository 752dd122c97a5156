/*
 * Writes an RGB picture to a PNG file and reads one back through libpng's simplified API,
 * reporting failure as false with a message in the error string.
 */
#include "inspect/PngWriter.h"

#include <png.h>

#include <cstring>

namespace zvinspect {

bool WritePng(const std::string& path, const Rgb& picture, std::string& error) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(picture.width);
    image.height = static_cast<png_uint_32>(picture.height);
    image.format = PNG_FORMAT_RGB;
    image.flags = PNG_IMAGE_FLAG_FAST;  // pictures to look at, not to keep small
    // PNG_IMAGE_SIZE works from the width, height and format set above. libpng gets only a bare
    // pointer, so a pixel buffer of another size must be refused here.
    if (picture.width <= 0 || picture.height <= 0 || picture.px.size() != PNG_IMAGE_SIZE(image)) {
        error = "empty or inconsistent picture";
        return false;
    }
    if (!png_image_write_to_file(&image, path.c_str(), 0, picture.px.data(), 0, nullptr)) {
        error = image.message;
        png_image_free(&image);
        return false;
    }
    return true;
}

bool ReadPng(const std::string& path, Rgb& picture, std::string& error) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        error = image.message;
        return false;
    }
    // Set after the header is read, because that call fills in the file's own format; the
    // finishing call then converts to RGB.
    image.format = PNG_FORMAT_RGB;
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    // With no background given, libpng composites transparent pixels onto what the buffer holds,
    // here black.
    picture.px.assign(PNG_IMAGE_SIZE(image), 0);
    if (!png_image_finish_read(&image, nullptr, picture.px.data(), 0, nullptr)) {
        error = image.message;
        png_image_free(&image);
        return false;
    }
    return true;
}

}  // namespace zvinspect
