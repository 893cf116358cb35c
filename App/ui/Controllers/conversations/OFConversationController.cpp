/*
 * Runs a chat with one user as a table of posts with a message box beneath. A conversation with a
 * known id loads its history; with only a user, it is first started on the server, which supplies
 * the id for that load. When the history arrives, a poller is set to look for posts newer than
 * those shown. Request answers may come after the screen has left its stack, so their callbacks
 * test hasLeft first. Observers last from viewWillAppear to viewWillDisappear, while the poller is
 * only paused when another screen covers this one.
 */
#include "OFConversationController.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "Foundation/NSArray.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSString.h"
#include "Foundation/NSStringFormat.h"
#include "OFControllerLoaderObjC.h"
#include "OFConversationMessageBoxController.h"
#include "OFConversationService.h"
#include "OFDashboardTopScreen.h"
#include "OFExpandableSinglelineTextField.h"
#include "OFForumPost.h"
#include "OFFramedNavigationController.h"
#include "OFOnlineStatus.h"
#include "OFPaginatedSeries.h"
#include "OFPoller.h"
#include "OFTableSectionDescription.h"
#include "OFUser.h"
#include "OFUserService.h"
#include "UIKit/UIKeyboard.h"
#include "UIKit/UINavigationBar.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UITableView.h"
#include "UIWindow+VuzoVedev.h"
#include "VuzoVedev.h"

// The names are those that sel() refers to, so the two must match. "_refreshDataIncrementally:" is
// bound to _postsDiscovered, which calls the base class's method itself and then corrects the
// scroll position.
NS_IMPLEMENT_CLASS(OFConversationController, OFTableSequenceControllerHelper,
    cls.method("customLoader:", &OFConversationController::customLoader);
    cls.method("getUserSuccess:", &OFConversationController::getUserSuccess);
    cls.method("getUserFailure", &OFConversationController::getUserFailure);
    cls.method("_initialIndexComplete:nextCall:", &OFConversationController::_initialIndexComplete);
    cls.method("_startedConversation:", &OFConversationController::_startedConversation);
    cls.method("_errorStartingConversation", &OFConversationController::_errorStartingConversation);
    cls.method("_userDidChangePresence:", &OFConversationController::_userDidChangePresence);
    cls.method("_pollingFailed:", &OFConversationController::_pollingFailed);
    cls.method("_KeyboardWillShow:", &OFConversationController::_KeyboardWillShow);
    cls.method("_KeyboardWillHide:", &OFConversationController::_KeyboardWillHide);
    cls.method("_refreshDataIncrementally:", &OFConversationController::_postsDiscovered);
)

// Presence shows nothing more for a post pushed while a conversation is on top.
OF_DASHBOARD_SCREEN_ROLE(OFConversationController, OFDashboardScreenRole::Conversation);

namespace {
// Ids that are not numbers count as 0.
long long postId(NSObject* o) {
    auto* r = dynamic_cast<OFResource*>(o);
    if (!r || r->resourceId().empty()) return 0LL;
    const std::string& id = r->resourceId();
    char* end = nullptr;
    // Cleared first, because strtoll sets errno on overflow but does not reset it on success.
    // "123" gives 123; "12a" and a number too large for long long both give 0, which cannot raise
    // the largest id searched for in _initialIndexComplete.
    errno = 0;
    const long long value = std::strtoll(id.c_str(), &end, 10);
    return end && *end == '\0' && errno == 0 ? value : 0LL;
}

// Answers come as a series or as a plain array; anything else, null included, counts as empty here
// and in countOf.
NSObject* firstObjectOf(NSObject* answer) {
    if (auto* series = dynamic_cast<OFPaginatedSeries*>(answer)) return series->count() > 0 ? series->objectAtIndex(0) : nullptr;
    if (auto* array = dynamic_cast<NSArray*>(answer)) return array->count() > 0 ? array->objectAtIndex(0) : nullptr;
    return nullptr;
}

unsigned countOf(NSObject* answer) {
    if (auto* series = dynamic_cast<OFPaginatedSeries*>(answer)) return series->count();
    if (auto* array = dynamic_cast<NSArray*>(answer)) return array->count();
    return 0;
}

// The name comes from a method of an instance, so a blank user is made just to ask for it.
// observe() uses this for both adding and removing, which keeps the names equal.
std::string userDiscoveredNotification() { return NSCreate<OFUser>()->resourceDiscoveredNotification(); }
}  // namespace

