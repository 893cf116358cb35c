#pragma once
// Asks the player for one extended permission on the permission page. For
// "offline_access" the grant leads back through the login page, whose token
// gives the new session that carries the permission; any other permission
// closes with success.
#include <string>

#include "Foundation/NSTimer.h"
#include "Foundation/Ref.h"
#include "OFFBLoginDialog.h"

class OFFBPermissionDialog : public OFFBLoginDialog {
    NS_CLASS(OFFBPermissionDialog, OFFBLoginDialog)

    bool initWithSession(OFFBSession* session) override;
    ~OFFBPermissionDialog() override;

    const std::string& permission() const { return permission_; }
    void setPermission(const std::string& permission) { permission_ = permission; }

    void load() override;
    void dialogDidSucceed(const std::string& url) override;
    void redirectToLogin();
    void redirectToLoginDelayed();

private:
    std::string permission_;
    NSTimer* redirectTimer_ = nullptr;
};
