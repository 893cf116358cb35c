#pragma once
// Posts a feed story through the feed page: the story's attachment and
// action links (JSON texts), the target and the prompt are posted as a form
// with the session's keys. Needs a connected session.
#include <string>

#include "OFTFBDialog.h"

class OFFBStreamDialog : public OFTFBDialog {
    NS_CLASS(OFFBStreamDialog, OFTFBDialog)

    const std::string& attachment() const { return attachment_; }
    void setAttachment(const std::string& v) { attachment_ = v; }
    const std::string& actionLinks() const { return actionLinks_; }
    void setActionLinks(const std::string& v) { actionLinks_ = v; }
    const std::string& targetId() const { return targetId_; }
    void setTargetId(const std::string& v) { targetId_ = v; }
    const std::string& userMessagePrompt() const { return userMessagePrompt_; }
    void setUserMessagePrompt(const std::string& v) { userMessagePrompt_ = v; }

    void load() override;

private:
    std::string attachment_, actionLinks_, targetId_, userMessagePrompt_;
};
