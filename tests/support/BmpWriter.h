// Writes images as BMP files, so tests can lay down the mask files the filter reads.
#pragma once

#include <string>

#include "Image/ximage.h"

// An uncompressed bottom-up BMP of `image` (1, 4, 8 or 24 bits per pixel, with its palette):
// stored row 0 is the file's first row, so loading the file gives back the same rows. Creates
// missing parent folders. False when the file cannot be written or the image is empty.
bool WriteBmp(const std::string& path, const xImage& image);
