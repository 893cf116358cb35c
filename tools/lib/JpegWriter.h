#pragma once
// JPEG files for the bundle's photos and icons that the client asks for by
// a ".jpg" name. Transparent pixels are laid over black (JPEG has no alpha);
// the same image gives the same bytes on every run.
#include <string>

#include "RgbaImage.h"

namespace birdtools {

bool writeJpeg(const std::string& path, const RgbaImage& image, int quality, std::string* error);

}  // namespace birdtools
