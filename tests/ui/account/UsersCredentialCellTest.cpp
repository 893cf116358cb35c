// The credential row from its layout in the bundle: the badge of a network
// with one, the line of text of the e-mail login, and nothing for a type the
// client does not know; the same table names the screen that links each.
#include <gtest/gtest.h>

#include "OFControllerLoaderObjC.h"
#include "OFUsersCredential.h"
#include "OFUsersCredentialCell.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "../support/DashboardOverGame.h"

namespace {

TEST(UsersCredentialCell, ShowsTheBadgeOrTheTextOfItsType) {
    DashboardOverGame game("iphone", {});
    auto* cell = dynamic_cast<OFUsersCredentialCell*>(OFControllerLoaderObjC::loader()->loadCell("UsersCredential"));
    ASSERT_NE(cell, nullptr);
    auto* badge = dynamic_cast<UIImageView*>(cell->viewWithTag(1));
    auto* text = dynamic_cast<UILabel*>(cell->viewWithTag(2));
    ASSERT_NE(badge, nullptr);
    ASSERT_NE(text, nullptr);
    struct Case {
        const char* type;
        const char* image;
        const char* screen;
        const char* text;  // "" : hidden
    };
    const Case cases[] = {
        {"twitter", "VuzoVedevAccountSetupTwitterConnectButton.png", "TwitterAccountLogin", ""},
        {"http_basic", "", "HttpCredentialsCreate", "Create New Password"},
        {"fbconnect", "VuzoVedevAccountSetupFBConnectButton.png", "FacebookAccountLogin", ""},
        {"myspace", "", "", ""},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(OFUsersCredentialCell::getCredentialImage(c.type), c.image);
        EXPECT_EQ(OFUsersCredentialCell::getCredentialControllerName(c.type), c.screen);
        OFUsersCredential* credential = NSCreate<OFUsersCredential>();
        credential->setCredentialType(c.type);
        cell->changeResource(credential);
        // The badge's art is in the bundle: a row with a type's image shows it.
        EXPECT_EQ(badge->image() != nullptr, *c.image != '\0');
        EXPECT_EQ(text->isHidden(), *c.text == '\0');
        EXPECT_EQ(text->text(), c.text);
    }
}

}  // namespace
