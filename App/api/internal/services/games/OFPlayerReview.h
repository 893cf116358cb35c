/*
 * Joins a user, a favourite flag and a free text into one resource, whose resource name differs
 * from the class name.
 */
#pragma once
// A player's review of a game and whether it is a favourite ("client_application_user").
#include <string>

#include "Foundation/Ref.h"
#include "OFResource.h"
#include "OFUser.h"

class OFPlayerReview : public OFResource {
    NS_CLASS(OFPlayerReview, OFResource)

    static std::string getResourceName() { return "client_application_user"; }
    std::string resourceName() const override { return getResourceName(); }
    // The name under which the discovery of such a resource is announced; observers must use
    // exactly this text.
    std::string resourceDiscoveredNotification() const override { return "vuzovedev_player_review_discovered"; }
    OFService* service() const override;
    NSDictionary* dataDictionary() const override;

    // Null until a user is set, so test it before reading the author.
    OFUser* user() const { return mUser; }
    void setUser(OFUser* v) { mUser = v; }
    bool favorite() const { return mFavorite; }
    void setFavorite(bool v) { mFavorite = v; }
    void setFavoriteFromString(const std::string& v) { mFavorite = boolFromString(v); }
    std::string getFavoriteAsString() const { return mFavorite ? "1" : "0"; }
    const std::string& review() const { return mReview; }
    void setReview(const std::string& v) { mReview = v; }

private:
    Ref<OFUser> mUser;
    bool mFavorite = false;
    std::string mReview;
};
