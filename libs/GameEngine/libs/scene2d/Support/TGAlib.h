#pragma once
// A reader of uncompressed (types 2 and 3) and run-length-encoded (type 10)
// TGA images into a plain pixel record. 24- and 32-bit pixels come out as RGB
// (the file's BGR swapped); a file whose descriptor has bit 0x20 set gets its
// rows reversed.
#include <cstdint>
#include <cstdio>

enum {
    TGA_OK = 0,
    TGA_ERROR_FILE_OPEN = 1,
    // A read error, a file that ends before the header or the pixels are
    // complete, or a header that cannot describe pixels (width or height not
    // positive, a depth of 0 or not a whole number of bytes).
    TGA_ERROR_READING_FILE = 2,
    TGA_ERROR_INDEXED_COLOR = 3,    // colour-mapped (type 1)
    TGA_ERROR_MEMORY = 4,           // no memory for the pixels or the flip
    TGA_ERROR_COMPRESSED_FILE = 5,  // any type other than 1, 2, 3 and 10
};

// Pixel blocks beyond this are refused as TGA_ERROR_MEMORY.
constexpr uint64_t kTGAMaxImageBytes = uint64_t(256) << 20;

struct sImageTGA {
    int32_t status;
    uint8_t type;
    uint8_t pixelDepth;       // bits per pixel
    int16_t width;
    int16_t height;
    unsigned char* imageData;  // (pixelDepth / 8) × width × height bytes
    int32_t flipped;           // 1 while the rows still need reversing
};

// Loads the file into a new record (nullptr only when the record itself cannot
// be had). The caller checks `status` and calls tgaDestroy in every case.
sImageTGA* tgaLoad(const char* filename);
// The same from an open stream (not closed here); useful with fmemopen.
sImageTGA* tgaLoadFromStream(FILE* file);

// Reads the 18-byte header into the record and skips the image ID field and
// any colour map after it. False when the stream ends early or fails.
bool tgaLoadHeader(FILE* file, sImageTGA* info);
// Read the pixels into info->imageData (allocated by the caller for the full
// image). False when the stream ends early or fails.
bool tgaLoadImageData(FILE* file, sImageTGA* info);
bool tgaLoadRLEImageData(FILE* file, sImageTGA* info);
// Reverses the row order and clears `flipped`; with no memory for the row
// buffer nothing changes and the flag stays set.
void tgaFlipImage(sImageTGA* info);
// Frees the pixels and the record; nullptr is ignored.
void tgaDestroy(sImageTGA* info);
