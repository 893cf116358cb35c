#pragma once
// One invitation ("invite"), outgoing or received. Only one made from a
// definition can be sent.
#include <string>

#include "Foundation/Ref.h"
#include "OFResource.h"
#include "OFUser.h"
#include "OFInviteDefinition.h"

class NSArray;
class OFInvite;
class OFRequestHandle;
class UIImage;

class OFInviteDelegate {
public:
    virtual ~OFInviteDelegate() = default;
    virtual void didSendInvite(OFInvite*) {}
    virtual void didFailSendInvite(OFInvite*) {}
    virtual void didGetInviteIcon(UIImage*, OFInvite*) {}
    virtual void didFailGetInviteIcon(OFInvite*) {}
};

class OFInvite : public OFResource {
    NS_CLASS(OFInvite, OFResource)

    static std::string getResourceName() { return "invite"; }
    std::string resourceName() const override { return getResourceName(); }
    OFService* service() const override;
    NSDictionary* dataDictionary() const override;

    OFUser* senderUser() const { return mSenderUser; }
    void setSenderUser(OFUser* v) { mSenderUser = v; }
    OFUser* receiverUser() const { return mReceiverUser; }
    void setReceiverUser(OFUser* v) { mReceiverUser = v; }
    const std::string& clientApplicationName() const { return mClientApplicationName; }
    void setClientApplicationName(const std::string& v) { mClientApplicationName = v; }
    const std::string& clientApplicationID() const { return mClientApplicationID; }
    void setClientApplicationID(const std::string& v) { mClientApplicationID = v; }
    const std::string& inviteIdentifier() const { return mInviteIdentifier; }
    void setInviteIdentifier(const std::string& v) { mInviteIdentifier = v; }
    const std::string& senderParameter() const { return mSenderParameter; }
    void setSenderParameter(const std::string& v) { mSenderParameter = v; }
    const std::string& receiverParameter() const { return mReceiverParameter; }
    void setReceiverParameter(const std::string& v) { mReceiverParameter = v; }
    const std::string& inviteIconURL() const { return mInviteIconURL; }
    void setInviteIconURL(const std::string& v) { mInviteIconURL = v; }
    const std::string& developerMessage() const { return mDeveloperMessage; }
    void setDeveloperMessage(const std::string& v) { mDeveloperMessage = v; }
    const std::string& receiverNotification() const { return mReceiverNotification; }
    void setReceiverNotification(const std::string& v) { mReceiverNotification = v; }
    const std::string& senderNotification() const { return mSenderNotification; }
    void setSenderNotification(const std::string& v) { mSenderNotification = v; }
    const std::string& userMessage() const { return mUserMessage; }
    void setUserMessage(const std::string& v) { mUserMessage = v; }
    const std::string& state() const { return mState; }
    void setState(const std::string& v) { mState = v; }
    // Starts the message as the definition's suggested one.
    bool initWithInviteDefinition(OFInviteDefinition* definition);
    OFInviteDefinition* inviteDefinition() const { return mInviteDefinition; }

    // --- the game's side: one delegate for the process; clearing it cancels
    // the class's requests. Only an invite made from a definition can be sent
    // (otherwise logged, nullptr). ------------------------------------------
    // Users (OFUser) and address-book contacts (OFDeviceContact).
    OFRequestHandle* sendInviteToUsers(NSArray* recipients);
    // Lets the player choose how to invite on the invite-type screen.
    void displayAndSendInviteScreen();
    // The icon of the invitation, downloaded through the client's image cache.
    OFRequestHandle* getInviteIcon();
    static void setDelegate(OFInviteDelegate* delegate);
    static OFInviteDelegate* delegate();
    void _sendInviteSuccess();
    void _sendInviteFailure();
    void _getInviteIconSuccess(UIImage* image);
    void _getInviteIconFailure();

private:
    Ref<OFInviteDefinition> mInviteDefinition;
public:

private:
    Ref<OFUser> mSenderUser;
    Ref<OFUser> mReceiverUser;
    std::string mClientApplicationName;
    std::string mClientApplicationID;
    std::string mInviteIdentifier;
    std::string mSenderParameter;
    std::string mReceiverParameter;
    std::string mInviteIconURL;
    std::string mDeveloperMessage;
    std::string mReceiverNotification;
    std::string mSenderNotification;
    std::string mUserMessage;
    std::string mState;
};
