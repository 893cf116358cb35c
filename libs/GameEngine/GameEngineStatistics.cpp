/*
 * Decides from stored counters and dates when to ask for a rating, and records the answer.
 * updateStatistics must run first, since it resets the state for a new version and sets the date
 * the waiting time counts from. showRatingAlert tests that state, and the alert calls back into
 * alertViewClickedButtonAtIndex, whose stored answer steers later tests. Apart from the alert and
 * a cached version string, the state lives in GameEngineStorage.
 */
#include "GameEngineStatistics.h"

#include "Foundation/NSBundle.h"
#include "Foundation/NSClock.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSString.h"
#include "GameEngineDevice.h"
#include "GameEngineStorage.h"
#include "UIKit/UIApplication.h"

NS_IMPLEMENT_CLASS(GameEngineStatistics, NSObject)

namespace {
GameEngineStatistics* g_statistics = nullptr;

constexpr const char* kLastPlayedVersion = "StatisticsLastPlayedVersion";
constexpr const char* kStartCountOverall = "StatisticsGameStartCountOverall";
constexpr const char* kStartCount = "StatisticsGameStartCount";
constexpr const char* kSpecialCounter = "StatisticsRatingSpecialCounter";
constexpr const char* kRateDeclined = "StatisticsRateDeclined";
constexpr const char* kRatedAlready = "StatisticsRatedAlready";
constexpr const char* kRatingDate = "StatisticsRatingDate";
constexpr const char* kReminderDate = "StatisticsRatingReminderDate";
constexpr double kOneDay = 86400;

NSDictionary* statisticsBundlePlist(const std::string& name) {
    const std::string path = NSBundle::mainBundle()->pathForResource(name, "plist");
    return path.empty() ? nullptr : NSDictionary::dictionaryWithContentsOfFile(path);
}

GameEngineStorage* statisticsStorage() { return GameEngineStorage::Instance(); }
}  // namespace

GameEngineStatistics* GameEngineStatistics::Instance() {
    if (!g_statistics) g_statistics = NSMake<GameEngineStatistics>([](GameEngineStatistics* s) { return s->init(); });
    return g_statistics;
}

bool GameEngineStatistics::init() {
    NSString* stored = statisticsStorage()->getStringValueForKey(kLastPlayedVersion);
    // "0.0" stands in when no version is stored, so the first updateStatistics normally sees a
    // change and sets up the rating keys.
    lastPlayedVersion_ = stored ? stored->string() : "0.0";
    return true;
}

std::string GameEngineStatistics::getCurrentVersion() const {
    NSDictionary* info = statisticsBundlePlist("Info");
    return info ? info->stringForKey("CFBundleVersion") : std::string();
}

void GameEngineStatistics::updateLastPlayedVersion() {
    lastPlayedVersion_ = getCurrentVersion();
    // This changes the store in memory; the file follows at its next save.
    statisticsStorage()->setValueForKey(kLastPlayedVersion, lastPlayedVersion_);
}

void GameEngineStatistics::updateStatistics() {
    GameEngineStorage* s = statisticsStorage();
    const double now = NSClock::now();
    // A new version makes the player eligible again: earlier answers and per-version counts are
    // cleared. The overall count is left out on purpose of the reset: with 12 starts overall and 7
    // for the old version, the next call leaves 13 and 1.
    if (lastPlayedVersion_ != getCurrentVersion()) {
        s->setValueForKey(kStartCount, 0);
        s->setValueForKey(kSpecialCounter, 0);
        s->setValueForKey(kRateDeclined, false);
        s->setValueForKey(kRatedAlready, false);
        s->setValueForKey(kRatingDate, now);
        s->setValueForKey(kReminderDate, 0.0);
        updateLastPlayedVersion();
    }
    s->addToValueForKey(kStartCountOverall, 1);
    s->addToValueForKey(kStartCount, 1);
    // A zero date would make the one-day wait in showRatingAlert look long over, so the wait
    // starts now.
    if (s->getDoubleValueForKey(kRatingDate) == 0) s->setValueForKey(kRatingDate, now);
}

void GameEngineStatistics::incSpecialRatingCounter() { statisticsStorage()->addToValueForKey(kSpecialCounter, 1); }

int GameEngineStatistics::getGameStartCount(bool overall) const {
    return statisticsStorage()->getIntValueForKey(overall ? kStartCountOverall : kStartCount);
}

bool GameEngineStatistics::showRatingAlert() {
    GameEngineStorage* s = statisticsStorage();
    // Either answer silences the alert until updateStatistics meets another version.
    if (s->getBoolValueForKey(kRateDeclined) || s->getBoolValueForKey(kRatedAlready)) return false;
    const double now = NSClock::now();
    // A special counter of 30 or more skips the waiting time and the start count. At 29, a rating
    // date 90000 seconds back and 5 starts pass, but 4 starts do not.
    if (s->getIntValueForKey(kSpecialCounter) < 30) {
        if (now - s->getDoubleValueForKey(kRatingDate) < kOneDay) return false;
        if (s->getIntValueForKey(kStartCount) < 5) return false;
    }
    // This wait binds the 30-counter path too. A reminder stored at 1000 blocks until the clock
    // reads 87400.
    if (now - s->getDoubleValueForKey(kReminderDate) < kOneDay) return false;
    const std::string game = GameEngineDevice::Instance()->isIPad() ? "Bird Game HD" : "Bird Game";
    // The button order is tied to the switch in alertViewClickedButtonAtIndex: the cancel button
    // is 0, "Rate" 1 and "Remind me later" 2.
    ratingAlert_ = UIAlertView::alertWithTitle(
        "", "If you like this game please rate it to keep free updates coming. Thanks!", this, "No, thanks",
        {"Rate " + game, "Remind me later"});
    ratingAlert_->show();
    return true;
}

std::string GameEngineStatistics::reviewURL() {
    NSDictionary* deployment = statisticsBundlePlist("Deployment");
    if (!deployment) return "";
    std::string url = deployment->stringForKey("ReviewURLTemplate");
    const std::string id =
        deployment->stringForKey(GameEngineDevice::Instance()->isIPad() ? "StoreIdPad" : "StoreIdPhone");
    const std::string key = "APP_ID";
    // The search resumes behind the inserted id, so an id that itself contained the key could not
    // loop forever. With the key at 2 and a three-character id, it goes on at 5.
    for (size_t at = url.find(key); at != std::string::npos; at = url.find(key, at + id.size()))
        url.replace(at, key.size(), id);
    return url;
}

void GameEngineStatistics::alertViewClickedButtonAtIndex(UIAlertView*, int buttonIndex) {
    GameEngineStorage* s = statisticsStorage();
    switch (buttonIndex) {
        case 0:
            s->setValueForKey(kRateDeclined, true);
            break;
        case 1: {
            // The tap itself counts as rated; nothing here learns whether a review was written.
            s->setValueForKey(kRatedAlready, true);
            const std::string url = reviewURL();
            if (url.empty()) NSLog("GameEngineStatistics: Deployment.plist has no review address");
            else UIApplication::sharedApplication()->openURL(url);
            break;
        }
        case 2:
            // Neither answer flag is set, so the question can return after a day.
            s->setValueForKey(kReminderDate, NSClock::now());
            break;
        // An unknown index leaves the alert reference and the store untouched and saves nothing.
        default:
            return;
    }
    ratingAlert_ = nullptr;
    s->save();
}
