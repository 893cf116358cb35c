/*
 * Opens the server's description page for one game. The game id arrives either through the static
 * factory or through the loader's parameters, and it becomes part of the path the screen requests,
 * while the banner placement travels as a request parameter.
 */
#include "OFApplicationDescriptionController.h"

#include "Foundation/NSArray.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSStringFormat.h"
#include "OFControllerLoaderObjC.h"
#include "OFURLRequestParameter.h"

NS_IMPLEMENT_CLASS(OFApplicationDescriptionController, OFWebViewController,
    cls.method("customLoader:", &OFApplicationDescriptionController::customLoader);
    cls.method("setResourceId:", &OFApplicationDescriptionController::setResourceId);
    cls.method("setAppBannerPlacement:", &OFApplicationDescriptionController::setAppBannerPlacement);
)

OFApplicationDescriptionController* OFApplicationDescriptionController::applicationDescriptionForId(
    const std::string& resourceId, const std::string& appBannerPlacement) {
    auto* screen = dynamic_cast<OFApplicationDescriptionController*>(
        OFControllerLoaderObjC::loader()->load("ApplicationDescription"));
    // Null when the loader gives nothing or a screen of another class, so callers must check
    // before pushing it.
    if (!screen) return nullptr;
    screen->setResourceId(resourceId);
    screen->setAppBannerPlacement(appBannerPlacement);
    return screen;
}

void OFApplicationDescriptionController::customLoader(NSObject* params) {
    // Parameters that are not a dictionary leave the id as it was. The placement is not read here.
    if (auto* dictionary = dynamic_cast<NSDictionary*>(params)) setResourceId(dictionary->stringForKey("appid"));
}

std::string OFApplicationDescriptionController::getAction() {
    // An id of "123" gives "client_applications/123/application_descriptions.iphone".
    return NSFormat("client_applications/%@/application_descriptions.iphone", resourceId_);
}

NSArray* OFApplicationDescriptionController::getParameters() {
    // Without a placement no parameter list is returned, rather than one with an empty value.
    if (appBannerPlacement_.empty()) return nullptr;
    return NSArray::arrayWithObject(OFURLRequestParameter::parameterWithName("app_banner_placement", appBannerPlacement_));
}
