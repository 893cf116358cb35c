#pragma once
// The client's session with the server; the client core makes it when it starts.
#include "Foundation/NSObject.h"

class OFDevice;

class OFSession : public NSObject {
    NS_CLASS(OFSession, NSObject)

    // The device record of the session; nullptr when there is none.
    OFDevice* currentDevice() const { return nullptr; }
};
