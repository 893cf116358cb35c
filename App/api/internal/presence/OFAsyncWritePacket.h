/*
 * Holds a reference to the data of one write together with its tag, its timeout and a byte count
 * that starts at zero.
 */
#pragma once
// One queued write of an OFAsyncSocket.
#include "Foundation/NSData.h"
#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"

class OFAsyncWritePacket : public NSObject {
    NS_CLASS(OFAsyncWritePacket, NSObject)

    bool initWithData(NSData* data, double timeout, long tag);

    Ref<NSData> buffer;
    int bytesDone = 0;
    long tag = 0;
    double timeout = -1;
};
