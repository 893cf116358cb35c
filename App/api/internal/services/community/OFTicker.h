/*
 * Declares a resource with two text fields, filled through the setters that dataDictionary names.
 */
#pragma once
// One line of the news ticker ("ticker"); its date stays text.
#include <string>

#include "Foundation/Ref.h"
#include "OFResource.h"

class OFTicker : public OFResource {
    NS_CLASS(OFTicker, OFResource)

    static std::string getResourceName() { return "ticker"; }
    std::string resourceName() const override { return getResourceName(); }
    std::string resourceDiscoveredNotification() const override { return "vuzovedev_ticker_discovered"; }
    OFService* service() const override;
    NSDictionary* dataDictionary() const override;

    // The getters return references into this object, so copy the text if it must outlive the
    // ticker or the next set call.
    const std::string& message() const { return mMessage; }
    void setMessage(const std::string& v) { mMessage = v; }
    const std::string& date() const { return mDate; }
    void setDate(const std::string& v) { mDate = v; }

private:
    std::string mMessage;
    std::string mDate;
};
