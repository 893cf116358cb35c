/*
 * Turns a settings row described by the server into a screen. The row's three texts have accessors
 * that the registration publishes and dataDictionary lists; getController then loads the screen by
 * its name and, if the row names an action, runs it before handing the screen over. An action that
 * is missing or not allowed is skipped, and the screen is returned all the same.
 */
#include "OFUserSettingPushController.h"

#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSClass.h"
#include "OFControllerLoaderObjC.h"
#include "OFLogging.h"
#include "OFResourceField.h"
#include "UIKit/UIViewController.h"
#include "OFUserSettingService.h"

NS_IMPLEMENT_CLASS(OFUserSettingPushController, OFResource,
                   cls.method("setControllerName:", &OFUserSettingPushController::setControllerName);
                   cls.method("controllerName", &OFUserSettingPushController::controllerName);
                   cls.method("setSettingTitle:", &OFUserSettingPushController::setSettingTitle);
                   cls.method("settingTitle", &OFUserSettingPushController::settingTitle);
                   cls.method("setSelectorToCall:", &OFUserSettingPushController::setSelectorToCall);
                   cls.method("selectorToCall", &OFUserSettingPushController::selectorToCall);)

OFService* OFUserSettingPushController::service() const { return OFUserSettingService::sharedInstance(); }

NSDictionary* OFUserSettingPushController::dataDictionary() const {
    static NSMutableDictionary* map = [] {
        auto* m = static_cast<NSMutableDictionary*>(NSMutableDictionary::dictionary()->retain());
        m->setObject(OFResourceField::fieldSetter(sel("setControllerName:"), sel("controllerName")), "controller_name");
        m->setObject(OFResourceField::fieldSetter(sel("setSettingTitle:"), sel("settingTitle")), "setting_title");
        m->setObject(OFResourceField::fieldSetter(sel("setSelectorToCall:"), sel("selectorToCall")), "selector_to_call");
        return m;
    }();
    return map;
}

UIViewController* OFUserSettingPushController::getController() const {
    UIViewController* screen = OFControllerLoaderObjC::loader()->load(mControllerName);
    // Without a screen there is nothing to call, and an empty selector means that the row just
    // opens the screen.
    if (!screen || mSelectorToCall.empty()) return screen;
    SEL s = sel(mSelectorToCall);
    // The lookup starts from the loaded screen's own class, so that an action defined there is
    // found. The result has to be tested for null before argumentCount is read.
    const NSMethod* method = screen->getClass()->lookup(s);
    if (!method) return screen;
    // Only the screen's own actions: a framework method ("release",
    // "loadView") named by the server would break the screen.
    if (method->argumentCount != 0 || UIViewController::staticClass()->lookup(s)) {
        // Also reached for a method that the screen overrides from UIViewController, since the
        // second test goes by the selector alone.
        OFLog(kOFLogRankDiagnostic, "Setting row: %s is not an action of the screen", mSelectorToCall.c_str());
        return screen;
    }
    // performSelector passes no argument, which is why the argument count had to be 0.
    screen->performSelector(s);
    return screen;
}
