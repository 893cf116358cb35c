/*
 * Links two OFUser objects, the player and the developer, and holds a reference to each. Either
 * can be missing, so callers should check for null.
 */
#pragma once
// A player's subscription to a developer's newsletter ("news_letter_subscription").
#include <string>

#include "Foundation/Ref.h"
#include "OFResource.h"
#include "OFUser.h"

class OFNewsletterSubscription : public OFResource {
    NS_CLASS(OFNewsletterSubscription, OFResource)

    static std::string getResourceName() { return "news_letter_subscription"; }
    std::string resourceName() const override { return getResourceName(); }
    std::string resourceDiscoveredNotification() const override { return "news_letter_subscription_discovered"; }
    OFService* service() const override;
    NSDictionary* dataDictionary() const override;

    // Returns a borrowed pointer; the subscription's own reference may be dropped by the next
    // setUser.
    OFUser* user() const { return mUser; }
    void setUser(OFUser* v) { mUser = v; }
    OFUser* developer() const { return mDeveloper; }
    void setDeveloper(OFUser* v) { mDeveloper = v; }

private:
    Ref<OFUser> mUser, mDeveloper;
};
