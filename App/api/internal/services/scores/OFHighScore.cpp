/*
 * Fills score objects from four sources (a value to submit, another score, a Game Center score, a
 * local database row) and links the game's delegate to the high-score service. Requests go out
 * through the service with invocations that name the underscore methods here, and those pass the
 * outcome to the delegate. Class-wide requests aim at one shared object, while submissions and
 * blob downloads aim at the score itself. The delegate is a single pointer for the process and is
 * looked up when an outcome arrives, so replacing it redirects answers still on their way.
 */
#include "OFHighScore.h"

#include <cstdlib>

#include "Foundation/NSData.h"
#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSStringFormat.h"
#include "GameKit/GKScore.h"
#include "OFHighScoreService.h"
#include "OFResourceField.h"
#include "OFS3UploadParameters.h"
#include "OFSqlQuery.h"
#include "OFUser.h"
#include "Foundation/NSMutableArray.h"
#include "OFInvocation.h"
#include "OFLeaderboard.h"
#include "OFLeaderboardService.h"
#include "OFPaginatedSeries.h"
#include "OFRequestHandlesForModule.h"
#include "VuzoVedev.h"

#include <atomic>

// The names are looked up through sel() by the field map and the invocations below, so a renamed
// selector must change in both places. Several setters such as "setScore:" are bound to the
// FromString variant, because the field map delivers text.
NS_IMPLEMENT_CLASS(OFHighScore, OFResource,
    cls.method("_nearCurrentUserSuccess:", &OFHighScore::_nearCurrentUserSuccess);
    cls.method("_nearCurrentUserFailure", &OFHighScore::_nearCurrentUserFailure);
    cls.method("_submitSuccess", &OFHighScore::_submitSuccess);
    cls.method("_submitFailure", &OFHighScore::_submitFailure);
    cls.method("_downloadBlobSuccess", &OFHighScore::_downloadBlobSuccess);
    cls.method("_downloadBlobFailure", &OFHighScore::_downloadBlobFailure);
    cls.method("setUser:", &OFHighScore::setUser);
    cls.method("setScore:", &OFHighScore::setScoreFromString);
    cls.method("setRank:", &OFHighScore::setRankFromString);
    cls.method("setLeaderboardId:", &OFHighScore::setLeaderboardId);
    cls.method("setDisplayText:", &OFHighScore::setDisplayText);
    cls.method("setCustomData:", &OFHighScore::setCustomData);
    cls.method("setBlobUrl:", &OFHighScore::setBlobUrl);
    cls.method("setBlobUploadParameters:", &OFHighScore::setBlobUploadParameters);
    cls.method("setGameCenterTimestamp:", &OFHighScore::setGameCenterTimestampFromString);
    cls.method("setLatitude:", &OFHighScore::setLatitudeFromString);
    cls.method("setLongitude:", &OFHighScore::setLongitudeFromString);
    cls.method("setDistance:", &OFHighScore::setDistanceFromString);
    cls.method("setToHighRankText:", &OFHighScore::setToHighRankText);)

OFService* OFHighScore::service() const { return OFHighScoreService::sharedInstance(); }

NSDictionary* OFHighScore::dataDictionary() const {
    // Built on the first call and retained, so every later call returns the same dictionary.
    static NSMutableDictionary* map = [] {
        auto* m = static_cast<NSMutableDictionary*>(NSMutableDictionary::dictionary()->retain());
        auto add = [&](const char* key, const char* setter) {
            m->setObject(OFResourceField::fieldSetter(sel(setter)), key);
        };
        // These two keys hold whole resources, so their entries also name the class to build, and
        // the setter receives an object instead of text.
        m->setObject(OFResourceField::nestedResourceSetter(sel("setUser:"), nullptr, OFUser::staticClass()), "user");
        m->setObject(OFResourceField::nestedResourceSetter(sel("setBlobUploadParameters:"), nullptr,
                                                           OFS3UploadParameters::staticClass()),
                     "blob_upload_parameters");
        add("score", "setScore:");
        add("rank", "setRank:");
        add("leaderboard_id", "setLeaderboardId:");
        add("display_text", "setDisplayText:");
        add("custom_data", "setCustomData:");
        add("blob_url", "setBlobUrl:");
        add("to_high_rank_text", "setToHighRankText:");
        add("gamecenter_timestamp", "setGameCenterTimestamp:");
        add("lat", "setLatitude:");
        add("lng", "setLongitude:");
        add("distance", "setDistance:");
        return m;
    }();
    return map;
}

