#pragma once
// The usage-session record: a fresh UUID and the start date, made on first use.
#include <string>

#include "Foundation/NSDate.h"
#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"

class OFSessionInfo : public NSObject {
    NS_CLASS(OFSessionInfo, NSObject)

    static OFSessionInfo* sharedInstance();
    bool init() override;
    const std::string& sessionId() const { return sessionId_; }
    NSDate* sessionStartDate() const { return startDate_; }

private:
    std::string sessionId_;
    Ref<NSDate> startDate_;
};