OFConversationController* OFConversationController::conversationWithId(const std::string& conversationId, OFUser* user) {
    return conversationWithId(conversationId, user, "");
}

OFConversationController* OFConversationController::conversationWithId(const std::string& conversationId, OFUser* user,
                                                                       const std::string& initialText) {
    return NSMakeAutoreleased<OFConversationController>([&](OFConversationController* c) {
        return c->initWithConversationId(conversationId, user, initialText);
    });
}

// Either the id or the user may be missing: doIndexActionOnSuccessInvocation later picks its way
// by which of them is set.
bool OFConversationController::initWithConversationId(const std::string& conversationId, OFUser* user,
                                                      const std::string& initialText) {
    if (!initWithStyle(UITableViewStylePlain)) return false;
    setConversationId(conversationId);
    setConversationUser(user);
    // The box is made with the view: the text waits for it.
    mInitialText = initialText;
    return true;
}

OFConversationController::~OFConversationController() {
    // Both calls do nothing when there is nothing to undo, so this also holds for a screen that
    // never appeared.
    observe(false);
    stopPoller();
}

void OFConversationController::setConversationId(const std::string& conversationId) {
    mConversationId = conversationId;
    // Before loadView there is no box to tell; loadView hands it the stored id when it makes one.
    if (mMessageBox) mMessageBox->setConversationId(conversationId);
}

void OFConversationController::setConversationUser(OFUser* user) { mConversationUser = user; }

std::string OFConversationController::pollingPath() const {
    // Id 42 gives "discussions/42/posts.xml". _pollingFailed compares against the same string to
    // recognise this conversation's poller, so the path must be built here for both.
    return NSFormat("discussions/%@/posts.xml", mConversationId);
}

// --- loading ----------------------------------------------------------------------------

void OFConversationController::customLoader(NSObject* params) {
    auto* values = dynamic_cast<NSDictionary*>(params);
    // Parameters without a "user_id" leave the screen as it is.
    if (!values || !values->objectForKey("user_id")) return;
    OFUserService::getUser(values->stringForKey("user_id"), OFInvocation::invocationForTarget(this, sel("getUserSuccess:")),
                           OFInvocation::invocationForTarget(this, sel("getUserFailure")));
}

void OFConversationController::getUserSuccess(NSObject* answer) {
    if (hasLeft()) return;
    auto* user = dynamic_cast<OFUser*>(firstObjectOf(answer));
    if (!user) return;
    // Stored before startConversation, which returns at once when there is no user.
    mConversationUser = user;
    _updateOnlineStatusWithUser(user, user->online());
    setTitle(user->name());
    startConversation();
}

void OFConversationController::getUserFailure() {
    if (hasLeft()) return;
    showStartFailure();
}

void OFConversationController::loadView() {
    OFTableSequenceControllerHelper::loadView();
    mMessageBox = dynamic_cast<OFConversationMessageBoxController*>(
        OFControllerLoaderObjC::loader()->load("ConversationMessageBox", this));
    // A box that cannot be loaded leaves the table usable without one, which is why the other
    // methods test mMessageBox.
    if (!mMessageBox) return;
    mMessageBox->setConversationId(mConversationId);
    if (!mInitialText.empty()) mMessageBox->setInitialText(mInitialText);
    UIView* box = mMessageBox->view();
    // Without a user there is nobody to write to yet; _startedConversation shows the box once the
    // conversation exists.
    box->setHidden(!mConversationUser);
    // The field reports its growth to multilineTextFieldDidResize.
    if (OFExpandableSinglelineTextField* field = mMessageBox->messageField()) field->setMultilineTextFieldDelegate(this);
}

std::string OFConversationController::getNotificationToRefreshAfter() {
    return NSCreate<OFForumPost>()->resourceDiscoveredNotification();
}

bool OFConversationController::isNotificationResourceValid(NSObject* resource) {
    auto* post = dynamic_cast<OFForumPost*>(resource);
    // The notification covers posts of every conversation, so the discussion id sorts out the
    // others. An empty own id is refused, or a post with no discussion id would match it.
    return post && !mConversationId.empty() && post->discussionId() == mConversationId;
}

