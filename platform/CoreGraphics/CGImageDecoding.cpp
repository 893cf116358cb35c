// PNG through libpng and JPEG through libjpeg, from and to memory.
//
// Both libraries report errors by longjmp. The functions that call setjmp keep
// every object with a destructor outside the jumped-over range (created by the
// caller or before setjmp), and read nothing after the jump but what was set
// before it.
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>
#include <png.h>

#include "CoreGraphics/CGImage.h"
#include "CoreGraphics/CGImageDecoding.h"

namespace {

// --- PNG ---------------------------------------------------------------------------------

struct MemoryReader {
    const uint8_t* data;
    size_t length;
    size_t offset;
};

// libpng asks for an exact count and cannot take fewer bytes, so a short read has to end in
// png_error. The test subtracts rather than adds so that a huge count cannot wrap: with length 100
// and offset 90, a request for 20 fails against the 10 bytes left.
void pngReadFromMemory(png_structp png, png_bytep out, png_size_t count) {
    auto* src = static_cast<MemoryReader*>(png_get_io_ptr(png));
    if (count > src->length - src->offset) png_error(png, "truncated");
    std::memcpy(out, src->data + src->offset, count);
    src->offset += count;
}

// Must not return: libpng expects its error handler to leave by a jump. The message is dropped and
// control lands at the setjmp of decodePNGRows or CGImageWritePNGData.
void pngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void pngWarning(png_structp, png_const_charp) {}

using DecodedFacts = CGImageDecodedFacts;

// Multiplies the colours of n RGBA pixels by their alpha, rounded as the bitmap
// contexts do.
void premultiplyRow(uint8_t* p, size_t n) {
    for (size_t i = 0; i < n; ++i, p += 4) {
        const unsigned a = p[3];
        if (a == 255) continue;
        // Adding 127 rounds to nearest: colour 200 at alpha 128 is 25727 / 255, which gives 100.
        // Alpha 0 gives 127 / 255, so 0.
        p[0] = static_cast<uint8_t>((p[0] * a + 127) / 255);
        p[1] = static_cast<uint8_t>((p[1] * a + 127) / 255);
        p[2] = static_cast<uint8_t>((p[2] * a + 127) / 255);
    }
}

// Decodes into the rows `place` gives once the header is read (nullptr stops).
// The caller's destination is reached only through `placed`, set before any
// jump can happen, so nothing with a destructor lies in the jumped-over range.
template <class Place>
bool decodePNGRows(const uint8_t* data, size_t length, DecodedFacts& facts, Place&& place) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    MemoryReader reader{data, length, 0};
    // Each png_error below, libpng's or this function's own, comes back here, so one place cleans
    // up after them. facts may already be filled in by then and means nothing after false.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_user_limits(png, kCGImageMaxSide, kCGImageMaxSide);
    png_set_read_fn(png, &reader, pngReadFromMemory);
    png_read_info(png, info);

    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colorType = 0;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, nullptr, nullptr, nullptr);
    if (!CGImageSizeIsAcceptable(width, height)) png_error(png, "size");

    const bool hasTRNS = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    facts.width = width;
    facts.height = height;
    facts.gray = (colorType & PNG_COLOR_MASK_COLOR) == 0;
    facts.hasAlpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0 || hasTRNS;
    // A palette's bit depth is the width of its indexes, while its entries have 8 bits a channel.
    // A 16-bit file reports 16 although its pixels are cut to 8 below.
    facts.bitsPerComponent = colorType == PNG_COLOR_TYPE_PALETTE ? 8 : static_cast<size_t>(bitDepth);

    // The transforms bring the accepted colour types to four 8-bit channels. A 4-bit gray image
    // without tRNS is widened to 8 bits, copied to three channels and given a 0xFF filler; a
    // palette with tRNS becomes RGB plus alpha.
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (facts.gray && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (hasTRNS) png_set_tRNS_to_alpha(png);
    if (bitDepth == 16) png_set_strip_16(png);
    if (facts.gray) png_set_gray_to_rgb(png);
    if (!facts.hasAlpha) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    // Has to be asked for before png_read_update_info; gives 7 passes for an interlaced file and 1
    // otherwise.
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // Rows are written into memory laid out as width * 4 bytes, so any other row size must stop
    // here, before place is called.
    if (png_get_rowbytes(png, info) != size_t(width) * 4) png_error(png, "layout");

    const CGImageDecodeTarget target = place(static_cast<const DecodedFacts&>(facts));
    if (!target.rows) png_error(png, "refused");
    const bool premultiply = target.premultiply && facts.hasAlpha;
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < height; ++y) {
            uint8_t* row = target.rows + size_t(y) * target.bytesPerRow;
            png_read_row(png, row, nullptr);
            // A row is final after its only pass: multiply it while it is in the cache.
            if (premultiply && passes == 1) premultiplyRow(row, width);
        }
    // Interlaced rows wait until the last pass, since multiplying a row after each pass would
    // multiply its early pixels again and again.
    if (premultiply && passes > 1)
        for (png_uint_32 y = 0; y < height; ++y) premultiplyRow(target.rows + size_t(y) * target.bytesPerRow, width);

    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

