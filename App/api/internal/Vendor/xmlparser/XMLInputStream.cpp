#include "XMLInputStream.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

bool streamEqualsIgnoringCase(const std::string& a, const char* b) {
    std::size_t n = std::strlen(b);
    if (a.size() != n) return false;
    for (std::size_t i = 0; i < n; ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = char(x - 32);
        if (y >= 'a' && y <= 'z') y = char(y - 32);
        if (x != y) return false;
    }
    return true;
}

// Length of a UTF-8 sequence by its lead byte; 0 for a byte that cannot lead.
inline int sequenceLength(uint8_t lead) {
    if (lead < 0x80) return 1;
    if (lead < 0xC0) return 0;
    if (lead < 0xE0) return 2;
    if (lead < 0xF0) return 3;
    if (lead < 0xF8) return 4;
    if (lead < 0xFC) return 5;
    if (lead < 0xFE) return 6;
    return 0;
}

// Eight bytes that are all in 0x20..0x7F. A byte below 0x20 makes its own
// lane of the subtraction negative (a borrow only reaches the lanes above it,
// and the verdict is the same then), a byte from 0x80 sets its high bit.
inline bool isPrintableAscii8(const uint8_t* p) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    return ((w | (w - 0x2020202020202020ull)) & 0x8080808080808080ull) == 0;
}

// A control character that XML 1.0 does not allow.
inline bool isForbiddenControl(uint8_t c) { return c < 0x20 && c != 0x09 && c != 0x0A && c != 0x0D; }

}  // namespace

XMLInputStream::~XMLInputStream() { releaseBuffers(); }

void XMLInputStream::reset(XMLInputCallback input, void* inputData) {
    input_ = input;
    inputData_ = inputData;
    len_ = 0;
    pos = 0;
    stageLen_ = stageOff_ = 0;
    inputEnded_ = false;
    error_ = pendingError_ = 0;
    lastWasCR_ = false;
    decoder_ = Decoder::None;
    encodingName_.clear();
    baseLine_ = baseColumn_ = 0;
}

void XMLInputStream::releaseBuffers() {
    std::free(buf_);
    buf_ = nullptr;
    len_ = cap_ = 0;
    pos = 0;
}

bool XMLInputStream::reserve(std::size_t extra) {
    if (len_ + extra <= cap_) return true;
    if (len_ + extra > kMaxBufferSize) {
        error_ = kTooLarge;
        return false;
    }
    std::size_t want = cap_ ? cap_ : 2 * kBlockSize;
    while (want < len_ + extra) want = std::min<std::size_t>(want * 2, kMaxBufferSize);
    want = std::min<std::size_t>((want + kBlockSize - 1) / kBlockSize * kBlockSize, kMaxBufferSize);
    char* grown = static_cast<char*>(std::realloc(buf_, want));
    if (!grown) {
        error_ = kNoMemory;
        return false;
    }
    buf_ = grown;
    cap_ = want;
    return true;
}

void XMLInputStream::append(const char* bytes, std::size_t n) {
    std::memcpy(buf_ + len_, bytes, n);
    len_ += n;
}

// Moves the unread staged bytes to the front and reads one more block behind them.
int XMLInputStream::fillRaw() {
    if (inputEnded_) return kEnd;
    if (stageOff_ > 0) {
        std::memmove(stage_, stage_ + stageOff_, stageLen_ - stageOff_);
        stageLen_ -= stageOff_;
        stageOff_ = 0;
    }
    int delivered = 0;
    int want = int(std::min<std::size_t>(kBlockSize, sizeof(stage_) - stageLen_));
    int r = input_ ? input_(stage_ + stageLen_, want, &delivered, inputData_) : kXMLInputEnd;
    if (r < 0) return kInputFailure;
    delivered = std::clamp(delivered, 0, want);
    stageLen_ += std::size_t(delivered);
    if (r == kXMLInputEnd) inputEnded_ = true;
    return kOk;
}

int XMLInputStream::peekRaw(std::size_t n, const uint8_t** bytes, std::size_t* count) {
    while (stageLen_ - stageOff_ < n && !inputEnded_) {
        int r = fillRaw();
        if (r == kInputFailure) return r;
    }
    *bytes = stage_ + stageOff_;
    *count = std::min(n, stageLen_ - stageOff_);
    return kOk;
}

void XMLInputStream::skipRaw(std::size_t n) { stageOff_ = std::min(stageLen_, stageOff_ + n); }

int XMLInputStream::selectEncoding(const std::string& name) {
    Decoder wanted;
    const char* canonical;
    if (streamEqualsIgnoringCase(name, "UTF-8")) {
        wanted = Decoder::Utf8;
        canonical = "UTF-8";
    } else if (streamEqualsIgnoringCase(name, "ISO-8859-1") || streamEqualsIgnoringCase(name, "US-ASCII")) {
        wanted = Decoder::Latin1;
        canonical = "ISO-8859-1";
    } else {
        return kUnsupportedEncoding;
    }
    if (decoder_ != Decoder::None) return decoder_ == wanted ? kOk : kEncodingSwitch;
    decoder_ = wanted;
    encodingName_ = canonical;
    return kOk;
}

