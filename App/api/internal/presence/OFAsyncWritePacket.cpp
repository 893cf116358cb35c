/*
 * Fills in a queued write and reports false for null or empty data, with the fields set either
 * way.
 */
#include "OFAsyncWritePacket.h"

NS_IMPLEMENT_CLASS(OFAsyncWritePacket, NSObject)

bool OFAsyncWritePacket::initWithData(NSData* data, double t, long aTag) {
    buffer = data;
    timeout = t;
    tag = aTag;
    return data && data->length() > 0;
}
