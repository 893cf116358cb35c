/*
 * Keeps a button's picture in step with a Facebook session and turns a tap into a logout or a
 * login dialog. Changes of style, session or highlight, and the session's own login and logout
 * calls, all end in updateImage, which picks the picture by name. Only setSession joins or leaves
 * a session's delegate list, so session_ must not be assigned elsewhere.
 */
#include "OFFBLoginButton.h"

#include <algorithm>

#include "OFFBConnectImages.h"
#include "OFFBLoginDialog.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIImage.h"

NS_IMPLEMENT_CLASS(OFFBLoginButton, UIControl,
    cls.method("touchUpInside", &OFFBLoginButton::touchUpInside);
)

bool OFFBLoginButton::initWithFrame(CGRect frame) {
    if (!UIControl::initWithFrame(frame)) return false;
    initButton();
    // Has to follow initButton, since the size is taken from the picture set there.
    if (CGRectIsEmpty(frame)) sizeToFit();
    return true;
}

void OFFBLoginButton::awakeFromNib() {
    UIControl::awakeFromNib();
    initButton();
}

void OFFBLoginButton::initButton() {
    style_ = 0;
    // initWithFrame and awakeFromNib both come here; the check keeps a second run from adding
    // another image view.
    if (!imageView_) {
        imageView_ = Ref<UIImageView>::adopt(NSMake<UIImageView>([&](UIImageView* v) { return v->initWithFrame(bounds()); }));
        imageView_->setContentMode(UIViewContentModeCenter);
        imageView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
        // The image view fills the button, so touches must pass through it to reach the control.
        imageView_->setUserInteractionEnabled(false);
        addSubview(imageView_);
    }
    setBackgroundColor(UIColor::clearColor());
    addTarget(this, sel("touchUpInside"), UIControlEventTouchUpInside);
    setSession(OFFBSession::session());
    // Still needed after setSession, which returns early when the session is unchanged, for
    // instance null on both sides.
    updateImage();
}

// Leaves the delegate list, so a session that lives on does not call a destroyed button.
OFFBLoginButton::~OFFBLoginButton() { setSession(nullptr); }

void OFFBLoginButton::setStyle(int style) {
    style_ = style;
    updateImage();
}

void OFFBLoginButton::setSession(OFFBSession* session) {
    if (session == session_.get()) return;
    if (session_) {
        auto& list = session_->delegates();
        // The cast selects the delegate base, whose address can differ from that of the button
        // itself.
        list.erase(std::remove(list.begin(), list.end(), static_cast<OFFBSessionDelegate*>(this)), list.end());
    }
    session_ = session;
    if (session_) session_->delegates().push_back(this);
    if (imageView_) updateImage();
}

std::string OFFBLoginButton::imageNameFor(bool highlighted) const {
    // A connected session comes before style: the logout picture is the same for every style.
    if (session_ && session_->isConnected()) return highlighted ? "images/logout_down.png" : "images/logout.png";
    if (style_ == 0) return highlighted ? "images/login_down.png" : "images/login.png";
    if (style_ == 1) return highlighted ? "images/login2_down.png" : "images/login2.png";
    // Any other style has no picture while not connected, which makes sizeThatFits return zero.
    return "";
}

std::string OFFBLoginButton::imageName() const { return imageNameFor(isHighlighted()); }

void OFFBLoginButton::updateImage() {
    const std::string name = imageName();
    imageView_->setImage(name.empty() ? nullptr : OFFBConnectImages::imageFromFBBundleNamed(name));
}

void OFFBLoginButton::setHighlighted(bool highlighted) {
    UIControl::setHighlighted(highlighted);
    if (imageView_) updateImage();
}

CGSize OFFBLoginButton::sizeThatFits(CGSize) const {
    UIImage* image = imageView_ ? imageView_->image() : nullptr;
    return image ? image->size() : CGSizeZero;
}

std::string OFFBLoginButton::accessibilityLabel() const {
    return session_ && session_->isConnected() ? "Disconnect from Facebook" : "Connect to Facebook";
}

void OFFBLoginButton::touchUpInside() {
    if (!session_) return;
    if (session_->isConnected()) {
        session_->logout();
        return;
    }
    // Each login tap makes a new dialog, and the button drops its reference to the previous one.
    loginDialog_ = Ref<OFFBLoginDialog>::adopt(
        NSMake<OFFBLoginDialog>([&](OFFBLoginDialog* d) { return d->initWithSession(session_); }));
    if (loginDialog_) loginDialog_->show();
}

void OFFBLoginButton::sessionDidLogin(OFFBSession*, uint64_t) { updateImage(); }

void OFFBLoginButton::sessionDidLogout(OFFBSession*) { updateImage(); }
