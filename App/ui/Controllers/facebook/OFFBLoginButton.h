#pragma once
// The Connect button: "images/login.png" (style 0) or "images/login2.png"
// (style 1) while the session is not connected, "images/logout.png" while it
// is, each with its pressed picture while held. A tap logs a connected
// session out and otherwise shows a login dialog for the session. It follows
// the session's login and logout as one of its delegates.
#include <string>

#include "Foundation/Ref.h"
#include "OFFBSession.h"
#include "OFFBSessionDelegate.h"
#include "UIKit/UIControl.h"
#include "UIKit/UIImageView.h"

class OFFBLoginDialog;

class OFFBLoginButton : public UIControl, public OFFBSessionDelegate {
    NS_CLASS(OFFBLoginButton, UIControl)

    // Sizes itself to its picture when the frame is empty.
    bool initWithFrame(CGRect frame) override;
    void awakeFromNib() override;
    ~OFFBLoginButton() override;

    int style() const { return style_; }
    void setStyle(int style);
    OFFBSession* session() const { return session_; }
    void setSession(OFFBSession* session);

    // The name of the picture shown now ("" for none).
    std::string imageName() const;
    UIImageView* imageView() const { return imageView_; }
    // "Disconnect from Facebook" when connected, else "Connect to Facebook".
    std::string accessibilityLabel() const;
    // The login dialog the last tap showed (nullptr when none).
    OFFBLoginDialog* loginDialog() const { return loginDialog_; }

    void setHighlighted(bool highlighted) override;
    CGSize sizeThatFits(CGSize size) const override;
    void touchUpInside();

    void sessionDidLogin(OFFBSession* session, uint64_t uid) override;
    bool respondsToSessionDidLogout() const override { return true; }
    void sessionDidLogout(OFFBSession* session) override;

private:
    void initButton();
    void updateImage();
    std::string imageNameFor(bool highlighted) const;

    int style_ = 0;
    Ref<OFFBSession> session_;
    Ref<UIImageView> imageView_;
    Ref<OFFBLoginDialog> loginDialog_;
};
