/*
 * Creates pixel buffers and moves them to and from PNG files through libpng. encodePng builds the
 * whole file in memory through a callback that appends to the caller's vector, and writePng passes
 * the result to writeFileBytes, so a failed encoding never touches the disk. Errors inside
 * libpng's writer leave by a long jump back into encodePng, while readPng uses the simplified
 * reader, which reports by return value.
 */
#include "RgbaImage.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace birdtools {

RgbaImage::RgbaImage(int w, int h, Rgb colour, uint8_t alpha) : width(w), height(h) {
    // Widening the first factor makes the whole product size_t arithmetic.
    pixels.resize(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = colour.r;
        pixels[i + 1] = colour.g;
        pixels[i + 2] = colour.b;
        pixels[i + 3] = alpha;
    }
}

namespace {

void setImageError(std::string* error, const std::string& text) {
    if (error) *error = text;
}

// Serves as both the error pointer and the output pointer of libpng. The message is a plain array
// in encodePng's frame, so it is still readable after the jump.
struct PngSink {
    std::vector<uint8_t>* out;
    char message[256];
};

void pngWrite(png_structp png, png_bytep data, png_size_t length) {
    auto* sink = static_cast<PngSink*>(png_get_io_ptr(png));
    sink->out->insert(sink->out->end(), data, data + length);
}

void pngFlush(png_structp) {}

// libpng requires that an error handler does not return. The text is copied before the jump
// because the sink is all that the landing point reads.
void pngError(png_structp png, png_const_charp message) {
    auto* sink = static_cast<PngSink*>(png_get_error_ptr(png));
    std::snprintf(sink->message, sizeof sink->message, "%s", message);
    png_longjmp(png, 1);
}

void pngWarning(png_structp, png_const_charp) {}

}  // namespace

bool encodePng(const RgbaImage& image, std::vector<uint8_t>& out, std::string* error) {
    out.clear();
    // Checking the buffer against the sides keeps the row pointers handed to libpng inside it.
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() != static_cast<size_t>(image.width) * image.height * 4) {
        setImageError(error, "image has no pixels");
        return false;
    }
    PngSink sink{&out, {0}};
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, pngError, pngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        setImageError(error, "out of memory");
        return false;
    }
    // An error in any libpng call below lands here with a non-zero value, so this must come before
    // them. Partial output is dropped.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        out.clear();
        setImageError(error, std::string("PNG encoding failed: ") + sink.message);
        return false;
    }
    png_set_write_fn(png, &sink, pngWrite, pngFlush);
    png_set_compression_level(png, 9);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
                 PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < image.height; ++y) png_write_row(png, image.at(0, y));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool writeFileBytes(const std::string& path, const void* data, size_t size, std::string* error) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        setImageError(error, "cannot write " + path + ": " + std::strerror(errno));
        return false;
    }
    // An empty file is valid, and `data` is not looked at then.
    bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
    // The close stands first so that it happens even after a failed write.
    ok = (std::fclose(f) == 0) && ok;
    if (!ok) {
        std::remove(path.c_str());
        setImageError(error, "cannot write " + path);
    }
    return ok;
}

bool writePng(const std::string& path, const RgbaImage& image, std::string* error) {
    std::vector<uint8_t> bytes;
    if (!encodePng(image, bytes, error)) return false;
    return writeFileBytes(path, bytes.data(), bytes.size(), error);
}

// `out` is assigned only after a full read, so a failure leaves the caller's image as it was.
bool readPng(const std::string& path, RgbaImage& out, std::string* error) {
    png_image reader;
    std::memset(&reader, 0, sizeof reader);
    reader.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&reader, path.c_str())) {
        setImageError(error, path + ": " + reader.message);
        return false;
    }
    // Choosing the format between the two read calls makes libpng convert the pixels.
    // PNG_IMAGE_SIZE depends on it, so it has to be set before the resize.
    reader.format = PNG_FORMAT_RGBA;
    RgbaImage image;
    image.width = static_cast<int>(reader.width);
    image.height = static_cast<int>(reader.height);
    image.pixels.resize(PNG_IMAGE_SIZE(reader));
    // A row stride of 0 means tightly packed rows, the layout that at() expects.
    if (!png_image_finish_read(&reader, nullptr, image.pixels.data(), 0, nullptr)) {
        setImageError(error, path + ": " + reader.message);
        png_image_free(&reader);
        return false;
    }
    out = std::move(image);
    return true;
}

}  // namespace birdtools
