/*
 * Holds a store entry as eight strings, filled through setters that the field table names, and
 * points back to the service that fetches it.
 */
#pragma once
// A game's store description ("application_description").
#include <string>

#include "Foundation/Ref.h"
#include "OFResource.h"

// Fields start as empty strings, so a value the reply leaves out cannot be told from one sent
// empty.
class OFApplicationDescription : public OFResource {
    NS_CLASS(OFApplicationDescription, OFResource)

    static std::string getResourceName() { return "application_description"; }
    std::string resourceName() const override { return getResourceName(); }
    OFService* service() const override;
    // One table serves all instances, so it must not be changed for a single object.
    NSDictionary* dataDictionary() const override;

    const std::string& name() const { return mName; }
    void setName(const std::string& v) { mName = v; }
    const std::string& iconUrl() const { return mIconUrl; }
    void setIconUrl(const std::string& v) { mIconUrl = v; }
    // Kept as text and not parsed, so it can be shown but not compared or summed as a number.
    const std::string& price() const { return mPrice; }
    void setPrice(const std::string& v) { mPrice = v; }
    const std::string& itunesId() const { return mItunesId; }
    void setItunesId(const std::string& v) { mItunesId = v; }
    const std::string& currentVersion() const { return mCurrentVersion; }
    void setCurrentVersion(const std::string& v) { mCurrentVersion = v; }
    const std::string& briefDescription() const { return mBriefDescription; }
    void setBriefDescription(const std::string& v) { mBriefDescription = v; }
    const std::string& extendedDescription() const { return mExtendedDescription; }
    void setExtendedDescription(const std::string& v) { mExtendedDescription = v; }
    // The id of the game described, separate from whatever id the resource itself has.
    const std::string& applicationId() const { return mApplicationId; }
    void setApplicationId(const std::string& v) { mApplicationId = v; }

private:
    std::string mName;
    std::string mIconUrl;
    std::string mPrice;
    std::string mItunesId;
    std::string mCurrentVersion;
    std::string mBriefDescription;
    std::string mExtendedDescription;
    std::string mApplicationId;
};
