/*
 * Fills in a read packet for one of three modes. The mode is later told from term and
 * readAllAvailableData, and just the read to a length gets its buffer here.
 */
#include "OFAsyncReadPacket.h"

NS_IMPLEMENT_CLASS(OFAsyncReadPacket, NSObject)

bool OFAsyncReadPacket::initToLength(int length, double t, long aTag) {
    buffer.assign(static_cast<std::size_t>(length), 0);
    maxLength = length;
    timeout = t;
    tag = aTag;
    return length > 0;
}

bool OFAsyncReadPacket::initToData(const std::vector<uint8_t>& aTerm, double t, int aMaxLength, long aTag) {
    term = aTerm;
    timeout = t;
    maxLength = aMaxLength;
    tag = aTag;
    return !term.empty();
}

bool OFAsyncReadPacket::initReadAny(double t, long aTag) {
    readAllAvailableData = true;
    timeout = t;
    tag = aTag;
    return true;
}
