#pragma once
// What the high-score screen's requests answer to: each reply goes on to the
// screen while the screen wants it, tagged with the load that asked, so that
// the screen can tell a reply of a load it has given up from the current
// one. The screen detaches it when it is popped, so late replies reach
// nothing and do not keep the screen alive.
#include "Foundation/NSObject.h"

class OFHighScoreController;

class OFHighScoreReply : public NSObject {
    NS_CLASS(OFHighScoreReply, NSObject)

    // Autoreleased; the screen is not retained.
    static OFHighScoreReply* replyTo(OFHighScoreController* screen, unsigned load);
    OFHighScoreController* screen() const { return mScreen; }
    unsigned load() const { return mLoad; }
    void detach() { mScreen = nullptr; }

    void friendsLoaded(NSObject* series);
    void globalLoaded(NSObject* series);
    void loadFailed();
    void blobDownloaded(NSObject* score);
    void blobFailed();
    void comparingUserLoaded(NSObject* series);
    void comparingUserFailed();

private:
    OFHighScoreController* mScreen = nullptr;
    unsigned mLoad = 0;
};
