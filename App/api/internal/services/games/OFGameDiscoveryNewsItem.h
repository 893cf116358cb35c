/*
 * Holds the three texts of a news item, which the map from dataDictionary() can fill and read
 * through the accessors.
 */
#pragma once
// A news item of the game-discovery pages ("game_discovery_news_item").
#include <string>

#include "Foundation/Ref.h"
#include "OFResource.h"

class OFGameDiscoveryNewsItem : public OFResource {
    NS_CLASS(OFGameDiscoveryNewsItem, OFResource)

    static std::string getResourceName() { return "game_discovery_news_item"; }
    // Forwards to the static name, so the type gives the same text with or without an instance.
    std::string resourceName() const override { return getResourceName(); }
    OFService* service() const override;
    NSDictionary* dataDictionary() const override;

    // The getters return references into the object: they last no longer than it does and show
    // later sets.
    const std::string& iconUrl() const { return mIconUrl; }
    void setIconUrl(const std::string& v) { mIconUrl = v; }
    const std::string& title() const { return mTitle; }
    void setTitle(const std::string& v) { mTitle = v; }
    const std::string& subtitle() const { return mSubtitle; }
    void setSubtitle(const std::string& v) { mSubtitle = v; }

private:
    std::string mIconUrl;
    std::string mTitle;
    std::string mSubtitle;
};
