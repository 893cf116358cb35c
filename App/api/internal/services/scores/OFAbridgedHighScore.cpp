/*
 * Fills short score rows from text fields and fetches the picture of a row's player. The field map
 * names setters by selector, and the class registration ties these to the methods, including the
 * two picture callbacks. getProfilePicture starts an image request aimed at the row itself, and
 * its outcome is passed on to a single delegate shared by the whole process.
 */
#include "OFAbridgedHighScore.h"

#include <atomic>

#include "OFInvocation.h"
#include "OFRequestHandlesForModule.h"
#include "UIKit/UIImage.h"
#include "VuzoVedev.h"

#include <cstdlib>

#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSStringFormat.h"
#include "OFHighScoreService.h"
#include "OFResourceField.h"

NS_IMPLEMENT_CLASS(OFAbridgedHighScore, OFResource,
    cls.method("_getProfilePictureSuccess:", &OFAbridgedHighScore::_getProfilePictureSuccess);
    cls.method("_getProfilePictureFailure", &OFAbridgedHighScore::_getProfilePictureFailure);
    cls.method("setScore:", &OFAbridgedHighScore::setScoreFromString);
    cls.method("setLeaderboardId:", &OFAbridgedHighScore::setLeaderboardId);
    cls.method("setDisplayText:", &OFAbridgedHighScore::setDisplayText);
    cls.method("setUserId:", &OFAbridgedHighScore::setUserId);
    cls.method("setUserName:", &OFAbridgedHighScore::setUserName);
    cls.method("setUserProfilePictureUrl:", &OFAbridgedHighScore::setUserProfilePictureUrl);
    cls.method("setUserGamerScore:", &OFAbridgedHighScore::setUserGamerScoreFromString);)

OFService* OFAbridgedHighScore::service() const { return OFHighScoreService::sharedInstance(); }

NSDictionary* OFAbridgedHighScore::dataDictionary() const {
    // Created once and retained for the life of the process. The entries carry a setter and no
    // getter, so the map serves for reading rows.
    static NSMutableDictionary* map = [] {
        auto* m = static_cast<NSMutableDictionary*>(NSMutableDictionary::dictionary()->retain());
        auto add = [&](const char* key, const char* setter) {
            m->setObject(OFResourceField::fieldSetter(sel(setter)), key);
        };
        add("score", "setScore:");
        add("leaderboard_id", "setLeaderboardId:");
        add("display_text", "setDisplayText:");
        add("user_id", "setUserId:");
        add("user_name", "setUserName:");
        add("user_profile_picture_url", "setUserProfilePictureUrl:");
        add("user_gamer_score", "setUserGamerScore:");
        return m;
    }();
    return map;
}

std::string OFAbridgedHighScore::displayText() const {
    // A score of 1500 without text shows as "1500". The cast is needed because int64_t is not long
    // long on every platform, and "%lld" expects exactly that type.
    return mDisplayText.empty() ? NSFormat("%lld", static_cast<long long>(score)) : mDisplayText;
}

void OFAbridgedHighScore::setUserGamerScoreFromString(const std::string& v) {
    // Negative or malformed text reads as none.
    const long long n = std::strtoll(v.c_str(), nullptr, 10);
    // Values must fit 32 bits: 4294967295 is kept, while 4294967296 becomes 0 instead of wrapping
    // or being clamped.
    userGamerScore = n > 0 && n <= 0xffffffffLL ? static_cast<unsigned>(n) : 0u;
}

namespace {
std::atomic<OFAbridgedHighScoreDelegate*> g_abridgedHighScoreDelegate{nullptr};
}  // namespace

void OFAbridgedHighScore::setDelegate(OFAbridgedHighScoreDelegate* delegate) {
    // The pointer is cleared before the requests are cancelled, so a callback that runs meanwhile
    // finds no delegate to call.
    g_abridgedHighScoreDelegate = delegate;
    if (!delegate) OFRequestHandlesForModule::cancelAllRequestsForModule(staticClass());
}
OFAbridgedHighScoreDelegate* OFAbridgedHighScore::delegate() { return g_abridgedHighScoreDelegate; }

OFRequestHandle* OFAbridgedHighScore::getProfilePicture() {
    // Passing the class files the request under it, which is what lets setDelegate(nullptr) cancel
    // it.
    return VuzoVedev::getImageFromUrl(userProfilePictureUrl, staticClass(),
                                      OFInvocation::invocationForTarget(this, sel("_getProfilePictureSuccess:")),
                                      OFInvocation::invocationForTarget(this, sel("_getProfilePictureFailure")));
}
void OFAbridgedHighScore::_getProfilePictureSuccess(UIImage* image) {
    // The delegate is read once into a local, since the atomic may change between the test and the
    // call.
    if (auto* d = delegate()) d->didGetProfilePicture(image, this);
}
void OFAbridgedHighScore::_getProfilePictureFailure() {
    if (auto* d = delegate()) d->didFailGetProfilePictureOFAbridgedHighScore(this);
}
