/*
 * Shows a web page in a web view that fills the screen, with a Done button to leave. An address is
 * checked before it is requested, and refused addresses, failed loads and HTTP error statuses all
 * end in the same failure handler, which writes an error page into the web view. The screen is the
 * web view's delegate, so it must be attached before a load starts and detached when the screen
 * goes.
 */
#include "OFCommonWebViewController.h"

#include "Foundation/NSDictionary.h"
#include "Foundation/NSError.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSString.h"
#include "Foundation/NSURL.h"
#include "Network/NSURLRequest.h"
#include "OFLogging.h"
#include "OFURLDispatcher.h"
#include "OFWebViewController.h"
#include "UIKit/UIBarButtonItem.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UINavigationItem.h"
#include "VuzoVedev.h"

NS_IMPLEMENT_CLASS(OFCommonWebViewController, UIViewController,
    cls.field("webView", &OFCommonWebViewController::mWebView);
    cls.method("loadUrl:", &OFCommonWebViewController::loadUrl);
    cls.method("setIsDashbaordModal:", &OFCommonWebViewController::setIsDashbaordModal);
    cls.method("onDone", &OFCommonWebViewController::onDone);
)

OFCommonWebViewController::~OFCommonWebViewController() {
    // The web view may be held elsewhere and outlive this screen, so loading is stopped and the
    // delegate cleared. A delegate that someone else has set is left alone.
    if (!mWebView) return;
    mWebView->stopLoading();
    if (mWebView->delegate() == this) mWebView->setDelegate(nullptr);
}

void OFCommonWebViewController::loadView() {
    // A web view that is already set is kept with its own settings; only one made here gets the
    // resizing mask and page scaling.
    if (!mWebView) {
        mWebView = Ref<UIWebView>::adopt(NSMake<UIWebView>([](UIWebView* w) { return w->initWithFrame(CGRectZero); }));
        mWebView->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
        mWebView->setScalesPageToFit(true);
    }
    mWebView->setDelegate(this);
    setView(mWebView);
}

void OFCommonWebViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    UIBarButtonItem* done = NSMakeAutoreleased<UIBarButtonItem>([this](UIBarButtonItem* b) {
        return b->initWithTitle("Done", UIBarButtonItemStylePlain, this, sel("onDone"));
    });
    navigationItem()->setRightBarButtonItem(done);
}

// Anything but a string, or text that makes no URL, is ignored and the current page stays.
void OFCommonWebViewController::loadUrl(NSObject* address) {
    auto* text = dynamic_cast<NSString*>(address);
    if (!text) return;
    NSURL* url = NSURL::URLWithString(text->string());
    if (!url) return;
    // Addresses come from server data: a file or a local program is never opened.
    if (!OFURLDispatcher::isOpenableWebAddress(url->absoluteString())) {
        OFLog(kOFLogRankDiagnostic, "Refused to open a page that is not a web address: %@", text->string());
        // Asking for the view runs loadView, which creates the web view when loadUrl is called
        // before the screen is shown.
        if (!mWebView) view();
        // A page already shown stays; an empty screen says why it stays empty.
        if (mWebView->request() || mWebView->isLoading()) return;
        webViewDidFailLoadWithError(mWebView, NSError::errorWithDomain(
            "OFCommonWebView", 0, NSDictionary::dictionaryWithObject(NSString::stringWithString(
                "This page is not available in this game."), NSLocalizedDescriptionKey)));
        return;
    }
    if (!mWebView) view();
    // The layout file may have made the web view: this screen hears of its loads either way.
    mWebView->setDelegate(this);
    mWebView->loadRequest(NSURLRequest::requestWithURL(url->absoluteString()));
    // Kept for the log line in webViewDidFinishLoad. A refused address returns earlier and does
    // not replace it.
    navigationUrl_ = text->string();
}

void OFCommonWebViewController::webViewDidFinishLoad(UIWebView* view) {
    // A server's error answer, such as a 404, still counts as a finished load for the web view, so
    // the status is checked here and handed on as a failure.
    NSError* error = view ? OFWebViewController::errorForHTTPStatus(view->httpStatusCode()) : nullptr;
    if (!error) return;
    NSLog("The page %@ came with status %d", navigationUrl_, view->httpStatusCode());
    webViewDidFailLoadWithError(view, error);
}

void OFCommonWebViewController::webViewDidFailLoadWithError(UIWebView* view, NSError* error) {
    // This screen leaves by its Done button: it has no Back.
    const std::string page = OFWebViewController::errorPageForError(error, "Done");
    // An empty error page means nothing is written and the present content stays.
    if (view && !page.empty()) view->loadHTMLString(page, "");
}

void OFCommonWebViewController::onDone() {
    // The dashboard's modal is closed through VuzoVedev; otherwise the screen dismisses itself, or
    // the navigation controller around it.
    if (isDashbaordModal_) {
        VuzoVedev::dismissRootControllerOrItsModal();
        return;
    }
    // Presented inside its navigation controller: that is what goes.
    UIViewController* presented = navigationController() ? static_cast<UIViewController*>(navigationController()) : this;
    presented->dismissModalViewControllerAnimated(true);
}
