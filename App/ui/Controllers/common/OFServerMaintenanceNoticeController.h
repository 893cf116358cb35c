#pragma once
// The dead-end screen shown while the server is down for maintenance: its
// message is the notice the server sent.
#include <string>

#include "OFDeadEndErrorController.h"

class NSData;

class OFServerMaintenanceNoticeController : public OFDeadEndErrorController {
    NS_CLASS(OFServerMaintenanceNoticeController, OFDeadEndErrorController)

    // The text of the reply's "server_interruption_notice", or the text of
    // the reply's HTML page when it has none (autoreleased).
    static OFServerMaintenanceNoticeController* maintenanceControllerWithHtmlData(const NSData* data);
    static std::string pageText(const std::string& html);
    void viewWillAppear(bool animated) override;
};
