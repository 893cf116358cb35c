/*
 * Runs a chat room screen: joining, polling, the message list and the room made for the keyboard.
 * A room arrives through customLoader or setRoomInstance; the first appearance starts polling
 * directly, while later ones go through rejoinRoom and wait for onRejoinedRoom. Leaving clears
 * mShowing, stops polling and undoes the keyboard changes. Messages reach the list by notification
 * instead of an index request, and are sorted before they go in. mShowing and mKeyboardShown tie
 * these parts together, so late answers and repeated notifications have no effect.
 */
#include "OFChatRoomController.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "Foundation/NSDictionary.h"
#include "Foundation/NSNotificationCenter.h"
#include "OFChatMessage.h"
#include "OFChatMessageService.h"
#include "OFChatRoomChatMessageCell.h"
#include "OFChatRoomInstance.h"
#include "OFChatRoomInstanceService.h"
#include "OFChatRoomMessageBoxController.h"
#include "OFControllerLoaderObjC.h"
#include "OFFramedNavigationController.h"
#include "OFImageLoader.h"
#include "OFPaginatedSeries.h"
#include "OFTableSectionDescription.h"
#include "UIKit/UIAlertView.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UIKeyboard.h"
#include "UIKit/UINavigationBar.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UITableView.h"
#include "UIWindow+VuzoVedev.h"
#include "VuzoVedev.h"

NS_IMPLEMENT_CLASS(OFChatRoomController, OFTableSequenceControllerHelper,
    cls.method("customLoader:", &OFChatRoomController::customLoader);
    cls.method("onRejoinedRoom", &OFChatRoomController::onRejoinedRoom);
    cls.method("onFailedToRejoinRoom", &OFChatRoomController::onFailedToRejoinRoom);
    cls.method("_KeyboardWillShow:", &OFChatRoomController::_KeyboardWillShow);
    cls.method("_KeyboardWillHide:", &OFChatRoomController::_KeyboardWillHide);
)

namespace {
bool isChatRoomLandscape() { return VuzoVedev::isInLandscapeMode(); }
}  // namespace

// Does nothing if viewWillDisappear has already unregistered; otherwise it stops the center from
// calling a destroyed object.
OFChatRoomController::~OFChatRoomController() { observeKeyboard(false); }

void OFChatRoomController::customLoader(NSObject* params) {
    auto* values = dynamic_cast<NSDictionary*>(params);
    if (values && values->objectForKey("room_id")) {
        OFChatRoomInstance* room =
            NSMakeAutoreleased<OFChatRoomInstance>([&](OFChatRoomInstance* r) { return r->initWithId(values->stringForKey("room_id")); });
        room->setRoomName(values->stringForKey("room_name"));
        room->setRoomType(values->stringForKey("room_type"));
        mRoomInstance = room;
        // The answer goes to the same two handlers as a later rejoin. If it comes before the room
        // is on screen, onRejoinedRoom ignores it and viewDidAppear starts polling instead.
        OFChatRoomInstanceService::attemptToJoinRoom(room, false,
                                                     OFInvocation::invocationForTarget(this, sel("onRejoinedRoom")),
                                                     OFInvocation::invocationForTarget(this, sel("onFailedToRejoinRoom")));
    }
    // Set even without a "room_id"; viewWillAppear uses it once to refresh the bottom view.
    mMadeThroughParameters = true;
}

std::string OFChatRoomController::getNotificationToRefreshAfter() {
    // The notification name comes from an instance method, so a temporary message is made just to
    // ask for it.
    return NSCreate<OFChatMessage>()->resourceDiscoveredNotification();
}

void OFChatRoomController::populateResourceControllerMap(OFResourceControllerMap& map) {
    map[OFChatMessage::staticClass()] = "ChatRoomChatMessage";
}

NSObject* OFChatRoomController::getService() { return OFChatMessageService::sharedInstance(); }

void OFChatRoomController::doIndexActionOnSuccessInvocation(OFInvocation* success, OFInvocation*) {
    // No request: the room fills from what the poller finds.
    if (success) success->invoke();
}

void OFChatRoomController::onCellResourceChanged(OFTableCellHelper* cell, NSObject*) {
    // The cell needs this controller to reach the navigation stack when its game name is tapped.
    if (auto* message = dynamic_cast<OFChatRoomChatMessageCell*>(cell)) message->setOwner(this);
}

