/*
 * Passes the answers of the high-score screen's requests on to that screen through a plain,
 * non-owning pointer. Once detach() has cleared the pointer, each handler returns without doing
 * anything. The friends, global and load-failure answers go on with the load number given to
 * replyTo, while the blob and compared-user answers go without it.
 */
#include "OFHighScoreReply.h"

#include "Foundation/Ref.h"
#include "OFHighScoreController.h"
#include "OFPaginatedSeries.h"

// These selector strings are what a request names as its callback, so they must stay as they are
// even if the C++ methods are renamed.
NS_IMPLEMENT_CLASS(OFHighScoreReply, NSObject,
    cls.method("onFriendsLoadSuccess:", &OFHighScoreReply::friendsLoaded);
    cls.method("onGlobalLoadSuccess:", &OFHighScoreReply::globalLoaded);
    cls.method("onLoadFailed", &OFHighScoreReply::loadFailed);
    cls.method("onBlobDownloadedForHighScore:", &OFHighScoreReply::blobDownloaded);
    cls.method("onBlobFailedDownloading", &OFHighScoreReply::blobFailed);
    cls.method("getComparingUserSuccess:", &OFHighScoreReply::comparingUserLoaded);
    cls.method("getComparingUserFailure", &OFHighScoreReply::comparingUserFailed);
)

OFHighScoreReply* OFHighScoreReply::replyTo(OFHighScoreController* screen, unsigned load) {
    OFHighScoreReply* reply = NSCreate<OFHighScoreReply>();
    reply->mScreen = screen;
    reply->mLoad = load;
    return reply;
}

void OFHighScoreReply::friendsLoaded(NSObject* series) {
    if (!mScreen) return;
    // Holds the screen for the length of the call, since the handler may drop the last other
    // reference to it.
    Ref<OFHighScoreController> keep(mScreen);
    // A result of another class arrives at the screen as nullptr.
    mScreen->onFriendsLoadSuccess(dynamic_cast<OFPaginatedSeries*>(series), mLoad);
}
void OFHighScoreReply::globalLoaded(NSObject* series) {
    if (!mScreen) return;
    Ref<OFHighScoreController> keep(mScreen);
    mScreen->onGlobalLoadSuccess(dynamic_cast<OFPaginatedSeries*>(series), mLoad);
}
void OFHighScoreReply::loadFailed() {
    if (!mScreen) return;
    Ref<OFHighScoreController> keep(mScreen);
    mScreen->onLoadFailed(mLoad);
}
void OFHighScoreReply::blobDownloaded(NSObject* score) {
    if (!mScreen) return;
    Ref<OFHighScoreController> keep(mScreen);
    mScreen->onBlobDownloadedForHighScore(score);
}
void OFHighScoreReply::blobFailed() {
    if (!mScreen) return;
    Ref<OFHighScoreController> keep(mScreen);
    mScreen->onBlobFailedDownloading();
}
void OFHighScoreReply::comparingUserLoaded(NSObject* series) {
    if (!mScreen) return;
    Ref<OFHighScoreController> keep(mScreen);
    mScreen->getComparingUserSuccess(series);
}
void OFHighScoreReply::comparingUserFailed() {
    if (!mScreen) return;
    Ref<OFHighScoreController> keep(mScreen);
    mScreen->getComparingUserFailure();
}
