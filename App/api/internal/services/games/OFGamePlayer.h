/*
 * Ties a user to one application, with the score and the favourite mark that user has there. The
 * score and the flag each have a typed setter for code and a text setter for the field map, and
 * both write the same member.
 */
#pragma once
// A player of a game ("game_player").
#include <string>

#include "Foundation/Ref.h"
#include "OFResource.h"
#include "OFUser.h"

class OFGamePlayer : public OFResource {
    NS_CLASS(OFGamePlayer, OFResource)

    static std::string getResourceName() { return "game_player"; }
    std::string resourceName() const override { return getResourceName(); }
    OFService* service() const override;
    NSDictionary* dataDictionary() const override;

    // May be null: nothing sets a user at construction, and setUser takes whatever pointer it is
    // given.
    OFUser* user() const { return mUser; }
    void setUser(OFUser* v) { mUser = v; }
    const std::string& applicationId() const { return mApplicationId; }
    void setApplicationId(const std::string& v) { mApplicationId = v; }
    int applicationGamerscore() const { return mApplicationGamerscore; }
    void setApplicationGamerscore(int v) { mApplicationGamerscore = v; }
    // The text "350" is stored as the int 350, and getApplicationGamerscoreAsString turns it back
    // into "350".
    void setApplicationGamerscoreFromString(const std::string& v) { mApplicationGamerscore = intFromString(v); }
    std::string getApplicationGamerscoreAsString() const { return std::to_string(mApplicationGamerscore); }
    bool isFavorite() const { return mIsFavorite; }
    void setIsFavorite(bool v) { mIsFavorite = v; }
    void setIsFavoriteFromString(const std::string& v) { mIsFavorite = boolFromString(v); }
    std::string getIsFavoriteAsString() const { return mIsFavorite ? "1" : "0"; }

private:
    Ref<OFUser> mUser;
    std::string mApplicationId;
    int mApplicationGamerscore = 0;
    bool mIsFavorite = false;
};