// Posts and presence rows share one table, each class with a cell of its own.
void OFConversationController::populateResourceControllerMap(OFResourceControllerMap& map) {
    map[OFForumPost::staticClass()] = "Conversation";
    map[OFOnlineStatus::staticClass()] = "OnlineStatus";
}

NSObject* OFConversationController::getService() { return OFConversationService::sharedInstance(); }

void OFConversationController::doIndexActionOnSuccessInvocation(OFInvocation* success, OFInvocation* failure) {
    if (!mConversationId.empty()) {
        // The table's own success call travels along as the second argument, nextCall.
        // _initialIndexComplete runs it with the page after the poller is set up.
        OFConversationService::getConversationHistory(
            mConversationId, 1, OFInvocation::invocationForTarget(this, sel("_initialIndexComplete:nextCall:"), success),
            failure);
    } else if (mConversationUser) {
        startConversation();
    } else {
        // The player is still being fetched ("user_id"): the start follows.
        hideLoadingScreen();
    }
}

void OFConversationController::startConversation() {
    if (!mConversationUser) return;
    // An ordinary refusal gets this screen's own error screen: one of the
    // request layer would come first and keep it away (one per stack).
    OFConversationService::startConversationWithUser(mConversationUser->resourceId(),
                                                     OFInvocation::invocationForTarget(this, sel("_startedConversation:")),
                                                     OFInvocation::invocationForTarget(this, sel("_errorStartingConversation")),
                                                     /*callerTellsFailure=*/true);
}

void OFConversationController::_initialIndexComplete(NSObject* page, NSObject* nextCall) {
    // A conversation left before its history came starts no poller.
    if (hasLeft()) return;
    // The page's order does not matter: ids 5, 9 and 7 give 9, and polling then looks for posts
    // after 9. An empty page gives 0.
    long long largest = 0;
    if (auto* series = dynamic_cast<OFPaginatedSeries*>(page))
        for (NSObject* o : *series) largest = std::max(largest, postId(o));
    // The history can be loaded again, and a former poller left running would ask for the same
    // path beside the new one.
    stopPoller();
    mPoller = Ref<OFPoller>::adopt(NSMake<OFPoller>([&](OFPoller* p) { return p->initWithProvider(VuzoVedev::provider(), pollingPath()); }));
    if (mPoller) {
        // The class and the last seen id are set before the frequency, so that no poll runs
        // without them.
        mPoller->registerResourceClass(OFForumPost::staticClass());
        // Only posts newer than those shown are announced.
        mPoller->clearCacheAndForceLastSeenId(largest, OFForumPost::staticClass());
        mPoller->changePollingFrequency(static_cast<double>(VuzoVedev::getPollingFrequencyInChat()));
    }
    // From now on viewWillAppear may set the poller going again after a pause.
    mHasCompletedInitialIndex = true;
    // The page goes to the table before the presence row is added, because that row is inserted
    // into the first section's page, if there is one.
    if (auto* next = dynamic_cast<OFInvocation*>(nextCall)) next->invokeWith(page);
    if (mConversationUser) _updateOnlineStatusWithUser(mConversationUser, mConversationUser->online());
}

void OFConversationController::_startedConversation(NSObject* answer) {
    if (hasLeft()) return;
    auto* conversation = dynamic_cast<OFResource*>(firstObjectOf(answer));
    // Exactly one conversation is expected: none, several or an object of another class all count
    // as a failed start.
    if (countOf(answer) != 1 || !conversation) {
        showStartFailure();
        return;
    }
    // Has to come before the refresh: with the id set, the index action asks for the history and
    // does not start a conversation again.
    setConversationId(conversation->resourceId());
    if (mMessageBox) mMessageBox->view()->setHidden(false);
    _refreshData();
}

void OFConversationController::_errorStartingConversation() {
    if (hasLeft()) return;
    showStartFailure();
}

void OFConversationController::showStartFailure() {
    hideLoadingScreen();
    VuzoVedev::displayErrorMessage(kStartFailedMessage);
}

