/*
 * Keeps the same moment in two forms, a date object and whole seconds, each with its own text
 * setter and getter for the field map. Nothing here keeps the two in step, so a caller that
 * changes one must also set the other.
 */
#pragma once
// The server's time ("server_timestamp"). A time text that does not read
// leaves the time empty; the seconds are still read.
#include <string>

#include "Foundation/Ref.h"
#include "OFResource.h"
#include "Foundation/NSDate.h"
#include "OFDateFormatter.h"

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
    // Null until a time text has been read successfully; callers must check.
    NSDate* time() const { return mTime; }
    void setTimeFromString(const std::string& v);
    std::string timeAsString() const;

private:
    Ref<NSDate> mTime;
public:

private:
    // Zero until set, so an unset value looks the same as the epoch itself.
    int mSecondsSinceEpoch = 0;
};