// Decodes the staged bytes into the buffer, stopping before an incomplete
// sequence (unless the input has ended) or at the first bad byte, whose error
// waits until the good bytes before it have been read.
int XMLInputStream::decodeStaged(bool atEnd) {
    const uint8_t* s = stage_ + stageOff_;
    std::size_t n = stageLen_ - stageOff_;
    if (!reserve(n * 2 + 1)) return error_;
    char* out = buf_ + len_;
    std::size_t i = 0;
    int stop = 0;
    bool lastWasCR = lastWasCR_;
    while (i < n) {
        // Printable ASCII needs no work: it goes over eight bytes at a time.
        if (n - i >= 8) {
            std::size_t run = i;
            while (n - run >= 8 && isPrintableAscii8(s + run)) run += 8;
            if (run != i) {
                std::memcpy(out, s + i, run - i);
                out += run - i;
                i = run;
                lastWasCR = false;
                if (i == n) break;
            }
        }
        uint8_t c = s[i];
        if (c >= 0x20 && c < 0x80) {
            *out++ = char(c);
            lastWasCR = false;
            ++i;
            continue;
        }
        if (c < 0x80) {
            if (c == 0x0D) {
                *out++ = '\n';
                lastWasCR = true;
                ++i;
                continue;
            }
            if (c == 0x0A) {
                if (!lastWasCR) *out++ = '\n';
                lastWasCR = false;
                ++i;
                continue;
            }
            if (isForbiddenControl(c)) {
                stop = kIllegalCharacter;
                break;
            }
            *out++ = char(c);  // tab
            lastWasCR = false;
            ++i;
            continue;
        }
        lastWasCR = false;
        if (decoder_ == Decoder::None) {
            stop = kUndecided;
            break;
        }
        if (decoder_ == Decoder::Latin1) {
            *out++ = char(0xC0 | (c >> 6));
            *out++ = char(0x80 | (c & 0x3F));
            ++i;
            continue;
        }
        int len = sequenceLength(c);
        if (len == 0) {
            stop = kEncodingError;
            break;
        }
        if (i + std::size_t(len) > n) {
            // Cut by the block boundary: wait for more, unless the continuation
            // bytes that did come are already wrong or the input has ended.
            bool bad = atEnd;
            for (std::size_t k = i + 1; k < n; ++k)
                if ((s[k] & 0xC0) != 0x80) bad = true;
            if (bad) stop = kEncodingError;
            break;
        }
        uint32_t cp = c & (0x7F >> len);
        bool bad = false;
        for (int k = 1; k < len; ++k) {
            uint8_t cc = s[i + std::size_t(k)];
            if ((cc & 0xC0) != 0x80) bad = true;
            cp = (cp << 6) | (cc & 0x3F);
        }
        static const uint32_t kMinimum[7] = {0, 0, 0x80, 0x800, 0x10000, 0x200000, 0x4000000};
        if (bad || cp < kMinimum[len]) {
            stop = kEncodingError;
            break;
        }
        if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF) || cp == 0xFFFE || cp == 0xFFFF) {
            stop = kIllegalCharacter;
            break;
        }
        std::memcpy(out, s + i, std::size_t(len));
        out += len;
        i += std::size_t(len);
    }
    lastWasCR_ = lastWasCR;
    len_ = std::size_t(out - buf_);
    stageOff_ += i;
    if (stop != 0 && stop != kUndecided) pendingError_ = stop;
    return stop == kUndecided ? kUndecided : kOk;
}

int XMLInputStream::more() {
    if (error_) return error_;
    for (;;) {
        if (pendingError_) {
            error_ = pendingError_;
            return error_;
        }
        std::size_t before = len_;
        if (stageLen_ > stageOff_) {
            int r = decodeStaged(inputEnded_);
            if (r < 0 && r != kUndecided) return r;
            if (len_ > before) return kOk;
            if (r == kUndecided) return kUndecided;
            if (pendingError_) continue;
        }
        if (inputEnded_) {
            if (stageLen_ > stageOff_ && !pendingError_) {
                pendingError_ = kEncodingError;  // a sequence cut off by the end of input
                continue;
            }
            return kEnd;
        }
        int r = fillRaw();
        if (r < 0) {
            error_ = r;
            return r;
        }
    }
}

void XMLInputStream::discard() {
    if (pos < kDiscardThreshold) return;
    // Lines by memchr; columns only over the bytes after the last newline:
    // the same numbers as walking every byte, at a fraction of the cost.
    const char* begin = buf_;
    const char* end = buf_ + pos;
    const char* lineStart = begin;
    for (const char* p = begin; (p = static_cast<const char*>(std::memchr(p, '\n', std::size_t(end - p)))); ++p) {
        ++baseLine_;
        lineStart = p + 1;
    }
    if (lineStart != begin) baseColumn_ = 0;
    for (const char* p = lineStart; p < end; ++p) baseColumn_ += (uint8_t(*p) & 0xC0) != 0x80;
    std::memmove(buf_, buf_ + pos, len_ - pos);
    len_ -= pos;
    pos = 0;
}

void XMLInputStream::position(int* line, int* column) const {
    long l = baseLine_, c = baseColumn_;
    for (std::size_t i = 0; i < pos && i < len_; ++i) {
        uint8_t b = uint8_t(buf_[i]);
        if (b == '\n') {
            ++l;
            c = 0;
        } else if ((b & 0xC0) != 0x80) {
            ++c;
        }
    }
    *line = int(std::min<long>(l + 1, 0x7FFFFFFF));
    *column = int(std::min<long>(c + 1, 0x7FFFFFFF));
}