// Gives decodePNGRows a tightly packed buffer and leaves the alpha straight, which is what
// makeImage declares with kCGImageAlphaLast.
bool decodePNG(const uint8_t* data, size_t length, std::vector<uint8_t>& pixels, DecodedFacts& facts) {
    // A plain pointer, so that the callback has no destructor for an error jump to skip.
    std::vector<uint8_t>* out = &pixels;
    return decodePNGRows(data, length, facts, [out](const DecodedFacts& f) {
        out->resize(f.width * f.height * 4);
        return CGImageDecodeTarget{out->data(), f.width * 4, false};
    });
}

void pngWriteToVector(png_structp png, png_bytep bytes, png_size_t count) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), bytes, bytes + count);
}
void pngFlushNothing(png_structp) {}

// --- JPEG --------------------------------------------------------------------------------

// Progressive files may hold any number of scans; more than this is refused
// rather than decoded for ever.
constexpr int kMaxJPEGScans = 256;

struct JPEGErrors {
    // Has to come first: libjpeg hands back a pointer to this member, and jpegErrorExit casts it
    // to the whole struct.
    jpeg_error_mgr pub;
    jmp_buf jump;
};

// libjpeg requires error_exit not to return. The decoder's own checks call it too, so that their
// failures share the clean-up at the setjmp.
void jpegErrorExit(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<JPEGErrors*>(cinfo->err)->jump, 1); }
void jpegQuiet(j_common_ptr) {}
void jpegQuietLevel(j_common_ptr, int) {}

// libjpeg calls this repeatedly as it works. The cast holds because only decodeJPEG installs it.
// Scan 256 passes and scan 257 ends the decode.
void jpegProgress(j_common_ptr cinfo) {
    auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (d->input_scan_number > kMaxJPEGScans) jpegErrorExit(cinfo);
}

