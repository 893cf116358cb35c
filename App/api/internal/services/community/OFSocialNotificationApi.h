#pragma once
// The game's way to post to the player's networks: it opens the dashboard's
// send screen with a fixed text and image; the screen reports back here.
// One delegate for the process; clearing it cancels the class's requests.
#include <string>

#include "Foundation/NSObject.h"

class OFSocialNotificationApiDelegate {
public:
    virtual ~OFSocialNotificationApiDelegate() = default;
    virtual void didSendSocialNotification() {}
    virtual void didFailSendSocialNotification() {}
};

// Class methods only; the class is the module its requests are registered under.
class OFSocialNotificationApi : public NSObject {
    NS_CLASS(OFSocialNotificationApi, NSObject)

    static void setDelegate(OFSocialNotificationApiDelegate* delegate);
    static OFSocialNotificationApiDelegate* delegate();
    // The linked URL of later posts; empty for none.
    static void setCustomUrl(const std::string& url);
    static std::string customUrl();
    // Opens the dashboard's social post with the text, the message being
    // answered, the game's named image (its icon when empty) and the custom URL.
    static void sendWithPrepopulatedText(const std::string& text, const std::string& originalMessage,
                                         const std::string& imageName);
    // The send screen's outcome, passed to the delegate.
    static void sendSuccess();
    static void sendFailure();
};
