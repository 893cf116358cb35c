#pragma once
// The server's time ("server_timestamp"). A time text that does not read
// leaves the time empty; the seconds are still read.
#include <string>

#include "Foundation/Ref.h"
#include "OFResource.h"
#include "Foundation/NSDate.h"
#include "OFDateFormatter.h"

class OFPaginatedSeries;
class OFRequestHandle;
class OFTimeStamp;

class OFTimeStampDelegate {
public:
    virtual ~OFTimeStampDelegate() = default;
    virtual void didGetServerTime(OFTimeStamp*) {}
    virtual void didFailGetServerTime() {}
};

class OFTimeStamp : public OFResource {
    NS_CLASS(OFTimeStamp, OFResource)

    static std::string getResourceName() { return "server_timestamp"; }
    std::string resourceName() const override { return getResourceName(); }
    OFService* service() const override;
    NSDictionary* dataDictionary() const override;

    int secondsSinceEpoch() const { return mSecondsSinceEpoch; }
    void setSecondsSinceEpoch(int v) { mSecondsSinceEpoch = v; }
    void setSecondsSinceEpochFromString(const std::string& v) { mSecondsSinceEpoch = intFromString(v); }
    std::string getSecondsSinceEpochAsString() const { return std::to_string(mSecondsSinceEpoch); }
    NSDate* time() const { return mTime; }
    void setTimeFromString(const std::string& v);
    std::string timeAsString() const;

    // Asks the server its time; the delegate gets the first time stamp of
    // the reply, or a failure (also for an empty reply). One delegate for the
    // process; clearing it cancels the class's requests.
    static OFRequestHandle* getServerTime();
    static void setDelegate(OFTimeStampDelegate* delegate);
    static OFTimeStampDelegate* delegate();
    void _getServerTimeSuccess(OFPaginatedSeries* series);
    void _getServerTimeFailure();

private:
    Ref<NSDate> mTime;
    int mSecondsSinceEpoch = 0;
};
