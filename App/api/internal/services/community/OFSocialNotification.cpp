/*
 * Fills a notification and collects its target networks; the shorter initialisers pass through the
 * four-argument one, so the fields are set in one place.
 */
#include "OFSocialNotification.h"

#include <algorithm>

NS_IMPLEMENT_CLASS(OFSocialNotification, NSObject)

bool OFSocialNotification::initWithText(const std::string& text, const std::string& imageType,
                                        const std::string& imageIdentifier, const std::string& linkedUrl) {
    // If the base init fails, no field has been touched. Otherwise the image URL and network list
    // are cleared, so networks are to be added after this call.
    if (!init()) return false;
    mText = text;
    mImageType = imageType;
    mImageIdentifier = imageIdentifier;
    mUrl = linkedUrl;
    mImageUrl.clear();
    mSendToNetworks.clear();
    return true;
}

bool OFSocialNotification::initWithText(const std::string& text) { return initWithText(text, "", "", ""); }

bool OFSocialNotification::initWithText(const std::string& text, const std::string& imageName,
                                        const std::string& linkedUrl) {
    return initWithText(text, kNamedImageType, imageName, linkedUrl);
}

// Adding 1, 0 and 1 again leaves 1, 0.
void OFSocialNotification::addSendToNetwork(int network) {
    if (std::find(mSendToNetworks.begin(), mSendToNetworks.end(), network) == mSendToNetworks.end())
        mSendToNetworks.push_back(network);
}