void OFConversationController::_updateOnlineStatusWithUser(OFUser* user, bool online) {
    if (!user) return;
    OFOnlineStatus* status = OFOnlineStatus::statusWithUser(user, online);
    // Stays null when there are no sections yet or the first is of another class; the presence row
    // then goes in as a page of its own.
    auto* first = mSections && mSections->count() > 0
                      ? dynamic_cast<OFTableSectionDescription*>(mSections->objectAtIndex(0))
                      : nullptr;
    if (first && first->page()) {
        // Inserts a further row each time; a presence row added earlier to the page is not
        // replaced.
        first->page()->objects()->insertObject(status, 0);
        first->setPage(first->page());
        _reloadTableData();
    } else {
        // No messages yet: the row comes alone, under the empty conversation's text.
        OFPaginatedSeries* series = OFPaginatedSeries::paginatedSeries();
        series->addObject(status);
        _onDataLoaded(series, false);
    }
    UITableView* table = tableView();
    // Counted after the reload, so the new row is included. An empty table is not scrolled, as its
    // last row would have the index -1.
    const long rows = table->numberOfSections() > 0 ? table->numberOfRowsInSection(0) : 0;
    if (rows > 0) table->scrollToRowAtIndexPath(NSIndexPath::indexPathForRow(rows - 1, 0), UITableViewScrollPositionBottom, true);
}

void OFConversationController::_postsDiscovered(NSObject* notification) {
    // Read before the base class's call, which may put the first message in place of the empty
    // text. The rest of the method deals with that one change only; in a list that already had
    // rows the base class's work is enough.
    const bool wasEmpty = emptyTableController() != nullptr;
    OFTableControllerHelper::_refreshDataIncrementally(notification);
    if (!wasEmpty || emptyTableController()) return;
    // The first message took the place of the empty conversation's text, to
    // whose end the list was scrolling: it shows the list's end instead (at
    // once, so that no scroll to the text's old place runs on).
    UITableView* table = tableView();
    CGPoint offset = table->contentOffset();
    // With content 900 high in a table of 400 the offset becomes 500. Content of 300 would give
    // -100, so a short list stays at 0.
    offset.y = std::max(0.0f, static_cast<float>(table->contentSize().height - table->frame().size.height));
    table->setContentOffset(offset, false);
}

void OFConversationController::_userDidChangePresence(NSNotification* notification) {
    NSDictionary* info = notification ? notification->userInfo() : nullptr;
    auto* users = dynamic_cast<NSArray*>(info ? info->objectForKey(OFPollerNotificationKeyResources) : nullptr);
    // Only the first user in the list is looked at. A missing notification, list or user ends as
    // nullptr and changes nothing.
    auto* user = dynamic_cast<OFUser*>(users && users->count() > 0 ? users->objectAtIndex(0) : nullptr);
    // Compared by id, because the announced user may be another object for the same person.
    if (user && mConversationUser && user->resourceId() == mConversationUser->resourceId())
        _updateOnlineStatusWithUser(user, user->online());
}

void OFConversationController::_pollingFailed(NSNotification* notification) {
    // Only this conversation's own path: another poller's failure (another
    // conversation, the activity feed) leaves it open.
    auto* path = dynamic_cast<NSString*>(notification ? notification->object() : nullptr);
    if (!path || mConversationId.empty() || path->string() != pollingPath()) return;
    UINavigationController* navigation = navigationController();
    // Pops only when this screen is on top, since otherwise a screen pushed over it would be the
    // one to go.
    if (navigation && navigation->topViewController() == this) navigation->popViewControllerAnimated(false);
}

// --- the screen ---------------------------------------------------------------------------

UIView* OFConversationController::getBottomView() {
    // The stack may ask before the view was made: the box comes with it.
    if (!mMessageBox) view();
    // Still nullptr when the box could not be loaded.
    return mMessageBox ? mMessageBox->view() : nullptr;
}

void OFConversationController::onCellWasClicked(NSObject*, NSIndexPath* indexPathInTable) {
    // A tap on a row puts the keyboard away, and the row does not stay selected.
    if (mMessageBox && mMessageBox->messageField()) mMessageBox->messageField()->resignFirstResponder();
    if (indexPathInTable) tableView()->deselectRowAtIndexPath(indexPathInTable, false);
}

