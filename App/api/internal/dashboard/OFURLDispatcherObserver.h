#pragma once
// Told what the URL dispatcher does with each URL it is handed.
#include <string>

class NSDictionary;
class NSURL;
class OFURLDispatcher;

class OFURLDispatcherObserver {
public:
    virtual ~OFURLDispatcherObserver() = default;
    virtual void dispatcherWillDispatchActionWithParams(OFURLDispatcher* dispatcher, const std::string& action,
                                                        NSDictionary* params) = 0;
    // The URL was refused (another scheme, no action, or an unsafe address).
    virtual void dispatcherWontDispatchAction(OFURLDispatcher* dispatcher, NSURL* actionURL) = 0;
};