namespace {
// Ids that are not numbers count as 0.
long long lineId(NSObject* o) {
    auto* r = dynamic_cast<OFResource*>(o);
    // strtoll reads leading digits only, so "12ab" counts as 12.
    return r ? std::strtoll(r->resourceId().c_str(), nullptr, 10) : 0LL;
}
}  // namespace

void OFChatRoomController::onBeforeResourcesProcessed(OFPaginatedSeries* series) {
    // The list keeps its lines newest first and draws them upwards from the
    // bottom; a poll announces its lines oldest first: newest first they go in.
    if (!series || series->count() < 2) return;
    // These references keep the lines alive while the series has its contents replaced.
    std::vector<Ref<NSObject>> lines;
    for (NSObject* o : *series) lines.emplace_back(o);
    // Ids are compared as numbers, since as text "9" would rank above "10". A poll bringing 9, 10,
    // 11 becomes 11, 10, 9. Lines with equal ids, including those that count as 0, keep the order
    // they came in.
    std::stable_sort(lines.begin(), lines.end(),
                     [](const Ref<NSObject>& x, const Ref<NSObject>& y) { return lineId(x.get()) > lineId(y.get()); });
    NSMutableArray* ordered = NSMutableArray::array();
    for (const auto& o : lines) ordered->addObject(o.get());
    series->setObjects(ordered);
}

void OFChatRoomController::onResourcesDownloaded(OFPaginatedSeries*) {
    // The list scrolls to the bottom once in this controller's life and only on small screens;
    // later messages don't pull the reader down.
    if (VuzoVedev::isLargeScreen() || mScrolledToBottomOnce) return;
    NSMutableArray* all = sections();
    auto* first = all && all->count() > 0 ? dynamic_cast<OFTableSectionDescription*>(all->objectAtIndex(0)) : nullptr;
    const unsigned rows = first && first->page() ? first->page()->count() : 0;
    // An empty list returns before the flag is set, so the scroll still happens when the first
    // messages arrive.
    if (rows == 0) return;
    mScrolledToBottomOnce = true;
    // Rows count from 0: with 12 rows the target is row 11.
    tableView()->scrollToRowAtIndexPath(NSIndexPath::indexPathForRow(rows - 1, 0), UITableViewScrollPositionBottom, true);
}

UIView* OFChatRoomController::getBottomView() {
    // The container is built once and then reused, so repeated calls hand back the same view with
    // the box already in it.
    if (mBottomView) return mBottomView;
    // The stack may ask before the room's view was made: the box comes with it.
    if (!mMessageBox) view();
    // Nothing is cached when the box could not be loaded, so the next call tries again.
    if (!mMessageBox) return nullptr;
    UIView* box = mMessageBox->view();
    CGRect r = box->frame();
    // The box is about to sit inside a container of its own size, so its old vertical position
    // must go, or it would be drawn partly outside.
    r.origin.y = 0;
    box->setFrame(r);
    const CGRect container = CGRectMake(0, 0, r.size.width, r.size.height);
    if (VuzoVedev::isLargeScreen()) {
        UIImageView* image = NSMakeAutoreleased<UIImageView>([&](UIImageView* v) { return v->initWithFrame(container); });
        image->setImage(OFImageLoader::loadImage("OFCustomBottomViewBackgroundIPad.png"));
        image->setBackgroundColor(UIColor::clearColor());
        image->setClipsToBounds(true);
        // Image views ignore touches by default in UIKit; without this the message box inside
        // could not be used.
        image->setUserInteractionEnabled(true);
        mBottomView = image;
    } else {
        mBottomView = NSMakeAutoreleased<UIView>([&](UIView* v) { return v->initWithFrame(container); });
    }
    mBottomView->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    mBottomView->addSubview(box);
    return mBottomView;
}

void OFChatRoomController::viewDidLoad() {
    OFTableSequenceControllerHelper::viewDidLoad();
    mMessageBox = dynamic_cast<OFChatRoomMessageBoxController*>(OFControllerLoaderObjC::loader()->load("ChatRoomMessageBox"));
    // Asking for the view makes it load now, so the box is ready before the appearance calls are
    // passed on to it.
    if (mMessageBox) mMessageBox->view();
}

