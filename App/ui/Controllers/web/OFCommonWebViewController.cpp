#include "OFCommonWebViewController.h"

#include "Foundation/NSString.h"
#include "Foundation/NSURL.h"
#include "Network/NSURLRequest.h"
#include "OFLogging.h"
#include "OFURLDispatcher.h"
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
    if (mWebView) mWebView->stopLoading();
}

void OFCommonWebViewController::loadView() {
    if (!mWebView) {
        mWebView = Ref<UIWebView>::adopt(NSMake<UIWebView>([](UIWebView* w) { return w->initWithFrame(CGRectZero); }));
        mWebView->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
        mWebView->setScalesPageToFit(true);
    }
    setView(mWebView);
}

void OFCommonWebViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    UIBarButtonItem* done = NSMakeAutoreleased<UIBarButtonItem>([this](UIBarButtonItem* b) {
        return b->initWithTitle("Done", UIBarButtonItemStylePlain, this, sel("onDone"));
    });
    navigationItem()->setRightBarButtonItem(done);
}

void OFCommonWebViewController::loadUrl(NSObject* address) {
    auto* text = dynamic_cast<NSString*>(address);
    if (!text) return;
    NSURL* url = NSURL::URLWithString(text->string());
    if (!url) return;
    // Addresses come from server data: a file or a local program is never opened.
    if (!OFURLDispatcher::isOpenableWebAddress(url->absoluteString())) {
        OFLog(kOFLogRankDiagnostic, "Refused to open a page that is not a web address: %@", text->string());
        return;
    }
    if (!mWebView) view();
    mWebView->loadRequest(NSURLRequest::requestWithURL(url->absoluteString()));
    navigationUrl_ = text->string();
}

void OFCommonWebViewController::onDone() {
    if (isDashbaordModal_) {
        VuzoVedev::dismissRootControllerOrItsModal();
        return;
    }
    // Presented inside its navigation controller: that is what goes.
    UIViewController* presented = navigationController() ? static_cast<UIViewController*>(navigationController()) : this;
    presented->dismissModalViewControllerAnimated(true);
}
