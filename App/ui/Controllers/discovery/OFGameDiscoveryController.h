#pragma once
// The discovery catalogue's front page ("GameDiscovery", root of the "More
// Games" tab): the categories, and a footer that points to the service's web
// site for more.
#include "Foundation/Ref.h"
#include "OFPlayedGameController.h"

class OFGameDiscoveryController : public OFPlayedGameController {
    NS_CLASS(OFGameDiscoveryController, OFPlayedGameController)

    static constexpr float kFooterHeight = 32;
    static constexpr const char* kFooterText = "Find more games at www.vuzovedev.com";

    void doIndexActionWithPage(unsigned page, OFInvocation* success, OFInvocation* failure) override;
    std::string getNoDataFoundMessage() override { return "No game categories were found. This is probably an error."; }
    bool allowEditing() override { return false; }
    void viewWillAppear(bool animated) override;
    void _reloadTableData() override;

    UIView* footerView() const { return mFooterView; }

private:
    void installFooter();
    Ref<UIView> mFooterView;
};
