/*
 * Carries what a category row shows and where it leads, all as text, with a shared field table
 * behind it for reading the XML.
 */
#pragma once
// A category of the game-discovery pages ("game_discovery_category"): it opens another page.
#include <string>

#include "Foundation/Ref.h"
#include "OFResource.h"

// Four fields are for display (icon, name and two further texts) and two give the target page.
class OFGameDiscoveryCategory : public OFResource {
    NS_CLASS(OFGameDiscoveryCategory, OFResource)

    static std::string getResourceName() { return "game_discovery_category"; }
    std::string resourceName() const override { return getResourceName(); }
    OFService* service() const override;
    NSDictionary* dataDictionary() const override;

    // A URL and not the image itself, so whoever shows the category has to load it.
    const std::string& iconUrl() const { return mIconUrl; }
    void setIconUrl(const std::string& v) { mIconUrl = v; }
    const std::string& name() const { return mName; }
    void setName(const std::string& v) { mName = v; }
    const std::string& subtext() const { return mSubtext; }
    void setSubtext(const std::string& v) { mSubtext = v; }
    const std::string& secondaryText() const { return mSecondaryText; }
    void setSecondaryText(const std::string& v) { mSecondaryText = v; }
    // Names the action of the page to open; it is plain data here, and nothing in the class checks
    // or runs it.
    const std::string& targetDiscoveryActionName() const { return mTargetDiscoveryActionName; }
    void setTargetDiscoveryActionName(const std::string& v) { mTargetDiscoveryActionName = v; }
    const std::string& targetDiscoveryPageTitle() const { return mTargetDiscoveryPageTitle; }
    void setTargetDiscoveryPageTitle(const std::string& v) { mTargetDiscoveryPageTitle = v; }

private:
    std::string mIconUrl;
    std::string mName;
    std::string mSubtext;
    std::string mSecondaryText;
    std::string mTargetDiscoveryActionName;
    std::string mTargetDiscoveryPageTitle;
};
