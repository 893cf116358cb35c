/*
 * Holds the achievement, the percentage reached and whether the server called the submission
 * invalid, each filled from the reply by its setter.
 */
#pragma once
// The server's answer for one submitted achievement ("unlocked_achievement").
#include <string>

#include "Foundation/Ref.h"
#include "OFAchievement.h"
#include "OFResource.h"

class OFAchievement;

class OFUnlockedAchievement : public OFResource {
    NS_CLASS(OFUnlockedAchievement, OFResource)

    static std::string getResourceName() { return "unlocked_achievement"; }
    std::string resourceName() const override { return getResourceName(); }
    OFService* service() const override;
    NSDictionary* dataDictionary() const override;

    Ref<OFAchievement> achievement;
    double percentComplete = 0;
    bool isInvalidResult = false;

    void setAchievement(OFAchievement* a);
    void setPercentComplete(const std::string& v) { percentComplete = doubleFromString(v); }
    // Only the exact text "invalid" sets the flag; other text, including an empty string, clears
    // it.
    void setResult(const std::string& v) { isInvalidResult = v == "invalid"; }
};
