#pragma once
// Marks, in both queues of an OFAsyncSocket, the place where TLS starts.
#include "Foundation/NSDictionary.h"
#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"

class OFAsyncSpecialPacket : public NSObject {
    NS_CLASS(OFAsyncSpecialPacket, NSObject)

    bool initWithTLSSettings(NSDictionary* settings);

    Ref<NSDictionary> tlsSettings;
};
