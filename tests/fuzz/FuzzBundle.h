#pragma once
// Fuzz targets that read their input as a bundle file: the input written as
// `name` into the scratch bundle folder, which becomes the main bundle.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Foundation/NSBundle.h"
#include "ImageFixtures.h"

inline void fuzzBundleInput(const std::string& dir, const std::string& name, const uint8_t* data, size_t size) {
    NSBundle::setMainBundlePath(dir);
    if (!fixtures::writeFile(dir + "/" + name, std::vector<uint8_t>(data, data + size))) std::abort();
}
