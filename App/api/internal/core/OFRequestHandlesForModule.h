#pragma once
// The client core's lists of outstanding request handles, one per module.
// None exist until the core's modules make requests.
class NSObject;

class OFRequestHandlesForModule {
public:
    // Clears and drops the first handle of each list whose request is this one.
    static void completeRequest(NSObject* request);
};
