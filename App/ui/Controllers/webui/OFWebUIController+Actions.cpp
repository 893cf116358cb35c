// The web UI's actions, its page stack on the bar and the slides between pages.
#include <cmath>

#include "CoreGraphics/CGBitmapContext.h"
#include "Foundation/NSArray.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSNumber.h"
#include "Foundation/NSString.h"
#include "Foundation/NSStringFormat.h"
#include "Foundation/NSTimer.h"
#include "Foundation/NSUserDefaults.h"
#include "OFJsonCoder.h"
#include "OFJsonValueText.h"
#include "OFJavaScriptLiteral.h"
#include "OFLogging.h"
#include "OFWebUIChoiceDelegate.h"
#include "OFWebUIConfirmationDelegate.h"
#include "OFWebUIController.h"
#include "OFWebUILoadingView.h"
#include "OFWebUINavigationItem.h"
#include "OFWebViewCacheLoader.h"
#include "OFWebViewManifestService.h"
#include "OFXPGenericRequestHandler.h"
#include "OFXPRequest.h"
#include "QuartzCore/CALayer.h"
#include "QuartzCore/CATransition.h"
#include "UIKit/UIActionSheet.h"
#include "UIKit/UIAlertView.h"
#include "UIKit/UIBarButtonItem.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UINavigationItem.h"
#include "UIKit/UIScreen.h"

namespace {

// Null and objects of another kind both become nullptr, so the readers below fall back to their
// defaults instead of failing on odd input from the page.
NSDictionary* asDictionary(NSObject* options) { return dynamic_cast<NSDictionary*>(options); }

// Numbers are turned into text, so a page may send a request id as 7 or "7". Missing keys and
// other types give "".
std::string stringOption(NSObject* options, const char* key) {
    NSDictionary* d = asDictionary(options);
    NSObject* value = d ? d->objectForKey(key) : nullptr;
    if (auto* s = dynamic_cast<NSString*>(value)) return s->string();
    if (auto* n = dynamic_cast<NSNumber*>(value)) return n->description();
    return "";
}

// Text counts as true only when it is exactly "true" or "1"; "yes" or "TRUE" is false, as is a
// missing key.
bool boolOption(NSObject* options, const char* key) {
    NSDictionary* d = asDictionary(options);
    NSObject* value = d ? d->objectForKey(key) : nullptr;
    if (auto* n = dynamic_cast<NSNumber*>(value)) return n->boolValue();
    if (auto* s = dynamic_cast<NSString*>(value)) return s->string() == "true" || s->string() == "1";
    return false;
}

void addTransition(UIView* view, const std::string& type, const std::string& subtype, double duration) {
    CATransition* transition = CATransition::animation();
    transition->setType(type);
    if (!subtype.empty()) transition->setSubtype(subtype);
    transition->setDuration(duration);
    transition->setTimingFunction(CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionEaseInEaseOut));
    // The layer holds one animation per key, so a new transition replaces one still running. It
    // animates whatever changes are made to the view in the same pass, which is why callers add it
    // first and switch visibility afterwards.
    view->layer()->addAnimation(transition, kCATransition);
}

}  // namespace

// --- page stack -----------------------------------------------------------------------

std::string OFWebUIController::jsonifyPath(const std::string& path) {
    // The query is cut off before the suffix is tested: "games/list?page=2" and
    // "games/list.json?page=2" both give "games/list.json". Without a "?" the whole path is kept.
    std::string bare = path.substr(0, path.find('?'));
    return bare.ends_with(".json") ? bare : bare + ".json";
}

void OFWebUIController::actionStartLoading(NSObject* options) {
    if (!navBar_) return;
    auto* item = NSMakeAutoreleased<OFWebUINavigationItem>([](OFWebUINavigationItem* i) { return i->initWithTitle(""); });
    setPageTitle(stringOption(options, "title"), item);
    // The picture is taken before the push, while the old title is still on the bar. The first
    // page has nothing to leave, so no picture is taken for it.
    if (!navBar_->items().empty()) leavingLook_ = _currentLook();
    navBar_->pushNavigationItem(item, true);
    offerWayOut();
    // A single item means that the first page is loading; it appears without a slide.
    if (navBar_->items().size() >= 2) animatePush();
    const std::string path = jsonifyPath(stringOption(options, "path"));
    // The loading view is raised only when trackPath answers true for the page's file; this
    // controller is passed along as the party to be told about it.
    if (OFWebViewManifestService::trackPath(path, this) && loadingView_) loadingView_->show();
}