void OFConversationController::observe(bool on) {
    // A second call with the same value does nothing. Adding the same observer twice would make
    // the notification center deliver each notice twice, and the keyboard and presence handlers
    // would run double.
    if (on == mObserving) return;
    auto* center = NSNotificationCenter::defaultCenter();
    if (on) {
        center->addObserver(this, sel("_pollingFailed:"), OFPollingFailedNotification, nullptr);
        center->addObserver(this, sel("_KeyboardWillShow:"), UIKeyboardWillShowNotification, nullptr);
        center->addObserver(this, sel("_KeyboardWillHide:"), UIKeyboardWillHideNotification, nullptr);
        center->addObserver(this, sel("_userDidChangePresence:"), userDiscoveredNotification(), nullptr);
    } else {
        center->removeObserver(this, OFPollingFailedNotification, nullptr);
        center->removeObserver(this, UIKeyboardWillShowNotification, nullptr);
        center->removeObserver(this, UIKeyboardWillHideNotification, nullptr);
        center->removeObserver(this, userDiscoveredNotification(), nullptr);
    }
    mObserving = on;
}

void OFConversationController::stopPoller() {
    if (!mPoller) return;
    mPoller->stopPolling();
    // Dropped as well as stopped, so viewWillAppear finds nothing to resume. A mere pause, as in
    // viewWillDisappear, calls stopPolling alone and keeps the object.
    mPoller = nullptr;
}

void OFConversationController::viewWillAppear(bool animated) {
    // Comes first, so that no keyboard or presence notice is missed while the rest of the screen
    // is prepared.
    observe(true);
    // On the first appearance there is no poller yet and the history's arrival makes it. On a
    // return from another screen, setting the frequency takes up the polling that
    // viewWillDisappear stopped.
    if (mHasCompletedInitialIndex && mPoller)
        mPoller->changePollingFrequency(static_cast<double>(VuzoVedev::getPollingFrequencyInChat()));
    if (mConversationUser) setTitle(mConversationUser->name());
    if (mMessageBox) {
        UIView* box = mMessageBox->view();
        CGRect r = box->frame();
        // The box goes back to the height of its one-line strip; multilineTextFieldDidResize makes
        // it taller again as the text grows.
        r.size.height = kMessageBoxHeight;
        box->setFrame(r);
        // The box has a controller of its own that is not on the navigation stack, so the four
        // appearance calls are passed on to it by hand.
        mMessageBox->viewWillAppear(animated);
    }
    OFTableSequenceControllerHelper::viewWillAppear(animated);
}

void OFConversationController::viewDidAppear(bool animated) {
    if (mMessageBox) mMessageBox->viewDidAppear(animated);
    OFTableSequenceControllerHelper::viewDidAppear(animated);
}

void OFConversationController::viewWillDisappear(bool animated) {
    // Done while the observers are still on: a hide notice sent at once is then handled by
    // _KeyboardWillHide, which clears mIsKeyboardShown. If the flag is still set further down, the
    // room is given back there, as no later notice will be received.
    if (mMessageBox && mMessageBox->messageField()) mMessageBox->messageField()->resignFirstResponder();
    observe(false);
    // Only paused, since the screen may merely be covered; viewDidDisappear decides whether it is
    // gone for good.
    if (mPoller) mPoller->stopPolling();
    if (mIsKeyboardShown && !VuzoVedev::isLargeScreen()) {
        // The next screen has no keyboard: the stack gets its room back.
        if (auto* framed = dynamic_cast<OFFramedNavigationController*>(navigationController()))
            framed->adjustForKeyboard(false, mKeyboardHeight);
        if (navigationController()) navigationController()->setNavigationBarHidden(false, animated);
    }
    mIsKeyboardShown = false;
    if (mMessageBox) mMessageBox->viewWillDisappear(animated);
    OFTableSequenceControllerHelper::viewWillDisappear(animated);
}

void OFConversationController::viewDidDisappear(bool animated) {
    UINavigationController* navigation = navigationController();
    if (mMessageBox) mMessageBox->viewDidDisappear(animated);
    OFTableSequenceControllerHelper::viewDidDisappear(animated);
    // A screen covered by a pushed one is still in the stack and keeps its poller for the return.
    // One that was popped, or that has no navigation controller, counts as left: its poller is
    // dropped, and answers still under way are ignored.
    bool inStack = false;
    if (navigation)
        for (UIViewController* c : navigation->viewControllers()) inStack = inStack || c == this;
    if (!inStack) {
        mHasLeft = true;
        stopPoller();
    }
}

// --- the keyboard and the growing box -----------------------------------------------------

