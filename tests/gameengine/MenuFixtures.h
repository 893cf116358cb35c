/*
 * Fills a folder chosen by the caller with the files a menu needs: plain generated pictures, a
 * font file that is no font, and copies from the source tree's resources. writeBundle makes the
 * complete base set, and writeHDBundle adds double-size pictures and fonts without a menu file, so
 * it is meant to go on top of the first. Both answer false as soon as something fails and leave
 * behind what was already written.
 */
#pragma once
// The menu tests' bundle: the fixture menu file (tests/fixtures/menus) as
// "menu.menudata" and "fixture.menudata", solid 60 x 30 button pictures
// "red.png" and "blue.png", a background "bg.png" (green, 16 x 16) with a
// "bg.pvr" (slate blue, 512 x 512) beside it, the bundle's "menuFont" and click sound, an
// unreadable "garbage.fnt", and the more-games pictures and list.
#include <filesystem>
#include <string>
#include <vector>

#include "ImageFixtures.h"
#include "PvrWriter.h"
#include "TestPaths.h"

namespace menufixtures {

// Makes w * h opaque pixels of one colour, four bytes each, in the order red, green, blue, alpha.
inline std::vector<uint8_t> solid(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = r;
        rgba[i + 1] = g;
        rgba[i + 2] = b;
        rgba[i + 3] = 255;
    }
    return rgba;
}

// Overwrites a file already there, so a folder can be filled twice. Errors come back as false
// through the error code and are not thrown.
inline bool copyResource(const std::string& name, const std::string& dir) {
    std::error_code ec;
    std::filesystem::copy_file(std::string(BIRD_SOURCE_DIR) + "/resources/" + name, dir + "/" + name,
                               std::filesystem::copy_options::overwrite_existing, ec);
    return !ec;
}

inline bool writeBundle(const std::string& dir) {
    // Its size and colour differ from those of bg.png, so a test can tell from the loaded texture
    // which of the two files was used.
    birdtools::RgbaImage pvr(512, 512, {40, 60, 90}, 255);
    std::vector<uint8_t> pvrBytes;
    std::string error;
    std::error_code ec;
    const std::string menu = fixturePath("menus/fixture.menudata");
    std::filesystem::copy_file(menu, dir + "/fixture.menudata", ec);
    if (ec) return false;
    std::filesystem::copy_file(menu, dir + "/menu.menudata", ec);
    if (ec) return false;
    bool ok = fixtures::writeFile(dir + "/red.png", fixtures::encodeRGBAPNG(60, 30, solid(60, 30, 255, 0, 0))) &&
              fixtures::writeFile(dir + "/blue.png", fixtures::encodeRGBAPNG(60, 30, solid(60, 30, 0, 0, 255))) &&
              fixtures::writeFile(dir + "/bg.png", fixtures::encodeRGBAPNG(16, 16, solid(16, 16, 0, 255, 0))) &&
              birdtools::encodePvr(pvr, birdtools::PvrFormat::Rgb565, pvrBytes, &error) &&
              fixtures::writeFile(dir + "/bg.pvr", pvrBytes) &&
              fixtures::writeFile(dir + "/garbage.fnt", {'n', 'o', 't', ' ', 'a', ' ', 'f', 'o', 'n', 't'});
    // Once ok is false the copy is no longer called, so the first failure ends the copying while
    // the loop runs out.
    for (const char* name : {"menuFont.fnt", "menuFont.png", "click.wav", "americanPurposeBig.fnt",
                             "americanPurposeBig.png", "americanPurposeSmall.fnt", "americanPurposeSmall.png",
                             "buttonBack.png", "buttonQuillforge.png", "buttonBuy.png", "Deployment.plist"})
        ok = ok && copyResource(name, dir);
    for (int k = 1; k <= 11; ++k) {
        char name[32];
        // Two digits with a leading zero: moreGames01.png to moreGames11.png.
        std::snprintf(name, sizeof name, "moreGames%02d.png", k);
        ok = ok && copyResource(name, dir);
    }
    return ok;
}

// The "-hd" pictures and fonts for scale 2.
inline bool writeHDBundle(const std::string& dir) {
    birdtools::RgbaImage pvr(1024, 1024, {40, 60, 90}, 255);
    std::vector<uint8_t> pvrBytes;
    std::string error;
    // The background exists at this scale only as a .pvr; no bg-hd.png is written.
    bool ok = fixtures::writeFile(dir + "/red-hd.png", fixtures::encodeRGBAPNG(120, 60, solid(120, 60, 255, 0, 0))) &&
              fixtures::writeFile(dir + "/blue-hd.png", fixtures::encodeRGBAPNG(120, 60, solid(120, 60, 0, 0, 255))) &&
              birdtools::encodePvr(pvr, birdtools::PvrFormat::Rgb565, pvrBytes, &error) &&
              fixtures::writeFile(dir + "/bg-hd.pvr", pvrBytes);
    for (const char* name : {"menuFont-hd.fnt", "menuFont-hd.png"}) ok = ok && copyResource(name, dir);
    return ok;
}

}  // namespace menufixtures