bool OFWebUIController::pageFullyShown() const {
    // Flooring makes any alpha below 1 count as not shown, for example 0.5 becomes 0. The cover
    // views may be absent and then count as hidden, but without a web view the answer is false.
    return webView_ && !webView_->isHidden() && std::floor(webView_->alpha()) != 0 &&
           (!loadingView_ || loadingView_->isHidden()) && (!transitionImage_ || transitionImage_->isHidden()) &&
           (!destinationImage_ || destinationImage_->isHidden());
}

void OFWebUIController::actionContentLoaded(NSObject* options) {
    if (!navBar_) return;
    // The fade runs only when something still covers the page, so a page that reports its content
    // twice does not flicker.
    if (!pageFullyShown()) {
        addTransition(view(), kCATransitionFade, "", kFadeDuration);
        hideLoadingScreen();
    }
    // The page's own stack decides how many items the bar has. With 3 items and 2 pages the oldest
    // item is dropped; with 1 item and 3 pages two blank ones are put in front. The front is the
    // bottom of the stack, so the item of the current page stays on top.
    const long pages = std::strtol(executeJavascript("OF.pages.length").c_str(), nullptr, 10);
    std::vector<UINavigationItem*> items = navBar_->items();
    // The item list holds plain pointers, and setItems may release those that were dropped. These
    // references keep them valid until the method ends.
    std::vector<Ref<UINavigationItem>> keep(items.begin(), items.end());
    while (pages >= 0 && static_cast<long>(items.size()) > pages && !items.empty()) items.erase(items.begin());
    while (static_cast<long>(items.size()) < pages) {
        auto* filler = NSMakeAutoreleased<OFWebUINavigationItem>([](OFWebUINavigationItem* i) { return i->initWithTitle(""); });
        items.insert(items.begin(), filler);
    }
    navBar_->setItems(items, false);
    if (UINavigationItem* top = navBar_->topItem()) setPageTitle(stringOption(options, "title"), top);
    offerWayOut();
}

void OFWebUIController::actionBack(NSObject* options) {
    if (!navBar_) return;
    // Taken before the bar changes, so the picture that slides out still shows the title of the
    // page being left.
    leavingLook_ = _currentLook();
    // Tells navigationBarShouldPopItem that the coming pop was asked for by the page and must go
    // ahead without calling the page again.
    backTriggeredFromCode_ = true;
    if (boolOption(options, "root")) {
        std::vector<UINavigationItem*> items = navBar_->items();
        if (!items.empty()) navBar_->setItems({items.front()}, true);
        // Replacing the items does not ask the delegate, so nothing would use up the flag. Left
        // set, it would let the user's next back tap pop the bar without telling the page.
        backTriggeredFromCode_ = false;
    } else {
        navBar_->popNavigationItemAnimated(true);
    }
    animatePop();
}

bool OFWebUIController::navigationBarShouldPopItem(UINavigationBar*, UINavigationItem*) {
    // Before the page's script is ready it could not follow a pop, so the bar must not move ahead
    // of it.
    if (executeJavascript("OF.init.isLoaded") != "true") return false;
    // A page change still showing: the page is not told anything.
    if (!webView_ || std::floor(webView_->alpha()) == 0) return false;
    // The flag serves for one pop and is cleared as it is read.
    if (backTriggeredFromCode_) {
        backTriggeredFromCode_ = false;
        return true;
    }
    // A tap by the user only asks the page to go back, and the bar refuses the pop for now. The
    // item leaves when the page runs the back action, which comes in through actionBack, so bar
    // and page stay in step.
    executeJavascript("OF.goBack()");
    return false;
}

// --- transitions ------------------------------------------------------------------------

