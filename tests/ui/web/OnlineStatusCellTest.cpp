// The online status row from its layout in the bundle: the state word in
// capitals only for an online player, the name shown as it stands.
#include <gtest/gtest.h>

#include "OFControllerLoaderObjC.h"
#include "OFOnlineStatus.h"
#include "OFOnlineStatusCell.h"
#include "OFUser.h"
#include "../support/DashboardOverGame.h"

namespace {

TEST(OnlineStatusCell, SaysWhetherThePlayerIsOnline) {
    DashboardOverGame game("iphone", {});
    auto* cell = dynamic_cast<OFOnlineStatusCell*>(OFControllerLoaderObjC::loader()->loadCell("OnlineStatus"));
    ASSERT_NE(cell, nullptr);
    ASSERT_NE(cell->statusLabel(), nullptr);
    struct Case {
        const char* name;
        bool online;
        const char* shows;
    };
    for (const Case c : {Case{"Mira", true, "Mira is ONLINE"}, Case{"Tom", false, "Tom is offline"},
                         Case{"50%@ off", true, "50%@ off is ONLINE"}}) {
        OFUser* user = NSMakeAutoreleased<OFUser>([](OFUser* u) { return u->initWithId("5"); });
        user->setName(c.name);
        OFOnlineStatus* status = OFOnlineStatus::statusWithUser(user, c.online);
        cell->changeResource(status);
        EXPECT_EQ(cell->statusLabel()->text(), c.shows);
        EXPECT_EQ(cell->status(), status);
    }
}

}  // namespace
