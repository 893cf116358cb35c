// "Choose Account" against the loopback server: the device's accounts as
// rows, and a tap that logs the device in as that player and shows whom it
// is logged in as, going back to the stack's first screen.
#include "../forms/FormFixture.h"
#include "Foundation/NSAutoreleasePool.h"
#include "OFControllerLoaderObjC.h"
#include "OFShowMessageAndReturnController.h"
#include "OFUseNewOrOldAccountController.h"
#include "SocialTestServerPeopleRoutes.h"
#include "UIKit/UILabel.h"
#include "UIKit/UITableView.h"

class UseNewOrOldAccount : public FormFixture {};

TEST_F(UseNewOrOldAccount, ListsTheDevicesAccountsAndATapLogsInAsThatPlayer) {
    NSAutoreleasePool pool;
    auto people = installPeopleRoutes(*server_);
    server_->addUser({"88", "Ann"});
    people->setDeviceUsers({{"77", "Me"}, {"88", "Ann"}});
    auto* screen = dynamic_cast<OFUseNewOrOldAccountController*>(
        OFControllerLoaderObjC::loader()->load("UseNewOrOldAccount"));
    ASSERT_NE(screen, nullptr);
    show(screen);
    ASSERT_TRUE(server_->waitForRequests("/users/for_device.xml", 1));
    auto rows = [&] {
        long n = 0;
        for (long s = 0; s < screen->tableView()->numberOfSections(); ++s) n += screen->tableView()->numberOfRowsInSection(s);
        return n;
    };
    // Both accounts, and the list's closing row.
    ASSERT_TRUE(waitUntil([&] { return rows() >= 2; })) << rows() << " rows in " << screen->tableView()->numberOfSections();
    EXPECT_EQ(screen->title(), "Choose Account");
    OFUser* ann = NSCreate<OFUser>();
    ann->setResourceId("88");
    screen->onCellWasClicked(ann, nullptr);
    auto top = [&] { return dynamic_cast<OFShowMessageAndReturnController*>(nav_->topViewController()); };
    ASSERT_TRUE(waitUntil([&] { return top() != nullptr; }));
    const auto boots = server_->requestsTo("/bootstrap.xml");
    ASSERT_EQ(boots.size(), 1u);
    EXPECT_EQ(boots[0].param("user_id"), "88");
    EXPECT_EQ(VuzoVedev::lastLoggedInUserId(), "88");
    EXPECT_EQ(top()->messageLabel()->text(), "You are now logged into VuzoVedev as:\n Ann");
    EXPECT_EQ(top()->controllerToPopTo(), screen);
}
