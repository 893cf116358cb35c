#pragma once
// The server's page of one received invitation ("ViewInvite"). The page
// ignores the invitation itself and then follows "vuzovedev:ignoreInvite":
// the screen tells the invitations list below it and goes back to it.
#include <string>

#include "OFWebViewController.h"

class OFViewInviteController : public OFWebViewController {
    NS_CLASS(OFViewInviteController, OFWebViewController)

    // Autoreleased; nullptr when the screen cannot be made.
    static OFViewInviteController* viewInviteControllerWithInviteId(const std::string& inviteId);

    const std::string& resourceId() const { return mResourceId; }
    void setResourceId(const std::string& id) { mResourceId = id; }

    std::string getTitle() override { return "Invitation"; }
    std::string getAction() override;
    NSDictionary* getDispatchDictionary() override;

    bool _webActionIgnoreInvite(NSArray* arguments);

private:
    std::string mResourceId;
};