void OFChatRoomController::observeKeyboard(bool observe) {
    // Makes the call repeatable: appearing, leaving and destruction may each call it without
    // registering twice, which would deliver every notification twice, or removing what was never
    // added.
    if (observe == mObservingKeyboard) return;
    auto* center = NSNotificationCenter::defaultCenter();
    if (observe) {
        center->addObserver(this, sel("_KeyboardWillShow:"), UIKeyboardWillShowNotification, nullptr);
        center->addObserver(this, sel("_KeyboardWillHide:"), UIKeyboardWillHideNotification, nullptr);
    } else {
        center->removeObserver(this, UIKeyboardWillShowNotification, nullptr);
        center->removeObserver(this, UIKeyboardWillHideNotification, nullptr);
    }
    mObservingKeyboard = observe;
}

void OFChatRoomController::viewWillAppear(bool animated) {
    if (mMadeThroughParameters) {
        if (auto* framed = dynamic_cast<OFFramedNavigationController*>(navigationController())) framed->refreshBottomView();
        // Cleared after one use, so coming back to the room doesn't refresh the bottom view again.
        mMadeThroughParameters = false;
    }
    OFTableSequenceControllerHelper::viewWillAppear(animated);
    if (mRoomInstance) setTitle(mRoomInstance->roomName());
    observeKeyboard(true);
    if (mMessageBox) mMessageBox->viewWillAppear(animated);
}

void OFChatRoomController::viewDidAppear(bool animated) {
    OFTableSequenceControllerHelper::viewDidAppear(animated);
    // Must come before rejoinRoom: an answer arriving while this is false is dropped, and polling
    // would not start.
    mShowing = true;
    if (!mAppearedBefore) {
        mAppearedBefore = true;
        VuzoVedev::setPollingFrequency(static_cast<double>(VuzoVedev::getPollingFrequencyInChat()));
    } else {
        // Leaving stopped the poller. It starts again only in onRejoinedRoom, once the place in
        // the room is confirmed.
        rejoinRoom();
    }
    if (mMessageBox) mMessageBox->viewDidAppear(animated);
}

void OFChatRoomController::viewWillDisappear(bool animated) {
    OFTableSequenceControllerHelper::viewWillDisappear(animated);
    // In landscape the keyboard hides the navigation bar, and the next screen must get it back.
    if (isChatRoomLandscape()) setTopBarsVisible(true);
    if (mMessageBox) mMessageBox->viewWillDisappear(animated);
    // Cleared before polling stops, so a join answer that comes later can't start it again.
    mShowing = false;
    VuzoVedev::stopPolling();
    observeKeyboard(false);
    // The observers are gone by now, so _KeyboardWillHide won't run for this keyboard. Its stack
    // adjustment is undone here with the height saved when it was shown; large screens made no
    // such adjustment.
    if (mKeyboardShown) {
        // The stack gives the keyboard's room back: the next screen has no keyboard.
        if (auto* framed = dynamic_cast<OFFramedNavigationController*>(navigationController());
            framed && !VuzoVedev::isLargeScreen())
            framed->adjustForKeyboard(false, mKeyboardHeight);
    }
    mKeyboardShown = false;
}

void OFChatRoomController::viewDidDisappear(bool animated) {
    OFTableSequenceControllerHelper::viewDidDisappear(animated);
    if (mMessageBox) mMessageBox->viewDidDisappear(animated);
}

void OFChatRoomController::rejoinRoom() {
    OFChatRoomInstanceService::attemptToJoinRoom(mRoomInstance, true,
                                                 OFInvocation::invocationForTarget(this, sel("onRejoinedRoom")),
                                                 OFInvocation::invocationForTarget(this, sel("onFailedToRejoinRoom")));
}

void OFChatRoomController::onRejoinedRoom() {
    // A room left before the answer came keeps the poller stopped.
    if (!mShowing) return;
    VuzoVedev::setPollingFrequency(static_cast<double>(VuzoVedev::getPollingFrequencyInChat()));
}

