#pragma once
// A short post about a game event for the player's linked networks: text,
// an optional image (a named image of the game, or one by type and id), a
// linked URL and the networks to send to (0 Facebook, 1 Twitter).
#include <string>
#include <vector>

#include "Foundation/NSObject.h"

class OFSocialNotification : public NSObject {
    NS_CLASS(OFSocialNotification, NSObject)

    static constexpr const char* kNamedImageType = "notification_images";

    bool initWithText(const std::string& text, const std::string& imageType, const std::string& imageIdentifier,
                      const std::string& linkedUrl);
    bool initWithText(const std::string& text);
    // A named image of the game; an empty URL means none.
    bool initWithText(const std::string& text, const std::string& imageName, const std::string& linkedUrl = "");

    const std::string& text() const { return mText; }
    void setText(const std::string& v) { mText = v; }
    const std::string& imageType() const { return mImageType; }
    void setImageType(const std::string& v) { mImageType = v; }
    const std::string& imageIdentifier() const { return mImageIdentifier; }
    void setImageIdentifier(const std::string& v) { mImageIdentifier = v; }
    const std::string& imageUrl() const { return mImageUrl; }
    void setImageUrl(const std::string& v) { mImageUrl = v; }
    const std::string& url() const { return mUrl; }
    void setUrl(const std::string& v) { mUrl = v; }
    const std::vector<int>& sendToNetworks() const { return mSendToNetworks; }
    // Each network at most once, in the order added.
    void addSendToNetwork(int network);
    void clearSendToNetworks() { mSendToNetworks.clear(); }

private:
    std::string mText, mImageType, mImageIdentifier, mImageUrl, mUrl;
    std::vector<int> mSendToNetworks;
};
