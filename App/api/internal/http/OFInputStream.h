#pragma once
// The body stream a request hands to the network: bytes from memory or from
// a file, read through the engine's process-wide bandwidth meter. Under a
// throttle a read asks for no more than the engine allows now (1 byte when
// nothing is allowed) and lets its request wait out the throttle; every read
// charges its asked length to the current second.
#include <cstdint>
#include <cstdio>
#include <string>

#include "Foundation/NSData.h"
#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"

class OFHTTPRequest;

class OFInputStream : public NSObject {
    NS_CLASS(OFInputStream, NSObject)

    // Autoreleased; the file one is nullptr when the file cannot be opened.
    static OFInputStream* inputStreamWithData(NSData* data, OFHTTPRequest* request);
    static OFInputStream* inputStreamWithFileAtPath(const std::string& path, OFHTTPRequest* request);
    ~OFInputStream() override;

    void open() {}
    void close();
    // Bytes read, 0 at the end, negative on error.
    long read(uint8_t* buffer, std::size_t maxLength);
    // The length the next read of `maxLength` bytes will ask for, after the
    // meter (what read uses; exposed so the metering can be checked alone).
    std::size_t meteredLength(std::size_t maxLength);
    // Back to the first byte (a request that starts again sends its body again).
    bool rewind();
    OFHTTPRequest* request() const { return request_; }

private:
    Ref<NSData> data_;
    std::size_t offset_ = 0;
    FILE* file_ = nullptr;
    OFHTTPRequest* request_ = nullptr;  // not retained: the request outlives its stream
};
