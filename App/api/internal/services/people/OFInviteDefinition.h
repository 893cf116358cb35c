/*
 * Declares a resource that carries the texts, identifiers and icon address of one invitation,
 * together with the calls that fetch it and the delegate that hears how they ended. Definitions
 * are looked up through static calls, while the icon is asked of a definition already in hand.
 * Each of the three requests has its own success and failure method, and the delegate has a
 * matching pair of callbacks for it.
 */
#pragma once
// An invitation template of the game ("invite_definition").
#include <string>

#include "Foundation/Ref.h"
#include "OFResource.h"

class OFInviteDefinition;
class OFPaginatedSeries;
class OFRequestHandle;
class UIImage;

// The bodies are empty rather than pure, so a delegate overrides just the outcomes it cares about
// and ignores the rest.
class OFInviteDefinitionDelegate {
public:
    // Virtual so that deleting a delegate through this interface runs the derived destructor.
    virtual ~OFInviteDefinitionDelegate() = default;
    virtual void didGetInviteDefinition(OFInviteDefinition*) {}
    // Carries no identifier: a delegate that starts several lookups cannot tell from this call
    // which of them failed.
    virtual void didFailGetInviteDefinition() {}
    virtual void didGetPrimaryInviteDefinition(OFInviteDefinition*) {}
    virtual void didFailGetPrimaryInviteDefinition() {}
    // The definition comes along with the image, so a delegate waiting for several icons knows
    // which invitation this one belongs to.
    virtual void didGetInviteIcon(UIImage*, OFInviteDefinition*) {}
    virtual void didFailGetInviteIcon(OFInviteDefinition*) {}
};

class OFInviteDefinition : public OFResource {
    NS_CLASS(OFInviteDefinition, OFResource)

    static std::string getResourceName() { return "invite_definition"; }
    // Forwards to the static name, so the same string serves code that has only the type and code
    // that holds a base pointer.
    std::string resourceName() const override { return getResourceName(); }
    OFService* service() const override;
    NSDictionary* dataDictionary() const override;

    // This getter and the ones below return references into the object; copy the string if it must
    // outlast the definition or a later call of the setter.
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
    const std::string& senderIncentiveText() const { return mSenderIncentiveText; }
    void setSenderIncentiveText(const std::string& v) { mSenderIncentiveText = v; }
    const std::string& suggestedSenderMessage() const { return mSuggestedSenderMessage; }
    void setSuggestedSenderMessage(const std::string& v) { mSuggestedSenderMessage = v; }

    // --- the game's side: one delegate for the process. A reply without a
    // definition is a failure. -----------------------------------------------
    static OFRequestHandle* getInviteDefinition(const std::string& identifier);
    // Needs no identifier, and reports through its own pair of callbacks, so a delegate can tell
    // it from a lookup by identifier.
    static OFRequestHandle* getPrimaryInviteDefinition();
    // Clearing the delegate also cancels the class's requests, as for
    // invites: a definition arriving for no one is of no use.
    // The icon of the invitation, downloaded through the client's image cache.
    OFRequestHandle* getInviteIcon();
    static void setDelegate(OFInviteDefinitionDelegate* delegate);
    static OFInviteDefinitionDelegate* delegate();
    // Receives the whole page of the reply, not a definition, so it has to be checked for content
    // before a success is reported.
    void _getDefinitionSuccess(OFPaginatedSeries* series);
    void _getDefinitionFailure();
    void _getPrimarySuccess(OFPaginatedSeries* series);
    void _getPrimaryFailure();
    void _getInviteIconSuccess(UIImage* image);
    void _getInviteIconFailure();

private:
    // A field that was never set reads as an empty string; there is no separate mark for "absent".
    std::string mClientApplicationName;
    std::string mClientApplicationID;
    std::string mInviteIdentifier;
    std::string mSenderParameter;
    std::string mReceiverParameter;
    std::string mInviteIconURL;
    std::string mDeveloperMessage;
    std::string mReceiverNotification;
    std::string mSenderNotification;
    std::string mSenderIncentiveText;
    std::string mSuggestedSenderMessage;
};