bool OFHighScore::initForSubmissionWithScore(int64_t s) {
    if (!OFResource::init()) return false;
    score = s;
    return true;
}

bool OFHighScore::initWithOfScore(OFHighScore* other, int r) {
    // A null source makes the initialiser fail, so the checks come before the first read from it.
    if (!OFResource::init() || !other) return false;
    setResourceId(other->resourceId());
    user = other->user;
    score = other->score;
    leaderboardId = other->leaderboardId;
    mDisplayText = other->mDisplayText;
    customData = other->customData;
    // The blob, the user and the upload parameters are shared with the source by reference; their
    // contents are not duplicated.
    blob = other->blob;
    blobUrl = other->blobUrl;
    mToHighRankText = other->mToHighRankText;
    gameCenterSeconds = other->gameCenterSeconds;
    blobUploadParameters = other->blobUploadParameters;
    gameCenterId = other->gameCenterId;
    gameCenterName = other->gameCenterName;
    latitude = other->latitude;
    longitude = other->longitude;
    distance = other->distance;
    // The rank comes from the argument and not from the source, which lets one score appear at
    // different places in different lists.
    rank = r;
    return true;
}

bool OFHighScore::initWithGkScore(GKScore* gk, int r) {
    if (!OFResource::init() || !gk) return false;
    mDisplayText = gk->formattedValue();
    score = gk->value();
    gameCenterId = gk->playerID();
    const double seconds = gk->date();
    // Clamped before the cast, because converting a double outside the range of unsigned is
    // undefined in C++. A date of -5 gives 0, 1700000000.9 gives 1700000000, and 5000000000 gives
    // 4294967295.
    gameCenterSeconds = seconds >= 4294967295.0 ? 4294967295u : seconds > 0 ? static_cast<unsigned>(seconds) : 0u;
    rank = r;
    return true;
}

bool OFHighScore::initWithLocalSQL(OFSqlQuery* row, OFUser* forUser, int r) {
    if (!OFResource::init()) return false;
    // Each local row gets this same id, so it cannot be used to tell two local scores apart.
    setResourceId("1");
    // The column is read as an integer and kept as text, since leaderboard ids are strings
    // elsewhere in this class: 42 becomes "42".
    leaderboardId = NSFormat("%d", row->intValue("leaderboard_id"));
    score = row->int64Value("score");
    mDisplayText = row->stringValue("display_text");
    blob = row->dataValue("blob");
    customData = row->stringValue("custom_data");
    user = forUser;
    rank = r;
    return true;
}

std::string OFHighScore::displayText() const {
    // With a score of 1200 and no text set this gives "1200"; a text such as "1:20.0" is returned
    // unchanged.
    return mDisplayText.empty() ? NSFormat("%lld", static_cast<long long>(score)) : mDisplayText;
}

// An address alone is enough, so true does not mean the bytes are in memory. A blob of length 0
// without an address counts as none.
bool OFHighScore::hasBlob() const { return (blob && blob->length() > 0) || !blobUrl.empty(); }

void OFHighScore::setUser(OFUser* u) { user = u; }
void OFHighScore::setGameCenterTimestampFromString(const std::string& v) {
    // Seconds since 1970; what does not fit reads as none.
    const long long n = std::strtoll(v.c_str(), nullptr, 10);
    // Text without a number parses as 0, and strtoll saturates on overflow, so both end up as 0
    // here. "4294967295" is kept, while "4294967296" becomes 0; a Game Center date that large is
    // clamped to the maximum instead.
    gameCenterSeconds = n > 0 && n <= 0xffffffffLL ? static_cast<unsigned>(n) : 0u;
}
void OFHighScore::setBlobUploadParameters(OFS3UploadParameters* p) { blobUploadParameters = p; }

namespace {
// Only the address is kept and nothing here deletes it. The game must clear it through setDelegate
// before its listener goes away.
std::atomic<OFHighScoreDelegate*> g_highScoreDelegate{nullptr};
// The class's invocations aim at one object that lives for the process.
OFHighScore* highScoreClassTarget() {
    // Class-wide requests have no score of their own to answer to, so their invocations need a
    // target that outlives each request.
    static OFHighScore* one = NSMake<OFHighScore>([](OFHighScore* s) { return s->init(); });
    return one;
}
OFRequestHandle* registeredForHighScore(OFRequestHandle* handle) {
    // Filed under the class, which is the key setDelegate uses to cancel the outstanding requests.
    OFRequestHandlesForModule::addHandle(handle, OFHighScore::staticClass());
    return handle;
}
}  // namespace