bool decodeJPEG(const uint8_t* data, size_t length, std::vector<uint8_t>& pixels, DecodedFacts& facts) {
    jpeg_decompress_struct cinfo;
    JPEGErrors errors;
    jpeg_progress_mgr progress;
    cinfo.err = jpeg_std_error(&errors.pub);
    errors.pub.error_exit = jpegErrorExit;
    errors.pub.output_message = jpegQuiet;
    errors.pub.emit_message = jpegQuietLevel;
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    // jpeg_create_decompress clears the struct but for err, so progress and the memory limit can
    // only be set after it.
    progress.progress_monitor = jpegProgress;
    cinfo.progress = &progress;
    cinfo.mem->max_memory_to_use = 512L << 20;
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(length));
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) jpegErrorExit(reinterpret_cast<j_common_ptr>(&cinfo));
    if (!CGImageSizeIsAcceptable(cinfo.image_width, cinfo.image_height))
        jpegErrorExit(reinterpret_cast<j_common_ptr>(&cinfo));
    const bool gray = cinfo.jpeg_color_space == JCS_GRAYSCALE;
    // CMYK, YCCK and unknown colour spaces are refused, as the widening loop below handles one or
    // three components only.
    if (!gray && cinfo.jpeg_color_space != JCS_YCbCr && cinfo.jpeg_color_space != JCS_RGB)
        jpegErrorExit(reinterpret_cast<j_common_ptr>(&cinfo));
    cinfo.out_color_space = gray ? JCS_GRAYSCALE : JCS_RGB;

    jpeg_start_decompress(&cinfo);
    const size_t width = cinfo.output_width, height = cinfo.output_height;
    const size_t components = static_cast<size_t>(cinfo.output_components);
    if (width != cinfo.image_width || height != cinfo.image_height || components != (gray ? 1u : 3u))
        jpegErrorExit(reinterpret_cast<j_common_ptr>(&cinfo));

    pixels.assign(width * height * 4, 0);
    while (cinfo.output_scanline < height) {
        // Each row is read into the front of its own RGBA row and widened in
        // place from the back.
        uint8_t* row = pixels.data() + size_t(cinfo.output_scanline) * width * 4;
        JSAMPROW rows[1] = {row};
        if (jpeg_read_scanlines(&cinfo, rows, 1) != 1) jpegErrorExit(reinterpret_cast<j_common_ptr>(&cinfo));
        // Back to front, a write lands only on bytes already used: with width 4, pixel 3 is read
        // from bytes 9 to 11 and written to 12 to 15. Front to back, pixel 0's alpha at byte 3
        // would overwrite pixel 1's red.
        for (size_t x = width; x-- > 0;) {
            // Copies are needed because source and target overlap: pixel 1's red goes to byte 4,
            // where its green was read.
            uint8_t r, g, b;
            if (gray) {
                r = g = b = row[x];
            } else {
                r = row[x * 3];
                g = row[x * 3 + 1];
                b = row[x * 3 + 2];
            }
            row[x * 4] = r;
            row[x * 4 + 1] = g;
            row[x * 4 + 2] = b;
            row[x * 4 + 3] = 255;
        }
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    facts.width = width;
    facts.height = height;
    facts.bitsPerComponent = 8;
    facts.gray = gray;
    facts.hasAlpha = false;
    return true;
}

// opaqueInfo is what an image without alpha reports: callers pass none for PNG and a skipped last
// byte for JPEG. The pixels are moved from, so the caller must not count on its vector afterwards.
CGImageRef makeImage(std::vector<uint8_t>& pixels, const DecodedFacts& facts, CGImageAlphaInfo opaqueInfo) {
    CGColorSpace* space = facts.gray ? CGColorSpace::deviceGray() : CGColorSpace::deviceRGB();
    const CGImageAlphaInfo info = facts.hasAlpha ? kCGImageAlphaLast : opaqueInfo;
    return NSMake<CGImage>([&](CGImage* image) {
        return image->initWithPixels(facts.width, facts.height, facts.bitsPerComponent, info, space,
                                     std::move(pixels));
    });
}

bool isPNG(const uint8_t* data, size_t length) {
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    return length >= 8 && std::memcmp(data, signature, 8) == 0;
}

bool isJPEG(const uint8_t* data, size_t length) {
    return length >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}

}  // namespace

CGImageRef CGImageCreateWithPNGData(const uint8_t* data, size_t length) {
    if (!data || !isPNG(data, length)) return nullptr;
    std::vector<uint8_t> pixels;
    DecodedFacts facts;
    if (!decodePNG(data, length, pixels, facts)) return nullptr;
    return makeImage(pixels, facts, kCGImageAlphaNone);
}

