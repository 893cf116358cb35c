/*
 * Feeds a request's body to the network from memory or from a file through one read path. A read
 * first asks the meter for a length, then takes up to that many bytes from whichever source the
 * factory set. The meter's state lives in the request class and is shared by all streams, so one
 * process-wide lock covers asking and charging.
 */
#include "OFInputStream.h"

#include <cstring>
#include <mutex>

#include "OFHTTPRequest.h"

NS_IMPLEMENT_CLASS(OFInputStream, NSObject)

namespace {
// Consulting and charging the meter is one step across all upload streams.
std::mutex& meterLock() {
    static std::mutex* lock = new std::mutex();
    return *lock;
}
}  // namespace

OFInputStream* OFInputStream::inputStreamWithData(NSData* data, OFHTTPRequest* request) {
    auto* s = NSMakeAutoreleased<OFInputStream>([](OFInputStream*) { return true; });
    // Missing data becomes an empty body, which reads as 0 (the end); a stream with no source at
    // all would answer -1.
    s->data_ = data ? data : NSData::data();
    s->request_ = request;
    return s;
}

OFInputStream* OFInputStream::inputStreamWithFileAtPath(const std::string& path, OFHTTPRequest* request) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return nullptr;
    auto* s = NSMakeAutoreleased<OFInputStream>([](OFInputStream*) { return true; });
    s->file_ = f;
    s->request_ = request;
    return s;
}

OFInputStream::~OFInputStream() { close(); }

void OFInputStream::close() {
    // Clearing the pointer afterwards lets the destructor follow an explicit close without closing
    // the file twice.
    if (file_) std::fclose(file_);
    file_ = nullptr;
}

std::size_t OFInputStream::meteredLength(std::size_t maxLength) {
    std::lock_guard<std::mutex> g(meterLock());
    std::size_t length = maxLength;
    if (OFHTTPRequest::isBandwidthThrottled()) {
        unsigned long allowance = OFHTTPRequest::maxUploadReadLength();
        // One byte, because a read of 0 would look like the end of the body. With maxLength 1000,
        // an allowance of 300 gives 300, 0 gives 1, and 5000 leaves 1000.
        if (allowance <= maxLength) length = allowance == 0 ? 1 : allowance;
        if (request_) request_->performThrottling();
    }
    OFHTTPRequest::incrementBandwidthUsedInLastSecond(length);
    return length;
}

long OFInputStream::read(uint8_t* buffer, std::size_t maxLength) {
    std::size_t length = meteredLength(maxLength);
    if (file_) {
        std::size_t n = std::fread(buffer, 1, length, file_);
        // fread gives 0 both at the end and on failure; only ferror tells them apart.
        if (n == 0 && std::ferror(file_)) return -1;
        return static_cast<long>(n);
    }
    if (!data_) return -1;
    std::size_t left = data_->length() - offset_;
    std::size_t n = std::min(left, length);
    if (n) std::memcpy(buffer, static_cast<const uint8_t*>(data_->bytes()) + offset_, n);
    offset_ += n;
    return static_cast<long>(n);
}

bool OFInputStream::rewind() {
    offset_ = 0;
    return !file_ || std::fseek(file_, 0, SEEK_SET) == 0;
}