void OFHighScore::setDelegate(OFHighScoreDelegate* delegate) {
    // The pointer is replaced before cancelling, so an outcome reported during the cancellation
    // already finds no delegate.
    g_highScoreDelegate = delegate;
    if (!delegate) OFRequestHandlesForModule::cancelAllRequestsForModule(staticClass());
}
OFHighScoreDelegate* OFHighScore::delegate() { return g_highScoreDelegate; }

OFRequestHandle* OFHighScore::getHighScoresNearCurrentUserForLeaderboard(OFLeaderboard* leaderboard, int betterCount,
                                                                        int worseCount) {
    OFHighScore* target = highScoreClassTarget();
    // Without a leaderboard there is no id to ask for: the delegate hears of the failure before
    // this returns, and the caller gets a null handle.
    if (!leaderboard) {
        target->_nearCurrentUserFailure();
        return nullptr;
    }
    return registeredForHighScore(OFHighScoreService::getHighScoreNearCurrentUserForLeaderboard(
        leaderboard->resourceId(), betterCount, worseCount,
        OFInvocation::invocationForTarget(target, sel("_nearCurrentUserSuccess:")),
        OFInvocation::invocationForTarget(target, sel("_nearCurrentUserFailure"))));
}

NSArray* OFHighScore::allHighScoresForCurrentUser() {
    NSMutableArray* out = NSMutableArray::array();
    NSArray* boards = OFLeaderboardService::getLeaderboardsLocal();
    // Tolerates a null list of boards. Boards without a stored best for the local player add
    // nothing, so the result can be shorter than the list and does not line up with it by index.
    for (unsigned i = 0; boards && i < boards->count(); ++i) {
        auto* board = dynamic_cast<OFLeaderboard*>(boards->objectAtIndex(i));
        if (!board) continue;
        if (OFHighScore* best = OFHighScoreService::getHighScoreForUser(VuzoVedev::localUser(), board->resourceId(),
                                                                      board->descendingScoreOrder))
            out->addObject(best);
    }
    return out;
}

void OFHighScore::submitTo(OFLeaderboard* leaderboard) {
    if (!leaderboard) {
        _submitFailure();
        return;
    }
    // The text sent is displayText(), so a score of 1200 without its own text is submitted as
    // "1200". The two false arguments mean that the banner is shown and sending is not deferred.
    // The service picks the success or failure invocation by whether the score was recorded
    // locally, not by a reply from the server.
    OFHighScoreService::setHighScore(score, displayText(), customData, blob.get(), leaderboard->resourceId(), false,
                                     false, OFInvocation::invocationForTarget(this, sel("_submitSuccess")),
                                     OFInvocation::invocationForTarget(this, sel("_submitFailure")));
}

OFRequestHandle* OFHighScore::downloadBlob() {
    // Both outcomes return to this object, which hands itself to the delegate; on success the
    // bytes are then found in its blob member.
    return registeredForHighScore(OFHighScoreService::downloadBlobForHighScore(
        this, OFInvocation::invocationForTarget(this, sel("_downloadBlobSuccess")),
        OFInvocation::invocationForTarget(this, sel("_downloadBlobFailure"))));
}

void OFHighScore::_nearCurrentUserSuccess(NSObject* page) {
    // A reply of another type still counts as success and reaches the delegate as an empty array,
    // so the delegate is not handed null from this branch.
    auto* series = dynamic_cast<OFPaginatedSeries*>(page);
    if (auto* d = delegate()) d->didGetHighScoresNearCurrentUser(series ? series->objects() : NSArray::array());
}
void OFHighScore::_nearCurrentUserFailure() {
    // The delegate is read once into a local, so the pointer that was tested is the one that is
    // called even if it is replaced in between.
    if (auto* d = delegate()) d->didFailGetHighScoresNearCurrentUser();
}
void OFHighScore::_submitSuccess() {
    if (auto* d = delegate()) d->didSubmit(this);
}
void OFHighScore::_submitFailure() {
    if (auto* d = delegate()) d->didFailSubmit(this);
}
void OFHighScore::_downloadBlobSuccess() {
    if (auto* d = delegate()) d->didDownloadBlob(this);
}
void OFHighScore::_downloadBlobFailure() {
    if (auto* d = delegate()) d->didFailDownloadBlob(this);
}
