// Loading a PNG texture through CCTextureCache addImage: beside the floor a
// hand-written loader reaches with libpng (read the file, decode to RGBA,
// premultiply, glTexImage2D). Both upload into a headless GL ES 1.1 context
// and wait for it (glFinish). The images are made here: sprite-sheet-like
// pictures with alpha, and opaque backgrounds, at power-of-two sizes so that
// neither side pads.
//
//   ./build/bench/bench/bench_texture_load
#include <png.h>
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "BenchSideBySide.h"
#include "CCTexture2D.h"
#include "CCTextureCache.h"
#include "CoreGraphics/CGImage.h"
#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSFileIO.h"
#include "GLTestContext.h"

namespace {

// Soft shapes over transparency (or an opaque landscape): smooth areas and
// edges, as the game's art has, so the files compress as art does.
std::vector<uint8_t> picture(int side, bool alpha) {
    std::vector<uint8_t> rgba(size_t(side) * side * 4);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            uint8_t* p = &rgba[(size_t(y) * side + x) * 4];
            const int cell = 64, cx = x % cell - cell / 2, cy = y % cell - cell / 2;
            const double d = std::sqrt(double(cx * cx + cy * cy));
            p[0] = uint8_t(x * 255 / side);
            p[1] = uint8_t(y * 255 / side);
            p[2] = uint8_t(((x / cell) * 37 + (y / cell) * 91) & 255);
            p[3] = alpha ? uint8_t(d < 24 ? 255 : d < 30 ? (30 - d) * 42 : 0) : 255;
        }
    return rgba;
}

// libpng's decode to RGBA, premultiplied, uploaded: what a loader written for
// this one job costs.
void libpngLoad(const std::string& path) {
    std::string bytes;
    NSReadWholeFile(path, bytes);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) std::abort();
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) std::abort();
    for (size_t i = 0; i < pixels.size(); i += 4) {
        const unsigned a = pixels[i + 3];
        if (a == 255) continue;
        for (int c = 0; c < 3; ++c) pixels[i + c] = uint8_t((pixels[i + c] * a + 127) / 255);
    }
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, GLsizei(image.width), GLsizei(image.height), 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, pixels.data());
    glFinish();
    glDeleteTextures(1, &name);
}

void engineLoad(const std::string& path) {
    NSAutoreleasePool pool;
    CCTextureCache* cache = CCTextureCache::sharedTextureCache();
    if (!cache->addImage(path)) std::abort();
    glFinish();
    cache->removeTextureForKey(path);
}

}  // namespace

int main() {
    GLTestContext context(64, 64);
    if (!context.ok()) {
        std::fprintf(stderr, "no headless GL ES 1.1 context\n");
        return 1;
    }
    const char* tmp = getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/bench_texture_load.XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data())) return 1;
    const std::string folder(buffer.data());
    std::vector<std::string> files;
    for (int side : {256, 1024}) {
        for (bool alpha : {true, false}) {
            std::vector<uint8_t> rgba = picture(side, alpha);
            CGImageRef image = CGImageCreateWithRGBA(size_t(side), size_t(side), rgba.data(),
                                                     alpha ? kCGImageAlphaLast : kCGImageAlphaNone,
                                                     CGColorSpace::deviceRGB());
            std::vector<uint8_t> png;
            if (!image || !CGImageWritePNGData(image, png)) return 1;
            CGImageRelease(image);
            const std::string path =
                folder + "/" + std::to_string(side) + (alpha ? "-alpha" : "-opaque") + ".png";
            FILE* f = std::fopen(path.c_str(), "wb");
            if (!f || std::fwrite(png.data(), 1, png.size(), f) != png.size()) return 1;
            std::fclose(f);
            files.push_back(path);
            const size_t pixelBytes = size_t(side) * side * 4;
            bench::compareSides(std::to_string(side) + " x " + std::to_string(side) +
                                    (alpha ? " with alpha" : " opaque") + " (" + bench::sizeName(png.size()) +
                                    " file; MB/s of pixels)",
                                pixelBytes,
                                {{"CCTextureCache addImage", [&] { engineLoad(path); }},
                                 {"libpng + premultiply + upload", [&] { libpngLoad(path); }}},
                                side > 512 ? 15 : 41, 0.02);
        }
    }
    for (const std::string& f : files) unlink(f.c_str());
    rmdir(folder.c_str());
    return 0;
}