bool CGImageDecodePNGInto(const uint8_t* data, size_t length,
                          const std::function<CGImageDecodeTarget(const CGImageDecodedFacts&)>& place) {
    if (!data || !isPNG(data, length)) return false;
    DecodedFacts facts;
    // Held by address, as in decodePNG: copying a std::function into the callback would put a
    // destructor in the jumped-over range.
    const std::function<CGImageDecodeTarget(const CGImageDecodedFacts&)>* placeFn = &place;
    return decodePNGRows(data, length, facts, [placeFn](const DecodedFacts& f) { return (*placeFn)(f); });
}

CGImageRef CGImageCreateWithJPEGData(const uint8_t* data, size_t length) {
    if (!data || !isJPEG(data, length)) return nullptr;
    std::vector<uint8_t> pixels;
    DecodedFacts facts;
    if (!decodeJPEG(data, length, pixels, facts)) return nullptr;
    return makeImage(pixels, facts, kCGImageAlphaNoneSkipLast);
}

CGImageRef CGImageCreateWithImageData(const uint8_t* data, size_t length) {
    if (!data) return nullptr;
    if (isPNG(data, length)) return CGImageCreateWithPNGData(data, length);
    if (isJPEG(data, length)) return CGImageCreateWithJPEGData(data, length);
    return nullptr;
}

// Reads only the headers, so it says nothing about whether the pixels decode. width and height are
// written only when it returns true, and no size limit is applied.
bool CGImageSizeFromData(const uint8_t* data, size_t length, size_t* width, size_t* height) {
    if (!data) return false;
    // Big-endian reads without a bounds check, so the length is tested before each use. Bytes 0x02
    // 0x80 give 640.
    auto big16 = [data](size_t at) { return size_t(data[at]) << 8 | data[at + 1]; };
    auto big32 = [data, big16](size_t at) { return size_t(data[at]) << 24 | size_t(data[at + 1]) << 16 | big16(at + 2); };
    if (isPNG(data, length)) {
        // Signature, then the header chunk: length, "IHDR", width, height.
        if (length < 24 || std::memcmp(data + 12, "IHDR", 4) != 0) return false;
        *width = big32(16);
        *height = big32(20);
        return true;
    }
    if (!isJPEG(data, length)) return false;
    size_t at = 2;
    while (at + 4 <= length) {
        if (data[at] != 0xFF) return false;
        const uint8_t marker = data[at + 1];
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // no length
            at += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA) return false;  // the end, or scan data before any frame
        // The length counts its own two bytes but not the marker, so less than 2 is invalid. From
        // offset 2, a segment of 16 leads to the next marker at 20. A length past the end of the
        // data just ends the loop.
        const size_t segment = big16(at + 2);
        if (segment < 2) return false;
        // Frame headers: SOF0 to SOF15 but for DHT (C4), JPG (C8) and DAC (CC).
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            // The marker and the length take 2 bytes each, the precision 1, then height and width
            // 2 each: 9 in all.
            if (at + 9 > length) return false;
            *height = big16(at + 5);
            *width = big16(at + 7);
            return true;
        }
        at += 2 + segment;
    }
    return false;
}

