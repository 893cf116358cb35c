#pragma once
// The dead-end screen shown while the server is down for maintenance: its
// message is the notice the server sent.
#include "OFDeadEndErrorController.h"

class NSData;

class OFServerMaintenanceNoticeController : public OFDeadEndErrorController {
    NS_CLASS(OFServerMaintenanceNoticeController, OFDeadEndErrorController)

    // The text of the reply's "server_interruption_notice" (autoreleased).
    static OFServerMaintenanceNoticeController* maintenanceControllerWithHtmlData(const NSData* data);
    void viewWillAppear(bool animated) override;
};