void OFWebUIController::animatePush() { _animateTransition(true); }
void OFWebUIController::animatePop() { _animateTransition(false); }

void OFWebUIController::_animateTransition(bool push) {
    if (!webView_ || !navBar_) {
        // A picture kept for a slide that does not happen must not turn up in a later one.
        leavingLook_ = nullptr;
        return;
    }
    // Rendered before any view is hidden or made transparent below; afterwards the web view would
    // come out blank.
    UIImage* snapshot = _generateTransitionImage();
    transitionImage_->setImage(snapshot);
    if (push) {
        // The snapshot is stored with the item of the page being left. Going from A to B keeps A's
        // picture on A's item; on the way back A is the top item again and its picture stands in
        // until the web view shows A.
        if (auto* below = dynamic_cast<OFWebUINavigationItem*>(navBar_->backItem())) below->setImage(snapshot);
    } else {
        auto* top = dynamic_cast<OFWebUINavigationItem*>(navBar_->topItem());
        destinationImage_->setImage(top ? top->image() : nullptr);
        destinationImage_->setAlpha(1.0f);
        destinationImage_->setHidden(false);
    }
    const char* from = push ? kCATransitionFromRight : kCATransitionFromLeft;
    // Has to run before the web view is hidden, as it renders the current view itself when no
    // earlier picture was kept.
    _slideOutCurrentLook(from);
    addTransition(view(), kCATransitionPush, from, kSlideDuration);
    if (push) {
        transitionImage_->setHidden(false);
        webView_->setHidden(false);
        // The new page stays transparent until actionContentLoaded uncovers it. An alpha of 0 is
        // also how navigationBarShouldPopItem recognises a page change in progress.
        webView_->setAlpha(0);
        transitionImage_->setAlpha(0);
    } else {
        // On the way back the web view is hidden outright, since the stored picture takes its
        // place during the slide.
        webView_->setHidden(true);
        destinationImage_->setHidden(false);
        webView_->setAlpha(0);
        destinationImage_->setAlpha(1.0f);
    }
}

void OFWebUIController::_slideOutCurrentLook(const std::string& subtype) {
    // A slide that is still running is cut short: its timer is stopped and its picture removed, so
    // two quick page changes do not stack pictures on top of each other.
    if (outgoingEnd_) outgoingEnd_->invalidate();
    outgoingEnd_ = nullptr;
    if (outgoing_) outgoing_->removeFromSuperview();
    outgoing_ = nullptr;
    // The picture taken before the bar changed is preferred and used once; without one the view is
    // rendered as it stands now.
    Ref<UIImage> look = leavingLook_ ? leavingLook_ : Ref<UIImage>(_currentLook());
    leavingLook_ = nullptr;
    UIView* own = view();
    UIView* parent = own->superview();
    if (!parent || !look) return;
    Ref<UIView> holder(NSMakeAutoreleased<UIView>([&](UIView* v) { return v->initWithFrame(own->frame()); }));
    // The holder covers exactly this view's frame and clips, so the picture vanishes at the view's
    // edge instead of sliding over its neighbours. With interaction off, touches pass through to
    // the page below.
    holder->setClipsToBounds(true);
    holder->setUserInteractionEnabled(false);
    auto* picture = NSMakeAutoreleased<UIImageView>([&](UIImageView* v) { return v->initWithImage(look); });
    picture->setFrame(holder->bounds());
    holder->addSubview(picture);
    parent->insertSubviewAboveSubview(holder.get(), own);
    // Shown when the transition starts and hidden at once: it is pushed out.
    addTransition(picture, kCATransitionPush, subtype, kSlideDuration);
    picture->setHidden(true);
    // Both are remembered so that the next slide can end this one early. The timer's block has its
    // own reference to the holder and removes it once the slide is over.
    outgoing_ = holder;
    outgoingEnd_ = NSTimer::scheduledTimerWithTimeInterval(kSlideDuration, false,
                                                           [holder](NSTimer*) { holder->removeFromSuperview(); });
}