void OFConversationController::_adjustTableOffsetY(float dy, bool animated) {
    UITableView* table = tableView();
    CGPoint offset = table->contentOffset();
    const float end = static_cast<float>(table->contentSize().height - table->frame().size.height);
    // Moves the offset by dy but keeps it from 0 to the end of the list. With content of 900 in a
    // table of 400 the end is 500, so 450 + 100 stops at 500.
    const float y = std::min(static_cast<float>(offset.y) + dy, end);
    // Also covers a list shorter than the table, whose end is negative: it stays at the top.
    offset.y = y > 0 ? y : 0;
    table->setContentOffset(offset, animated);
}

void OFConversationController::_KeyboardWillShow(NSNotification* notification) {
    // Further show notices while the keyboard is up would otherwise add its height to the offset
    // again.
    if (mIsKeyboardShown) return;
    // On a large screen only the list moves; on a small one the navigation bar is hidden as well
    // and the framed stack adjusts to the keyboard.
    if (VuzoVedev::isLargeScreen()) {
        _adjustTableOffsetY(_keyboardAdjustment(), true);
    } else {
        // Remembered for viewWillDisappear, which has no notification to read it from, and for a
        // hide notice that carries no height.
        mKeyboardHeight = static_cast<float>(OFGetKeyboardSize(notification ? notification->userInfo() : nullptr).height);
        if (navigationController()) navigationController()->setNavigationBarHidden(true, true);
        if (auto* framed = dynamic_cast<OFFramedNavigationController*>(navigationController()))
            framed->adjustForKeyboard(true, mKeyboardHeight);
        // Follows adjustForKeyboard, because the limit of the scroll is worked out from the
        // table's height at that moment.
        _adjustTableOffsetY(mKeyboardHeight, false);
    }
    mIsKeyboardShown = true;
}

void OFConversationController::_KeyboardWillHide(NSNotification* notification) {
    if (!mIsKeyboardShown) return;
    if (!VuzoVedev::isLargeScreen()) {
        const CGSize keyboard = OFGetKeyboardSize(notification ? notification->userInfo() : nullptr);
        // Falls back on the height noted at showing, so that the stack gives back as much as it
        // took.
        const float height = keyboard.height > 0 ? static_cast<float>(keyboard.height) : mKeyboardHeight;
        UINavigationController* navigation = navigationController();
        if (navigation) navigation->setNavigationBarHidden(false, true);
        if (auto* framed = dynamic_cast<OFFramedNavigationController*>(navigation)) framed->adjustForKeyboard(false, height);
        // The bar takes its height from the top again, so the list scrolls on by the same amount.
        if (navigation) _adjustTableOffsetY(static_cast<float>(navigation->navigationBar()->frame().size.height), true);
    }
    if (mMessageBox) mMessageBox->setInitialText("");
    mIsKeyboardShown = false;
}

void OFConversationController::multilineTextFieldDidResize(OFExpandableSinglelineTextField* field) {
    if (!mMessageBox || !field) return;
    UIView* box = mMessageBox->view();
    CGRect r = box->frame();
    const float before = static_cast<float>(r.size.height);
    const float padding = VuzoVedev::isLargeScreen() ? 12.0f : 6.0f;
    // Taken before the height changes: this edge stays fixed and the box grows upward. With the
    // bottom at 400 and a field of 60 on a small screen, the box becomes 66 high and starts at
    // 334, provided kMessageBoxHeight is no larger than 66.
    const float bottom = static_cast<float>(r.origin.y + r.size.height);
    // Never lower than the strip itself: one line sits in it as it always did.
    r.size.height = std::max(kMessageBoxHeight, static_cast<float>(field->frame().size.height) + padding);
    r.origin.y = bottom - r.size.height;
    box->setFrame(r);
    CGRect f = field->frame();
    // Centres the field in the box at a whole point: (66 - 60) / 2 = 3, and a half is rounded
    // down.
    f.origin.y = std::floor((r.size.height - f.size.height) / 2);
    field->setFrame(f);
    // Tells the stack of the box's new size before the list scrolls, since the scroll's limit
    // depends on the table's height.
    if (auto* framed = dynamic_cast<OFFramedNavigationController*>(navigationController())) framed->refreshBottomView();
    // At once, not animated: lines typed in quick succession each add their
    // growth to where the last one left the offset, not to a scroll midway.
    const float grown = static_cast<float>(r.size.height) - before;
    // Only growth moves the list; when lines are deleted the offset stays where it is.
    if (grown > 0) _adjustTableOffsetY(grown, false);
}
