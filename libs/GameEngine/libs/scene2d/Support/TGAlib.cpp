/*
 * Decodes uncompressed and run-length TGA images into one pixel block, with 24 and 32 bit pixels
 * turned red first and top-first files flipped to bottom row first. tgaLoadFromStream drives the
 * work in a fixed order, since the stream is only read forwards: header, checks on type and size,
 * allocation, pixels, then the flip. Failures after the record is allocated are reported through
 * its status, so a non-null result still needs its status checked. Whatever the outcome, the
 * record is released with tgaDestroy.
 */
#include "TGAlib.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr size_t kHeaderSize = 18;

uint16_t readLittle16(const unsigned char* p) { return uint16_t(p[0] | p[1] << 8); }

// Skipping by reading notices a file that ends early, which a seek past the end would not.
bool skipBytes(FILE* file, size_t n) {
    unsigned char scratch[256];
    while (n > 0) {
        const size_t chunk = n < sizeof scratch ? n : sizeof scratch;
        if (std::fread(scratch, 1, chunk, file) != chunk) return false;
        n -= chunk;
    }
    return true;
}

void swapRedBlue(unsigned char* pixel) {
    const unsigned char t = pixel[0];
    pixel[0] = pixel[2];
    pixel[2] = t;
}

size_t imageBytes(const sImageTGA* info) {
    return size_t(info->pixelDepth / 8) * size_t(info->width) * size_t(info->height);
}

}  // namespace

bool tgaLoadHeader(FILE* file, sImageTGA* info) {
    unsigned char h[kHeaderSize];
    if (std::fread(h, 1, kHeaderSize, file) != kHeaderSize) return false;

    const unsigned idLength = h[0];
    const unsigned colorMapType = h[1];
    info->type = h[2];
    const unsigned colorMapLength = readLittle16(h + 5);
    const unsigned colorMapEntryBits = h[7];
    // Read as signed, so a size of 32768 or more turns negative and is refused by
    // tgaLoadFromStream.
    info->width = static_cast<int16_t>(readLittle16(h + 12));
    info->height = static_cast<int16_t>(readLittle16(h + 14));
    info->pixelDepth = h[16];
    info->flipped = (h[17] & 0x20) ? 1 : 0;

    // The pixels start after the image ID and the colour map, not right after
    // the header.
    size_t skip = idLength;
    // Entry sizes round up to whole bytes: 256 entries of 15 bits take 256 × 2 = 512 bytes.
    if (colorMapType == 1) skip += size_t(colorMapLength) * ((colorMapEntryBits + 7) / 8);
    return skipBytes(file, skip);
}

bool tgaLoadImageData(FILE* file, sImageTGA* info) {
    const size_t total = imageBytes(info);
    if (std::fread(info->imageData, 1, total, file) != total) return false;

    const int bytesPerPixel = info->pixelDepth / 8;
    // TGA stores these depths blue first; other depths keep their bytes as read.
    if (info->pixelDepth == 24 || info->pixelDepth == 32)
        for (size_t i = 0; i < total; i += bytesPerPixel) swapRedBlue(info->imageData + i);
    return true;
}

bool tgaLoadRLEImageData(FILE* file, sImageTGA* info) {
    const size_t bytesPerPixel = info->pixelDepth / 8;
    const size_t pixels = size_t(info->width) * size_t(info->height);
    const bool swap = info->pixelDepth == 24 || info->pixelDepth == 32;

    unsigned char value[32];  // one pixel of at most 255 bits
    unsigned remaining = 0;
    bool repeat = false;
    // The loop counts pixels and not packets, so a packet may run across rows, and one longer than
    // the image is cut off at the last pixel.
    for (size_t i = 0; i < pixels; ++i) {
        bool readValue;
        if (remaining == 0) {
            const int header = std::fgetc(file);
            if (header == EOF) return false;
            repeat = (header & 0x80) != 0;
            // The low seven bits count the pixels after this one: 0x82 repeats one value over 3
            // pixels, while 0x02 is followed by 3 separate values.
            remaining = unsigned(header & 0x7F);
            readValue = true;
        } else {
            remaining--;
            readValue = !repeat;
        }
        if (readValue) {
            if (std::fread(value, 1, bytesPerPixel, file) != bytesPerPixel) return false;
            if (swap) swapRedBlue(value);
        }
        std::memcpy(info->imageData + i * bytesPerPixel, value, bytesPerPixel);
    }
    return true;
}

void tgaFlipImage(sImageTGA* info) {
    const size_t rowSize = size_t(info->pixelDepth / 8) * size_t(info->width);
    auto* row = static_cast<unsigned char*>(std::malloc(rowSize ? rowSize : 1));
    // flipped stays set here, which is how tgaLoadFromStream learns that the flip failed.
    if (!row) return;

    // Half the height is enough, as each step places two rows; an odd middle row stays put.
    for (int y = 0; y < info->height / 2; ++y) {
        unsigned char* top = info->imageData + size_t(y) * rowSize;
        unsigned char* bottom = info->imageData + size_t(info->height - 1 - y) * rowSize;
        std::memcpy(row, top, rowSize);
        std::memcpy(top, bottom, rowSize);
        std::memcpy(bottom, row, rowSize);
    }
    std::free(row);
    info->flipped = 0;
}

sImageTGA* tgaLoadFromStream(FILE* file) {
    // Zeroing leaves imageData null, so tgaDestroy works on a record from any early return.
    auto* info = static_cast<sImageTGA*>(std::calloc(1, sizeof(sImageTGA)));
    if (!info) return nullptr;

    if (!file) {
        info->status = TGA_ERROR_FILE_OPEN;
        return info;
    }
    if (!tgaLoadHeader(file, info)) {
        info->status = TGA_ERROR_READING_FILE;
        return info;
    }
    if (info->type == 1) {
        info->status = TGA_ERROR_INDEXED_COLOR;
        return info;
    }
    if (info->type != 2 && info->type != 3 && info->type != 10) {
        info->status = TGA_ERROR_COMPRESSED_FILE;
        return info;
    }
    // This has to come before imageBytes, where a negative size would convert to a huge size_t.
    if (info->width <= 0 || info->height <= 0 || info->pixelDepth == 0 || info->pixelDepth % 8 != 0) {
        info->status = TGA_ERROR_READING_FILE;
        return info;
    }
    if (imageBytes(info) > kTGAMaxImageBytes) {
        info->status = TGA_ERROR_MEMORY;
        return info;
    }
    // Cleared, so that no pixel is left undefined whatever the file holds.
    info->imageData = static_cast<unsigned char*>(std::calloc(1, imageBytes(info)));
    if (!info->imageData) {
        info->status = TGA_ERROR_MEMORY;
        return info;
    }

    const bool read = info->type == 10 ? tgaLoadRLEImageData(file, info) : tgaLoadImageData(file, info);
    if (!read) {
        info->status = TGA_ERROR_READING_FILE;
        return info;
    }

    info->status = TGA_OK;
    if (info->flipped) {
        tgaFlipImage(info);
        if (info->flipped) info->status = TGA_ERROR_MEMORY;
    }
    return info;
}

sImageTGA* tgaLoad(const char* filename) {
    FILE* file = filename ? std::fopen(filename, "rb") : nullptr;
    sImageTGA* info = tgaLoadFromStream(file);
    // tgaLoadFromStream leaves the stream open, so the file is closed here on success and failure
    // alike.
    if (file) std::fclose(file);
    return info;
}

void tgaDestroy(sImageTGA* info) {
    if (!info) return;
    std::free(info->imageData);
    std::free(info);
}
