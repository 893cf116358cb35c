#pragma once
// Reports a player, a forum thread or a forum post as abusive: asks in an
// action sheet, and when the player confirms sends one signed request. The
// reporter owns itself from the question until the reply.
#include <string>

#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"
#include "OFXPResponder.h"
#include "UIKit/UIActionSheet.h"

class UIViewController;

class OFAbuseReporter : public NSObject, public UIActionSheetDelegate, public OFXPResponder {
    NS_CLASS(OFAbuseReporter, NSObject)

    enum AbuseType { kAbuseChat = 0, kAbuseForum = 1 };

    static void reportAbuseByUser(const std::string& userId, UIViewController* controller);
    static void reportAbuseByUserForumThread(const std::string& userId, const std::string& threadId,
                                             UIViewController* controller);
    static void reportAbuseByUserForumPost(const std::string& userId, const std::string& postId,
                                           UIViewController* controller);

    bool initWithUserId(const std::string& userId, int abuseType, UIViewController* controller);
    // Shows the sheet, or finishes at once without a player or a screen.
    void report();

    const std::string& flaggableId() const { return mFlaggableId; }
    void setFlaggableId(const std::string& v) { mFlaggableId = v; }
    const std::string& flaggableType() const { return mFlaggableType; }
    void setFlaggableType(const std::string& v) { mFlaggableType = v; }
    bool reported() const { return mReported; }

    void actionSheetWillDismissWithButtonIndex(UIActionSheet* sheet, int buttonIndex) override;
    void onResponseText(const std::string& text, int responseCode) override;
    void _reportFinished();

    // Reporters waiting for the player or the server (for tests and diagnostics).
    static int liveReporters();

private:
    static void start(const std::string& userId, int type, const std::string& flaggableType,
                      const std::string& flaggableId, UIViewController* controller);

    int mAbuseType = kAbuseChat;
    std::string mFlaggableId, mFlaggableType;
    bool mReported = false;
    bool mFinished = false;
    std::string mUserId;
    Ref<UIViewController> mViewController;
    Ref<UIActionSheet> mSheet;
};
