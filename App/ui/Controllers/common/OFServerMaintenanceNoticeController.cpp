#include "OFServerMaintenanceNoticeController.h"

#include "OFXmlElement.h"
#include "UIKit/UIFont.h"

NS_IMPLEMENT_CLASS(OFServerMaintenanceNoticeController, OFDeadEndErrorController)

OFServerMaintenanceNoticeController* OFServerMaintenanceNoticeController::maintenanceControllerWithHtmlData(
    const NSData* data) {
    auto* controller = loadNamed<OFServerMaintenanceNoticeController>("ServerMaintenanceNotice");
    if (!controller) return nullptr;
    OFXmlElement* root = data ? OFXmlElement::elementWithData(data) : nullptr;
    OFXmlElement* notice = root ? root->getChildWithName("server_interruption_notice") : nullptr;
    controller->setMessage(notice && notice->value() ? *notice->value() : std::string());
    return controller;
}

void OFServerMaintenanceNoticeController::viewWillAppear(bool animated) {
    OFDeadEndErrorController::viewWillAppear(animated);
    navigationItem()->setHidesBackButton(true);
    setTitle("Maintenance");
    if (messageView()) messageView()->setFont(UIFont::systemFontOfSize(14));
}
