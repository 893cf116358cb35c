#pragma once
// The private broker queue the server hands a player ("presence_queue").
#include <string>

#include "OFResource.h"

class OFPresenceQueue : public OFResource {
    NS_CLASS(OFPresenceQueue, OFResource)

    static std::string getResourceName() { return "presence_queue"; }
    std::string resourceName() const override { return getResourceName(); }
    NSDictionary* dataDictionary() const override;

    const std::string& name() const { return mName; }
    void setName(const std::string& v) { mName = v; }

private:
    std::string mName;
};
