/*
 * Asks the player to confirm an abuse report and posts it to the server. The three public entry
 * points differ only in the type and flagged item they pass to start, which creates a reporter and
 * lets report show the sheet. The sheet's answer either ends the reporter or sends the request,
 * whose reply ends it. These paths all meet in _reportFinished, which gives up the reporter's own
 * reference, so a new path must end there as well.
 */
#include "OFAbuseReporter.h"

#include <atomic>

#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSString.h"
#include "OFXPRequest.h"
#include "UIKit/UIViewController.h"

NS_IMPLEMENT_CLASS(OFAbuseReporter, NSObject)

namespace {
// Raised in start and lowered in _reportFinished, so it returns to its earlier value once a
// reporter has ended.
std::atomic<int> g_live{0};
// Indexed by AbuseType: the order must follow kAbuseChat = 0, kAbuseForum = 1.
const char* const kAbuseTypeNames[] = {"chat", "forum"};
}  // namespace

int OFAbuseReporter::liveReporters() { return g_live; }

void OFAbuseReporter::start(const std::string& userId, int type, const std::string& flaggableType,
                            const std::string& flaggableId, UIViewController* controller) {
    // Not autoreleased: it holds itself until _reportFinished.
    OFAbuseReporter* reporter =
        NSMake<OFAbuseReporter>([&](OFAbuseReporter* r) { return r->initWithUserId(userId, type, controller); });
    if (!reporter) return;
    // Counted before report(), which can finish at once and lower the count again.
    ++g_live;
    reporter->mFlaggableType = flaggableType;
    reporter->mFlaggableId = flaggableId;
    // Must stay the last use of the pointer: with an empty user id or no controller, report()
    // releases the reporter before it returns.
    reporter->report();
}

// The empty item type and id are left out of the request body, so the report concerns the player
// alone.
void OFAbuseReporter::reportAbuseByUser(const std::string& userId, UIViewController* controller) {
    start(userId, kAbuseChat, "", "", controller);
}

void OFAbuseReporter::reportAbuseByUserForumThread(const std::string& userId, const std::string& threadId,
                                                   UIViewController* controller) {
    start(userId, kAbuseForum, "Discussion", threadId, controller);
}

void OFAbuseReporter::reportAbuseByUserForumPost(const std::string& userId, const std::string& postId,
                                                 UIViewController* controller) {
    start(userId, kAbuseForum, "Post", postId, controller);
}

bool OFAbuseReporter::initWithUserId(const std::string& userId, int abuseType, UIViewController* controller) {
    if (!init()) return false;
    mUserId = userId;
    // Anything but kAbuseForum becomes kAbuseChat, which keeps the later index into
    // kAbuseTypeNames within its two entries.
    mAbuseType = abuseType == kAbuseForum ? kAbuseForum : kAbuseChat;
    mViewController = controller;
    return true;
}

void OFAbuseReporter::report() {
    if (mUserId.empty() || !mViewController) {
        _reportFinished();
        return;
    }
    mSheet = UIActionSheet::sheetWithTitle("Are you sure you want to submit an abuse report?", this, "Cancel",
                                           "Yes, Report", {});
    // The dashboard's root screen is not built yet: the sheet shows over the asking screen's window.
    mSheet->showInView(mViewController->view());
}

void OFAbuseReporter::actionSheetWillDismissWithButtonIndex(UIActionSheet* sheet, int buttonIndex) {
    // Detached first, so the sheet makes no further calls to a reporter that may be released a few
    // lines on.
    if (sheet) sheet->setDelegate(nullptr);
    // Index 0 is "Yes, Report"; any other index ends the reporter without a request.
    if (buttonIndex != 0) {
        _reportFinished();
        return;
    }
    // Tells _reportFinished that a loading screen may be up and has to be hidden.
    mReported = true;
    if (mViewController->respondsToSelector(sel("showLoadingScreen")))
        mViewController->performSelector(sel("showLoadingScreen"));
    NSMutableDictionary* body = NSMutableDictionary::dictionary();
    body->setObject(NSString::stringWithString(kAbuseTypeNames[mAbuseType]), "abuse_type");
    if (!mFlaggableId.empty()) body->setObject(NSString::stringWithString(mFlaggableId), "flaggable_id");
    if (!mFlaggableType.empty()) body->setObject(NSString::stringWithString(mFlaggableType), "flaggable_type");
    OFXPRequest* request = OFXPRequest::postRequestWithPathAndQuery("/xp/users/" + mUserId + "/abuse_flags", body);
    request->setRequiresUserSession(true);
    request->onRespondText(this);
    request->execute();
}

// Text and response code are ignored: an accepted and a refused report both just end the reporter.
void OFAbuseReporter::onResponseText(const std::string&, int) { _reportFinished(); }

void OFAbuseReporter::_reportFinished() {
    // A second call would lower the count twice and release a reference no longer held.
    if (mFinished) return;
    mFinished = true;
    if (mReported && mViewController && mViewController->respondsToSelector(sel("hideLoadingScreen")))
        mViewController->performSelector(sel("hideLoadingScreen"));
    if (mSheet) mSheet->setDelegate(nullptr);
    --g_live;
    // Drops the reference taken in start and may destroy the object, so no member may be touched
    // after it.
    release();
}
