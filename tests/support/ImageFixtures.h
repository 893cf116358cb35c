#pragma once
// Image files for tests, written with libpng and libjpeg directly (not with
// the code under test), and a few ways to damage them.
#include <algorithm>
#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <png.h>
#include <zlib.h>

namespace fixtures {

struct PNGLayout {
    int width = 1;
    int height = 1;
    int colorType = PNG_COLOR_TYPE_RGBA;
    int bitDepth = 8;
    bool interlaced = false;
    // Rows packed as libpng expects for the colour type and depth.
    std::vector<uint8_t> rows;
    // Palette images: RGB entries and optional alpha per entry.
    std::vector<png_color> palette;
    std::vector<uint8_t> paletteAlpha;
};

inline void appendBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}
inline void flushNothing(png_structp) {}

inline std::vector<uint8_t> encodePNG(const PNGLayout& layout) {
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, appendBytes, flushNothing);
    png_set_IHDR(png, info, layout.width, layout.height, layout.bitDepth, layout.colorType,
                 layout.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!layout.palette.empty()) png_set_PLTE(png, info, layout.palette.data(), static_cast<int>(layout.palette.size()));
    if (!layout.paletteAlpha.empty())
        png_set_tRNS(png, info, layout.paletteAlpha.data(), static_cast<int>(layout.paletteAlpha.size()), nullptr);
    png_write_info(png, info);
    const size_t rowBytes = png_get_rowbytes(png, info);
    std::vector<png_bytep> rowPointers(layout.height);
    for (int y = 0; y < layout.height; ++y)
        rowPointers[y] = const_cast<png_bytep>(layout.rows.data() + size_t(y) * rowBytes);
    png_write_image(png, rowPointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// An 8-bit RGBA PNG of the given pixels (top row first).
inline std::vector<uint8_t> encodeRGBAPNG(int width, int height, const std::vector<uint8_t>& rgba) {
    PNGLayout layout;
    layout.width = width;
    layout.height = height;
    layout.rows = rgba;
    return encodePNG(layout);
}

struct JPEGErrorJump {
    jpeg_error_mgr pub;
    jmp_buf jump;
};
inline void jpegFail(j_common_ptr c) { std::longjmp(reinterpret_cast<JPEGErrorJump*>(c->err)->jump, 1); }

// A baseline JPEG at quality 100 from RGB (3 components) or gray (1) rows.
inline std::vector<uint8_t> encodeJPEG(int width, int height, int components, const std::vector<uint8_t>& pixels,
                                       bool progressive = false) {
    jpeg_compress_struct cinfo;
    JPEGErrorJump err;
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = jpegFail;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        std::free(buffer);
        return {};
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = width;
    cinfo.image_height = height;
    cinfo.input_components = components;
    cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 100, TRUE);
    if (progressive) jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(pixels.data() + size_t(cinfo.next_scanline) * width * components);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    std::vector<uint8_t> out(buffer, buffer + size);
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return out;
}

// A PNG signature and IHDR chunk (with a correct CRC) claiming this size,
// followed by nothing else.
inline std::vector<uint8_t> pngHeaderOnly(uint32_t width, uint32_t height) {
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    auto be32 = [&](uint32_t v) {
        for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(v >> s));
    };
    be32(13);
    const size_t chunkStart = out.size();
    out.insert(out.end(), {'I', 'H', 'D', 'R'});
    be32(width);
    be32(height);
    out.insert(out.end(), {8, 6, 0, 0, 0});
    be32(static_cast<uint32_t>(crc32(0, out.data() + chunkStart, 17)));
    return out;
}

inline bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

// A PNG file's pixels as 8-bit RGBA rows, its size in `image`; empty when
// the file cannot be read.
inline std::vector<uint8_t> readPNGFileRGBA(const std::string& path, png_image& image) {
    image = png_image{};
    image.version = PNG_IMAGE_VERSION;
    std::vector<uint8_t> rgba;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return rgba;
    image.format = PNG_FORMAT_RGBA;
    rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) rgba.clear();
    return rgba;
}

// Where two RGBA pictures of one size differ: "x0,y0-x1,y1 (N pixels)", or
// "" when they are the same; for a failure's message.
inline std::string differingArea(const std::vector<uint8_t>& one, const std::vector<uint8_t>& two, unsigned width) {
    if (one.size() != two.size() || width == 0) return "pictures of different sizes";
    long x0 = -1, y0 = -1, x1 = -1, y1 = -1, count = 0;
    for (std::size_t i = 0; i + 4 <= one.size(); i += 4) {
        if (std::equal(one.begin() + static_cast<long>(i), one.begin() + static_cast<long>(i) + 4,
                       two.begin() + static_cast<long>(i)))
            continue;
        const long x = static_cast<long>(i / 4 % width), y = static_cast<long>(i / 4 / width);
        x0 = x0 < 0 ? x : std::min(x0, x);
        y0 = y0 < 0 ? y : std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
        ++count;
    }
    if (count == 0) return "";
    return std::to_string(x0) + "," + std::to_string(y0) + "-" + std::to_string(x1) + "," + std::to_string(y1) + " (" +
           std::to_string(count) + " pixels)";
}

}  // namespace fixtures