UIImage* OFWebUIController::_currentLook() {
    UIView* own = view();
    // A view outside any hierarchy gives no picture, and the caller then leaves out the slide.
    if (!own->superview()) return nullptr;
    // The screen's scale keeps the picture sharp: at scale 2 a view of 320 by 480 points is drawn
    // into 640 by 960 pixels.
    UIGraphicsBeginImageContextWithOptions(own->bounds().size, false, UIScreen::mainScreen()->scale());
    own->layer()->renderInContext(UIGraphicsGetCurrentContext());
    UIImage* look = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return look;
}

UIImage* OFWebUIController::_generateTransitionImage() {
    // Unlike _currentLook this draws the web view alone, so the picture can lie in its place as
    // the transition or destination image.
    const CGRect bounds = webView_->bounds();
    UIGraphicsBeginImageContextWithOptions(bounds.size, false, UIScreen::mainScreen()->scale());
    CGContextRef context = UIGraphicsGetCurrentContext();
    webView_->layer()->renderInContext(context);
    // The page being left is washed lighter while it slides.
    CGContextSetGrayFillColor(context, 0.5f, 0.5f);
    // Half-transparent mid grey over the picture lowers its contrast: white goes from 1.0 to 0.75
    // and black from 0 to 0.25.
    CGContextFillRect(context, bounds);
    UIImage* image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image;
}

// --- titles and the loading cover ---------------------------------------------------------

void OFWebUIController::setPageTitle(const std::string& title, UINavigationItem* item) {
    if (!item) return;
    if (title.ends_with(".png")) {
        // An item that already has its picture keeps it, so a second report of the same page does
        // not read the file again.
        if (item->titleView()) return;
        // Cleared first, so that a picture which cannot be read leaves an empty title and not a
        // file name on the bar.
        item->setTitle("");
        std::string name = title;
        // The first "xdpi" in the name is a placeholder for the device's density name, so pages
        // can name one picture for all screens.
        if (const std::size_t at = name.find("xdpi"); at != std::string::npos)
            name.replace(at, 4, OFWebViewCacheLoader::dpiName());
        // A name from the page stays inside the cache.
        if (name.find("..") != std::string::npos) return;
        UIImage* read = UIImage::imageWithContentsOfFile(OFWebViewManifestService::rootPath() + "/" + name);
        if (read) {
            // Wrapped again with the screen's scale, so the file's pixels map to screen pixels: at
            // scale 2 a picture 88 pixels high takes up 44 points.
            UIImage* image = UIImage::imageWithCGImage(read->CGImage(), UIScreen::mainScreen()->scale());
            item->setTitleView(NSMakeAutoreleased<UIImageView>([&](UIImageView* v) { return v->initWithImage(image); }));
        }
    } else {
        item->setTitle(title);
    }
    // The block owns both the item and the controller, so either may leave the screen before the
    // timer fires.
    Ref<UINavigationItem> kept(item);
    Ref<OFWebUIController> self(this);
    NSTimer::scheduledTimerWithTimeInterval(kOrderDepthsDelay, false,
                                            [kept, self](NSTimer*) { self->_orderViewDepthsForNavItem(kept.get()); });
}

void OFWebUIController::_orderViewDepthsForNavItem(UINavigationItem* item) {
    if (navBarBackground_ && navBar_) navBar_->sendSubviewToBack(navBarBackground_);
    UIView* title = item ? item->titleView() : nullptr;
    // The title view has a superview only after the bar has placed it, which is why this runs
    // after a delay and tests for one.
    if (title && title->superview()) title->superview()->bringSubviewToFront(title);
}

void OFWebUIController::hideLoadingScreen() {
    // Both properties are reset because the slides leave different states behind: a push makes the
    // web view transparent, a pop also hides it.
    if (webView_) {
        webView_->setAlpha(1.0f);
        webView_->setHidden(false);
    }
    if (loadingView_) {
        loadingView_->setAlpha(0);
        loadingView_->setHidden(true);
    }
    if (destinationImage_) destinationImage_->setHidden(true);
    if (transitionImage_) transitionImage_->setHidden(true);
}

