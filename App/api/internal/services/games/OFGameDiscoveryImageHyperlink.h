/*
 * Keeps the values of one banner: how long to show it, its image URL, its possible targets and its
 * placement. The kind of link is not stored but worked out from which target string is filled. The
 * display time also has a text form, so that it can be set from a string and read back as one.
 */
#pragma once
// A banner of the game-discovery pages ("game_discovery_image_hyperlink"): it
// opens a discovery page or a store item.
#include <string>

#include "Foundation/Ref.h"
#include "OFResource.h"

class OFGameDiscoveryImageHyperlink : public OFResource {
    NS_CLASS(OFGameDiscoveryImageHyperlink, OFResource)

    static std::string getResourceName() { return "game_discovery_image_hyperlink"; }
    std::string resourceName() const override { return getResourceName(); }
    OFService* service() const override;
    NSDictionary* dataDictionary() const override;

    float secondsToDisplay() const { return mSecondsToDisplay; }
    void setSecondsToDisplay(float v) { mSecondsToDisplay = v; }
    // The text is parsed as a double and then narrowed to float, so "2.5" is stored as 2.5f.
    void setSecondsToDisplayFromString(const std::string& v) { mSecondsToDisplay = static_cast<float>(doubleFromString(v)); }
    // "%f" writes six decimals: 2.5 comes back as "2.500000", not as the text it was set from.
    std::string getSecondsToDisplayAsString() const { return NSFormat("%f", mSecondsToDisplay); }
    const std::string& imageUrl() const { return mImageUrl; }
    void setImageUrl(const std::string& v) { mImageUrl = v; }
    const std::string& targetApplicationIPurchaseId() const { return mTargetApplicationIPurchaseId; }
    void setTargetApplicationIPurchaseId(const std::string& v) { mTargetApplicationIPurchaseId = v; }
    const std::string& targetDiscoveryPageTitle() const { return mTargetDiscoveryPageTitle; }
    void setTargetDiscoveryPageTitle(const std::string& v) { mTargetDiscoveryPageTitle = v; }
    const std::string& targetDiscoveryActionName() const { return mTargetDiscoveryActionName; }
    void setTargetDiscoveryActionName(const std::string& v) { mTargetDiscoveryActionName = v; }
    const std::string& appBannerPlacement() const { return mAppBannerPlacement; }
    void setAppBannerPlacement(const std::string& v) { mAppBannerPlacement = v; }
    // Each of the two link tests looks just at its own string, and no setter clears the other one.
    // With both strings empty neither test holds, and with both filled both do, so the order in
    // which a caller asks then decides.
    bool isCategoryLink() const { return !mTargetDiscoveryActionName.empty(); }
    bool isIPurchaseLink() const { return !mTargetApplicationIPurchaseId.empty(); }

private:
    float mSecondsToDisplay = 0;
    std::string mImageUrl;
    std::string mTargetApplicationIPurchaseId;
    std::string mTargetDiscoveryPageTitle;
    std::string mTargetDiscoveryActionName;
    std::string mAppBannerPlacement;
};
