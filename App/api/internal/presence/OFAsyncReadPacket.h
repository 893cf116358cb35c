#pragma once
// One queued read of an OFAsyncSocket: to a length, to a terminator (with an
// optional maximum), or of whatever is available.
#include <cstdint>
#include <vector>

#include "Foundation/NSObject.h"

class OFAsyncReadPacket : public NSObject {
    NS_CLASS(OFAsyncReadPacket, NSObject)

    // length > 0: a read to that length.
    bool initToLength(int length, double timeout, long tag);
    // A read to `term` (not empty); maxLength < 0 means no limit.
    bool initToData(const std::vector<uint8_t>& term, double timeout, int maxLength, long tag);
    // A read of whatever is there.
    bool initReadAny(double timeout, long tag);

    bool isReadToLength() const { return term.empty() && !readAllAvailableData; }
    bool isReadToData() const { return !term.empty(); }

    std::vector<uint8_t> buffer;
    int bytesDone = 0;
    double timeout = -1;
    int maxLength = -1;
    long tag = 0;
    std::vector<uint8_t> term;
    bool readAllAvailableData = false;
};
