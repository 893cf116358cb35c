// A settings row that opens another screen: the loader makes the screen by
// name, and the row's method, when the screen has it, is called on it. The
// names come from the server, so a method that wants arguments is not called.
#include <gtest/gtest.h>

#include "Foundation/NSAutoreleasePool.h"
#include "OFControllerLoaderObjC.h"
#include "OFUserSettingPushController.h"
#include "UIKit/UIViewController.h"

namespace {

class OFSettingRowProbeController : public UIViewController {
    NS_CLASS(OFSettingRowProbeController, UIViewController)
    void refreshNow() { ++refreshes; }
    void showUser(NSObject*) { ++shown; }
    int refreshes = 0, shown = 0;
};

}  // namespace

NS_IMPLEMENT_CLASS(OFSettingRowProbeController, UIViewController,
    cls.method("refreshNow", &OFSettingRowProbeController::refreshNow);
    cls.method("showUser:", &OFSettingRowProbeController::showUser);
)

TEST(SettingRow, OpensItsScreenAndCallsOnlyWhatTheScreenHas) {
    NSAutoreleasePool pool;
    const std::string previousPrefix = OFControllerLoaderObjC::classNamePrefix();
    OFControllerLoaderObjC::setClassNamePrefix("OF");
    struct Case {
        const char* selector;
        int refreshes, shown;
    };
    for (const Case& c : {Case{"", 0, 0}, Case{"refreshNow", 1, 0}, Case{"noSuchMethod", 0, 0},
                          Case{"showUser:", 0, 0}, Case{"release", 0, 0}, Case{"loadView", 0, 0}}) {
        SCOPED_TRACE(c.selector);
        Ref<OFUserSettingPushController> row = NSCreate<OFUserSettingPushController>();
        row->setControllerName("SettingRowProbe");
        row->setSelectorToCall(c.selector);
        auto* screen = dynamic_cast<OFSettingRowProbeController*>(row->getController());
        ASSERT_TRUE(screen);
        EXPECT_EQ(screen->refreshes, c.refreshes);
        EXPECT_EQ(screen->shown, c.shown);
        EXPECT_FALSE(screen->isViewLoaded());
    }
    Ref<OFUserSettingPushController> unknown = NSCreate<OFUserSettingPushController>();
    unknown->setControllerName("NoSuchScreen");
    unknown->setSelectorToCall("refreshNow");
    EXPECT_EQ(unknown->getController(), nullptr);
    Ref<OFUserSettingPushController> hostile = NSCreate<OFUserSettingPushController>();
    hostile->setControllerName("../SettingRowProbe");
    EXPECT_EQ(hostile->getController(), nullptr);
    OFControllerLoaderObjC::setClassNamePrefix(previousPrefix);
}
