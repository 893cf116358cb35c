/*
 * Compresses an image to JPEG in memory with libjpeg and then writes the finished bytes out, so
 * the file is not opened until encoding is complete.
 */
#include "JpegWriter.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

namespace birdtools {

bool writeJpeg(const std::string& path, const RgbaImage& image, int quality, std::string* error) {
    if (image.width <= 0 || image.height <= 0) {
        if (error) *error = "empty image";
        return false;
    }
    std::vector<unsigned char> out;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(image.width);
    info.image_height = static_cast<JDIMENSION>(image.height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<unsigned char> row(static_cast<size_t>(image.width) * 3);
    // libjpeg advances next_scanline itself as it accepts rows, so the loop needs no counter of
    // its own.
    while (info.next_scanline < info.image_height) {
        const int y = static_cast<int>(info.next_scanline);
        for (int x = 0; x < image.width; ++x) {
            const uint8_t* p = image.at(x, y);
            // Over black, blending is just scaling by alpha, rounded down: 200 at alpha 128 gives
            // 100.
            for (int c = 0; c < 3; ++c) row[static_cast<size_t>(x) * 3 + c] = static_cast<unsigned char>(p[c] * p[3] / 255);
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    FILE* f = std::fopen(path.c_str(), "wb");
    bool ok = f && std::fwrite(buffer, 1, size, f) == size;
    // Buffered bytes may reach the disk only on closing, so a failed close counts as a failed
    // write.
    if (f && std::fclose(f) != 0) ok = false;
    // jpeg_mem_dest allocated this buffer with malloc and leaves freeing it to the caller.
    std::free(buffer);
    if (!ok && error) *error = "cannot write " + path;
    return ok;
}

}  // namespace birdtools
