#pragma once
// An achievement definition with the player's progress on it ("achievement").
// The resource id is the achievement id.
#include <string>

#include "Foundation/Ref.h"
#include "Foundation/NSDate.h"
#include "OFResource.h"

class NSArray;
class NSDate;
class OFRequestHandle;
class OFSqlQuery;
class UIImage;
class OFAchievement;

// The game's listener for achievement outcomes; one for the process.
class OFAchievementDelegate {
public:
    virtual ~OFAchievementDelegate() = default;
    virtual void didUpdateProgressionCompleteOFAchievement(OFAchievement*) {}
    virtual void didFailUpdateProgressionCompleteOFAchievement(OFAchievement*) {}
    virtual void didSubmitDeferredAchievements() {}
    virtual void didFailSubmittingDeferredAchievements() {}
    virtual void didForceSyncGameCenterAchievements() {}
    virtual void didFailForceSyncGameCenterAchievements() {}
    virtual void didGetIcon(UIImage*, OFAchievement*) {}
    virtual void didFailGetIconOFAchievement(OFAchievement*) {}
};

class OFAchievement : public OFResource {
    NS_CLASS(OFAchievement, OFResource)

    static std::string getResourceName() { return "achievement"; }
    std::string resourceName() const override { return getResourceName(); }
    std::string resourceDiscoveredNotification() const override { return "vuzovedev_achievement_discovered"; }
    OFService* service() const override;
    NSDictionary* dataDictionary() const override;

    // From a row of the definitions table; the progress is the last
    // signed-in player's stored percentage.
    bool initWithLocalSQL(OFSqlQuery* row);

    std::string title, description;
    unsigned gamerscore = 0;
    std::string iconUrl;
    bool isSecret = false;
    double percentComplete = 0;
    Ref<NSDate> unlockDate;
    bool isUnlockedByComparedToUser = false;
    std::string comparedToUserId, endVersion, startVersion;
    unsigned position = 0;

    // --- the game's side: clearing the delegate cancels the class's requests.
    static void setDelegate(OFAchievementDelegate* delegate);
    static OFAchievementDelegate* delegate();
    // The local player's progress from the offline store, or a bare
    // achievement of that id when the store does not know it.
    static OFAchievement* achievement(const std::string& achievementId);
    static NSArray* achievements();
    static OFRequestHandle* submitDeferredAchievements();
    // Reports every achievement with local progress to Game Center and marks
    // the two as in step.
    static void forceSyncGameCenterAchievements();
    static void setCustomUrlForSocialNotificaion(const std::string& url);

    OFRequestHandle* updateProgressionComplete(double percentComplete, bool showNotification);
    OFRequestHandle* unlock();
    void deferUpdateProgressionComplete(double percentComplete, bool showNotification);
    void unlockAndDefer();
    OFRequestHandle* getIcon();

    // The invocations' targets.
    void _updateProgressionSuccess();
    void _updateProgressionFailure();
    void _submitDeferredSuccess();
    void _submitDeferredFailure();
    void _forceSyncSuccess();
    void _forceSyncFailure();
    void _getIconSuccess(UIImage* image);
    void _getIconFailure();

    bool isUnlocked() const { return percentComplete >= 100.0; }

    void setTitle(const std::string& v) { title = v; }
    void setDescription(const std::string& v) { description = v; }
    void setGamerscore(const std::string& v) { gamerscore = static_cast<unsigned>(intFromString(v)); }
    void setIconUrl(const std::string& v) { iconUrl = v; }
    void setIsSecret(const std::string& v) { isSecret = boolFromString(v); }
    void setPercentComplete(const std::string& v) { percentComplete = doubleFromString(v); }
    void setUnlockDate(const std::string& v);
    void setIsUnlockedByComparedToUser(const std::string& v) { isUnlockedByComparedToUser = boolFromString(v); }
    void setComparedToUserId(const std::string& v) { comparedToUserId = v; }
    void setEndVersion(const std::string& v) { endVersion = v; }
    void setStartVersion(const std::string& v) { startVersion = v; }
    void setPosition(const std::string& v) { position = static_cast<unsigned>(intFromString(v)); }
};
