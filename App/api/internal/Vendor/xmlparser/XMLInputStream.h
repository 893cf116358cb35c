#pragma once
// The parser's buffered input: raw bytes arrive from the input callback in
// blocks of 512, pass through the decoder (UTF-8 checker or Latin-1) and
// line-end folding, and land as UTF-8 in a buffer that grows in whole blocks.
// Bytes of a multi-byte sequence cut by a block boundary wait in the staging
// area for the next block. Consumed bytes are dropped once the read position
// passes 1,000, so the buffer holds the construct being read, not the input.
#include <cstddef>
#include <cstdint>
#include <string>

#include "XMLParser.h"

class XMLInputStream {
public:
    static constexpr std::size_t kBlockSize = 512;
    static constexpr std::size_t kMaxBufferSize = 2147483647;
    static constexpr std::size_t kDiscardThreshold = 1001;

    // Results of more(), peekRaw() and selectEncoding().
    static constexpr int kOk = 0;
    static constexpr int kEnd = -1;
    static constexpr int kUndecided = -2;       // a non-ASCII byte before an encoding was chosen
    static constexpr int kInputFailure = -36;
    static constexpr int kEncodingError = -37;
    static constexpr int kOutOfRange = -38;
    static constexpr int kTooLarge = -39;
    static constexpr int kNoMemory = -40;
    static constexpr int kIllegalCharacter = -41;
    static constexpr int kUnsupportedEncoding = -42;
    static constexpr int kEncodingSwitch = -43;

    enum class Decoder { None, Utf8, Latin1 };

    XMLInputStream() = default;
    ~XMLInputStream();
    XMLInputStream(const XMLInputStream&) = delete;
    XMLInputStream& operator=(const XMLInputStream&) = delete;

    void reset(XMLInputCallback input, void* inputData);
    // Drops every buffer (after a parse).
    void releaseBuffers();

    // Makes up to n raw (undecoded) bytes available for a look at the start.
    int peekRaw(std::size_t n, const uint8_t** bytes, std::size_t* count);
    void skipRaw(std::size_t n);

    // Selects a decoder by name (compared without case). kUnsupportedEncoding
    // for an unknown name, kEncodingSwitch when another decoder is in use.
    int selectEncoding(const std::string& name);
    bool decoderInUse() const { return decoder_ != Decoder::None; }
    const std::string& encodingName() const { return encodingName_; }

    // Decodes another block onto the end of the buffer: kOk when bytes were
    // added, kEnd at the end of input, or a negative error (sticky).
    int more();
    // Drops the consumed bytes once the read position has reached the threshold.
    void discard();
    // Line (1-based) and column (1-based, characters) of the read position.
    void position(int* line, int* column) const;

    const char* data() const { return buf_; }
    std::size_t length() const { return len_; }
    std::size_t pos = 0;

private:
    int fillRaw();
    int decodeStaged(bool atEnd);
    bool reserve(std::size_t extra);
    void append(const char* bytes, std::size_t n);

    XMLInputCallback input_ = nullptr;
    void* inputData_ = nullptr;

    char* buf_ = nullptr;
    std::size_t len_ = 0;
    std::size_t cap_ = 0;

    uint8_t stage_[kBlockSize + 16];
    std::size_t stageLen_ = 0;
    std::size_t stageOff_ = 0;

    bool inputEnded_ = false;
    int error_ = 0;           // sticky error once every good byte before it was read
    int pendingError_ = 0;    // met by the decoder; raised when the buffer runs dry
    bool lastWasCR_ = false;

    Decoder decoder_ = Decoder::None;
    std::string encodingName_;

    // Position of the first byte still in the buffer.
    long baseLine_ = 0;
    long baseColumn_ = 0;
};