void OFWebUIController::showLoadingScreen() {
    if (loadingView_) {
        loadingView_->setAlpha(1.0f);
        loadingView_->setHidden(false);
    }
    // The reverse of hideLoadingScreen. Afterwards pageFullyShown is false, so the next
    // actionContentLoaded fades the page in.
    if (webView_) {
        webView_->setAlpha(0);
        webView_->setHidden(true);
    }
    if (destinationImage_) destinationImage_->setHidden(true);
    if (transitionImage_) transitionImage_->setHidden(true);
}

// --- bar button -----------------------------------------------------------------------------

void OFWebUIController::actionAddBarButton(NSObject* options) {
    if (!navBar_ || !navBar_->topItem()) return;
    const std::string title = stringOption(options, "title");
    UIBarButtonItem* button = nullptr;
    if (!title.empty()) {
        button = UIBarButtonItem::titled(title, UIBarButtonItemStyleBordered, this, sel("didTapBarButton:"));
    } else {
        // The picture is tried only without a title. A name with ".." could lead out of the cache
        // folder and is dropped; if no picture results, the bar's present button stays.
        const std::string image = stringOption(options, "image");
        UIImage* picture = image.empty() || image.find("..") != std::string::npos
                               ? nullptr
                               : UIImage::imageWithContentsOfFile(OFWebViewManifestService::rootPath() + "/" + image);
        if (!picture) return;
        button = NSMakeAutoreleased<UIBarButtonItem>([&](UIBarButtonItem* b) {
            return b->initWithImage(picture, UIBarButtonItemStyleBordered, this, sel("didTapBarButton:"));
        });
    }
    navBar_->topItem()->setRightBarButtonItem(button);
}

void OFWebUIController::didTapBarButton(NSObject* sender) {
    // The tapped button rests for a moment, so a double tap is one tap.
    if (auto* button = dynamic_cast<UIBarButtonItem*>(sender)) {
        button->setEnabled(false);
        // The page may replace the button while it rests, so the timer holds its own reference to
        // enable it again.
        Ref<UIBarButtonItem> kept(button);
        NSTimer::scheduledTimerWithTimeInterval(kBarButtonGuard, false, [kept](NSTimer*) { kept->setEnabled(true); });
    }
    // The script tests for the handler first, so a tap on a page without one does nothing.
    executeJavascript("if (OF.page.barButtonTouch) OF.page.barButtonTouch()");
}

// --- dialogs ---------------------------------------------------------------------------------

void OFWebUIController::actionAlert(NSObject* options) {
    // There is no delegate, so the page is not told when the alert closes.
    UIAlertView::alertWithTitle(stringOption(options, "title"), stringOption(options, "message"), nullptr, "OK", {})
        ->show();
}

void OFWebUIController::actionConfirm(NSObject* options) {
    // No reference is kept here, as the delegate owns itself until the answer. The negative text
    // becomes the cancel button, and the delegate answers true for a tap on any other.
    OFWebUIConfirmationDelegate* delegate = OFWebUIConfirmationDelegate::delegateWithNav(this, stringOption(options, "callback"));
    UIAlertView::alertWithTitle(stringOption(options, "title"), stringOption(options, "message"), delegate,
                                stringOption(options, "negative"), {stringOption(options, "positive")})
        ->show();
}

void OFWebUIController::actionChoose(NSObject* options) {
    NSDictionary* d = asDictionary(options);
    auto* list = d ? dynamic_cast<NSArray*>(d->objectForKey("options")) : nullptr;
    std::vector<std::string> titles, callbacks;
    // -1 stands for no such button. If several options carry the same mark, the last one wins.
    int cancel = -1, destructive = -1;
    if (list)
        for (NSObject* element : *list) {
            // Titles and callbacks grow together, so a button's index also finds its callback. For
            // Save, Delete marked destructive and Close marked cancel, destructive becomes 1 and
            // cancel 2. An element that is no dictionary still takes a place with empty texts,
            // which keeps the later indices aligned.
            const int index = static_cast<int>(titles.size());
            titles.push_back(stringOption(element, "title"));
            callbacks.push_back(stringOption(element, "callback"));
            if (boolOption(element, "cancel")) cancel = index;
            if (boolOption(element, "destructive")) destructive = index;
        }
    // The sheet's own cancel and destructive titles stay empty: those buttons are already in the
    // list and are only marked by index below.
    UIActionSheet* sheet = UIActionSheet::sheetWithTitle(stringOption(options, "title"), nullptr, "", "", titles);
    sheet->setCancelButtonIndex(cancel);
    sheet->setDestructiveButtonIndex(destructive);
    sheet->setDelegate(OFWebUIChoiceDelegate::delegateWithNav(this, callbacks));
    sheet->showInView(view());
}