// Writes 8 bits a channel, dividing premultiplied colours back by alpha because PNG stores them
// straight. An image without a colour space is a mask and becomes black with the mask as its
// alpha. out is emptied first and is empty again after a failure.
bool CGImageWritePNGData(CGImageRef image, std::vector<uint8_t>& out) {
    out.clear();
    if (!image) return false;
    const size_t width = image->width(), height = image->height();
    const bool mask = image->colorSpace() == nullptr;
    // volatile: they live across the setjmp below.
    const volatile bool gray = mask || image->colorSpace()->model() == kCGColorSpaceModelMonochrome;
    const volatile bool alpha = mask || CGImageAlphaInfoHasAlpha(image->alphaInfo());
    const volatile bool premultiplied = image->alphaInfo() == kCGImageAlphaPremultipliedLast ||
                                        image->alphaInfo() == kCGImageAlphaPremultipliedFirst;
    // Has to agree with the colorType chosen below, from 1 for gray to 4 for RGBA, since
    // png_write_row reads that many bytes a pixel.
    const size_t channels = (gray ? 1 : 3) + (alpha ? 1 : 0);
    // Built before the setjmp so that an error jump does not skip its destructor.
    std::vector<uint8_t> row(width * channels);

    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        out.clear();
        return false;
    }
    png_set_write_fn(png, &out, pngWriteToVector, pngFlushNothing);
    const int colorType = gray ? (alpha ? PNG_COLOR_TYPE_GRAY_ALPHA : PNG_COLOR_TYPE_GRAY)
                               : (alpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, colorType,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (size_t y = 0; y < height; ++y) {
        const uint8_t* src = image->pixels() + y * width * 4;
        uint8_t* dst = row.data();
        for (size_t x = 0; x < width; ++x, src += 4) {
            const unsigned a = src[3];
            auto straight = [&](unsigned c) -> uint8_t {
                if (!premultiplied) return static_cast<uint8_t>(c);
                if (a == 0) return 0;
                // Half of alpha is added to round to nearest: 100 at alpha 128 is 25564 / 128, so
                // 199. A colour above its alpha, say 200 at 100, gives 510 and is held to 255.
                const unsigned v = (c * 255 + a / 2) / a;
                return static_cast<uint8_t>(v > 255 ? 255 : v);
            };
            if (gray) {
                *dst++ = mask ? 0 : straight(src[0]);
            } else {
                *dst++ = straight(src[0]);
                *dst++ = straight(src[1]);
                *dst++ = straight(src[2]);
            }
            if (alpha) *dst++ = static_cast<uint8_t>(a);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool CGImageWriteJPEGData(CGImageRef image, float quality, std::vector<uint8_t>& out) {
    out.clear();
    if (!image || !image->colorSpace()) return false;
    const size_t width = image->width(), height = image->height();
    // JPEG has no alpha: premultiplied pixels are written as they are, which
    // is what they look like over black.
    std::vector<uint8_t> row(width * 3);
    jpeg_compress_struct cinfo;
    JPEGErrors errors;
    cinfo.err = jpeg_std_error(&errors.pub);
    errors.pub.error_exit = jpegErrorExit;
    errors.pub.output_message = jpegQuiet;
    errors.pub.emit_message = jpegQuietLevel;
    // In memory, not registers: it is read after a longjmp.
    struct {
        // Null and 0 make jpeg_mem_dest allocate the buffer itself; releasing it with free is left
        // to this function.
        unsigned char* buffer = nullptr;
        unsigned long size = 0;
    } dest;
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&cinfo);
        std::free(dest.buffer);
        out.clear();
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &dest.buffer, &dest.size);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // Depends on in_color_space, so it comes after the input fields, and before the quality, which
    // it would otherwise reset.
    jpeg_set_defaults(&cinfo);
    const float q = quality < 0 ? 0 : (quality > 1 ? 1 : quality);
    // Maps 0 to 1 onto 0 to 100, rounded: 0.75 gives 75. TRUE keeps the quantisation tables within
    // baseline JPEG's 8 bits.
    jpeg_set_quality(&cinfo, static_cast<int>(q * 100 + 0.5f), TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    for (size_t y = 0; y < height; ++y) {
        const uint8_t* src = image->pixels() + y * width * 4;
        for (size_t x = 0; x < width; ++x) {
            row[x * 3 + 0] = src[x * 4 + 0];
            row[x * 3 + 1] = src[x * 4 + 1];
            row[x * 3 + 2] = src[x * 4 + 2];
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    // Flushes the last bytes and settles the pointer and size in dest, so the copy has to come
    // after it.
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    out.assign(dest.buffer, dest.buffer + dest.size);
    std::free(dest.buffer);
    return true;
}
