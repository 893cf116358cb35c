/*
 * Fetches the last presented frame from the display and encodes it with libpng, row by row, into a
 * file. Failures come back as false, and a file that was opened but not completed is removed.
 */
#include "GL/GLScreenshot.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "GL/GLDisplay.h"

namespace {
// Removes a partly written file, keeping the write's errno for the caller's message.
void removeKeepingReason(const std::string& path) {
    const int why = errno;
    std::remove(path.c_str());
    errno = why;
}
}  // namespace

bool writeRGBAPNG(const std::string& path, const uint8_t* rgba, int width, int height, bool keepAlpha) {
    if (!rgba || width <= 0 || height <= 0) return false;
    FILE* f = std::fopen(path.c_str(), "wb");
    // Nothing was created here, so there is nothing to remove and fopen's errno stands.
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        std::fclose(f);
        removeKeepingReason(path);
        return false;
    }
    int channels = keepAlpha ? 4 : 3;
    // Built before setjmp, so a libpng error jumping back doesn't skip its construction and the
    // return below still frees it.
    std::vector<uint8_t> row(static_cast<size_t>(width) * channels);
    // With no error handler given above, libpng reports a failure in the calls below by jumping
    // back here with a nonzero value.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        removeKeepingReason(path);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, width, height, 8, keepAlpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        const uint8_t* src = rgba + static_cast<size_t>(y) * width * 4;
        // Without keepAlpha the fourth byte is dropped, not blended: green of pixel 1 goes from
        // src[5] to row[4].
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c) row[static_cast<size_t>(x) * channels + c] = src[x * 4 + c];
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Buffered bytes may fail to reach the disk as late as this, so both results count; fclose
    // runs even after a failed flush.
    bool ok = std::fflush(f) == 0;
    ok = (std::fclose(f) == 0) && ok;
    if (!ok) removeKeepingReason(path);
    return ok;
}

bool writeFramebufferPNG(const std::string& path) {
    std::vector<uint8_t> pixels;
    int w = 0, h = 0;
    if (!GLDisplay::shared().readPresentedFrame(pixels, w, h)) {
        errno = 0;  // nothing to write: not the file's fault
        return false;
    }
    return writeRGBAPNG(path, pixels.data(), w, h);
}
