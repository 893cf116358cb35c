/*
 * Puts the feed page's address together under the login root and hands OFTFBDialog two lists: the
 * display mode for the query and the story with the session's keys for the form.
 */
#include "OFFBStreamDialog.h"

NS_IMPLEMENT_CLASS(OFFBStreamDialog, OFTFBDialog)

void OFFBStreamDialog::load() {
    std::string root = OFFBSession::loginURL();
    // A root ending in a slash would otherwise give "//connect".
    if (!root.empty() && root.back() == '/') root.pop_back();
    OFFBSession* s = session();
    loadURL(root + "/connect/prompt_feed.php", "POST", {{"display", "touch"}},
            {{"api_key", s ? s->apiKey() : std::string()},
             {"session_key", s ? s->sessionKey() : std::string()},
             {"preview", "1"},
             {"callback", "fbconnect:success"},
             {"cancel", "fbconnect:cancel"},
             {"attachment", attachment_},
             {"action_links", actionLinks_},
             {"target_id", targetId_},
             {"user_message_prompt", userMessagePrompt_}});
}
