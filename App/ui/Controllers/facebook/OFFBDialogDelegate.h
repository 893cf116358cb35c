#pragma once
// What a Connect dialog tells about its outcome; every method is optional.
// Each dialog ends with exactly one of success, cancel or error.
#include <string>

class NSError;
class OFTFBDialog;

class OFFBDialogDelegate {
public:
    virtual ~OFFBDialogDelegate() = default;
    virtual void dialogDidSucceed(OFTFBDialog*) {}
    virtual void dialogDidCancel(OFTFBDialog*) {}
    virtual void dialogDidFailWithError(OFTFBDialog*, NSError*) {}
    // Whether a tapped link leaves for the system's browser; false keeps the
    // player in the dialog (and the link is not followed).
    virtual bool respondsToShouldOpenURLInExternalBrowser() const { return false; }
    virtual bool dialogShouldOpenURLInExternalBrowser(OFTFBDialog*, const std::string& /*url*/) { return true; }
};
