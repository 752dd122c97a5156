// PNG files of RGB pictures (libpng).
#pragma once

#include <string>

#include "inspect/PanelImage.h"

namespace zvinspect {

// False, with libpng's message in `error`, when the file cannot be written.
bool WritePng(const std::string& path, const Rgb& picture, std::string& error);

// Reads an 8-bit RGB PNG back (tests, tools); false when it cannot be read.
bool ReadPng(const std::string& path, Rgb& picture, std::string& error);

}  // namespace zvinspect