void OFWebUIController::actionDismiss(NSObject*) { dismissModalViewControllerAnimated(true); }

void OFWebUIController::actionReload(NSObject*) {
    resetBoot();
    // With an empty bar the next actionStartLoading counts as the first page again, without a
    // picture of the old page and without a slide.
    if (navBar_) navBar_->setItems({}, false);
    if (webView_) {
        // Set ahead of the reload, so it already holds when the load begins.
        rootLoading_ = true;
        webView_->reload();
    }
}

// --- server requests and settings ------------------------------------------------------------

void OFWebUIController::actionApiRequest(NSObject* options) {
    const std::string method = stringOption(options, "method");
    NSDictionary* d = asDictionary(options);
    auto* params = d ? dynamic_cast<NSDictionary*>(d->objectForKey("params")) : nullptr;
    OFXPRequest* request = nullptr;
    // Methods are compared exactly, so "get" is not sent. DELETE goes out without the page's
    // params.
    if (method == "GET")
        request = OFXPRequest::getRequestWithPath(stringOption(options, "path"), params);
    else if (method == "POST")
        request = OFXPRequest::postRequestWithPath(stringOption(options, "path"), params);
    else if (method == "PUT")
        request = OFXPRequest::putRequestWithPath(stringOption(options, "path"), params);
    else if (method == "DELETE")
        request = OFXPRequest::deleteRequestWithPath(stringOption(options, "path"));
    if (!request) {
        OFLog(kOFLogRankDiagnostic, "apiRequest with the method \"%@\" is not sent", method);
        return;
    }
    request->setRequiresUserSession(false);
    // The handler gets the page's request_id along with the response, so replies to several open
    // requests can be told apart. It is attached before execute, so no reply can come too early
    // for it.
    request->onRespondText(OFXPGenericRequestHandler::handlerWithWebView(this, stringOption(options, "request_id")));
    request->execute();
}

// Settings hold JSON values only: they come back to the page as script, so
// text that is not one JSON value would run there at every later launch.
void OFWebUIController::actionWriteSetting(NSObject* options) {
    const std::string key = stringOption(options, "key");
    std::string json;
    // What gets stored is the compacted form, not the page's own text. A refused value leaves the
    // earlier setting as it was.
    if (!OFJsonValueText::compact(stringOption(options, "value"), &json)) {
        NSLog("Refused to store a web UI setting that is not a JSON value: OF_%@", key);
        return;
    }
    // The prefix keeps page settings apart from other defaults: "sound" is stored as "OF_sound".
    // actionReadSetting has to add the same one.
    NSUserDefaults::standardUserDefaults()->setObject(NSString::stringWithString(json), "OF_" + key);
}

void OFWebUIController::actionReadSetting(NSObject* options) {
    const std::string callback = stringOption(options, "callback");
    // Checked before anything is read: without a usable callback name there is nowhere to send the
    // value.
    if (!isCallbackName(callback)) return;
    NSObject* stored = NSUserDefaults::standardUserDefaults()->objectForKey("OF_" + stringOption(options, "key"));
    auto* text = dynamic_cast<NSString*>(stored);
    // Pages store JSON text and get it back as a value; what is not one
    // (stored before values were checked, or by other code) comes back null.
    std::string json;
    // The stored text is checked again because it is about to run as script. A missing key takes
    // the same path as a value that fails the check.
    if (!text || !OFJsonValueText::compact(text->string(), &json)) json = "null";
    // The value is placed as a bare literal: stored {"a":1} with the callback cb becomes
    // cb({"a":1}), and a missing setting becomes cb(null).
    executeJavascript(NSFormat("%@(%@)", callback, json));
}
