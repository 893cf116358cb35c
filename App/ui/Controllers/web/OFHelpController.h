#pragma once
// The help page ("Help"), a page of the server.
#include "OFWebViewController.h"

class OFHelpController : public OFWebViewController {
    NS_CLASS(OFHelpController, OFWebViewController)

    std::string getAction() override { return "help.iphone"; }
    std::string getTitle() override { return "Help"; }
};