void OFChatRoomController::onFailedToRejoinRoom() {
    UINavigationController* navigation = navigationController();
    // Off the navigation stack there is no room to close, so the failure passes without an alert.
    if (!navigation) return;
    // An error screen already tells the player what happened; neither the pop nor the alert is
    // added to it.
    if (VuzoVedev::isShowingErrorScreenInNavController(navigation)) return;
    // Pops only while a chat room is the visible screen, so another screen opened on top is not
    // closed by mistake. The alert is shown in both cases.
    if (dynamic_cast<OFChatRoomController*>(navigation->visibleViewController()))
        navigation->popViewControllerAnimated(true);
    UIAlertView::alertWithTitle("Room Full!", "Sorry, you've lost your spot due to inactivity.", nullptr, "OK", {})->show();
}

void OFChatRoomController::setTopBarsVisible(bool visible) {
    UINavigationController* navigation = navigationController();
    // Hidden and visible are opposites, so values that differ mean the bar is already as asked.
    // Hidden false with visible true returns; hidden true with visible true goes on to show it.
    if (!navigation || navigation->isNavigationBarHidden() != visible) return;
    navigation->setNavigationBarHidden(!visible, true);
    CGRect bar = navigation->navigationBar()->frame();
    // Fits the bar to the view's present width.
    bar.size.width = view()->frame().size.width;
    navigation->navigationBar()->setFrame(bar);
}

void OFChatRoomController::_KeyboardWillShow(NSNotification* notification) {
    // A second show notification without a hide between them would scroll the list twice.
    if (mKeyboardShown) return;
    UITableView* table = tableView();
    CGPoint offset = table->contentOffset();
    if (VuzoVedev::isLargeScreen()) {
        // Never past the last row, nor above the top of a room shorter than its list.
        const float room = static_cast<float>(table->contentSize().height - table->frame().size.height);
        // With offset 300, adjustment 85, content 1000 and table 640, room is 360, so 385 is cut
        // to 360. With content 400, room is -240 and the result is raised to 0.
        offset.y = std::max(0.0f, std::min(static_cast<float>(offset.y) + _keyboardAdjustment(), room));
        table->setContentOffset(offset, true);
    } else {
        const CGSize keyboard = OFGetKeyboardSize(notification ? notification->userInfo() : nullptr);
        // Saved for _KeyboardWillHide and viewWillDisappear, which may have no size of their own
        // to go by.
        mKeyboardHeight = static_cast<float>(keyboard.height);
        if (isChatRoomLandscape()) setTopBarsVisible(false);
        if (auto* framed = dynamic_cast<OFFramedNavigationController*>(navigationController()))
            framed->adjustForKeyboard(true, mKeyboardHeight);
        // The last rows move up with the keyboard; a list shorter than the
        // table stays where it is (never above its top).
        const float room = static_cast<float>(table->contentSize().height - table->frame().size.height);
        offset.y = std::max(0.0f, std::min(static_cast<float>(offset.y) + mKeyboardHeight, room));
        table->setContentOffset(offset, false);
    }
    mKeyboardShown = true;
}

void OFChatRoomController::_KeyboardWillHide(NSNotification* notification) {
    if (!mKeyboardShown) return;
    // Cleared before the large-screen return, so the next show is handled there too. Large screens
    // don't scroll back.
    mKeyboardShown = false;
    if (VuzoVedev::isLargeScreen()) return;
    UITableView* table = tableView();
    const CGSize keyboard = OFGetKeyboardSize(notification ? notification->userInfo() : nullptr);
    // Falls back on the height saved at show time when the notification gives none.
    const float height = keyboard.height > 0 ? static_cast<float>(keyboard.height) : mKeyboardHeight;
    float barHeight = 0;
    if (isChatRoomLandscape()) {
        setTopBarsVisible(true);
        // Read after the bar is shown again. It stays 0 in portrait, where the bar was never
        // hidden.
        if (navigationController()) barHeight = static_cast<float>(navigationController()->navigationBar()->frame().size.height);
    }
    CGPoint offset = table->contentOffset();
    // Takes back the keyboard's height, less what the returning bar covers: 516 - 216 + 44 gives
    // 344 in landscape, and 300 in portrait. An offset of 100 would fall to -116 and is raised to
    // 0.
    offset.y = std::max(0.0f, static_cast<float>(offset.y) - height + barHeight);
    table->setContentOffset(offset, true);
    if (auto* framed = dynamic_cast<OFFramedNavigationController*>(navigationController()))
        framed->adjustForKeyboard(false, height);
}
