/*
 * Maps the fields of an invitation to their XML names and runs its two network jobs, sending and
 * icon download. An invite becomes sendable through initWithInviteDefinition, which stores the
 * definition that sendInviteToUsers and displayAndSendInviteScreen check for. Results come back to
 * the invite itself through selectors and are passed on to one delegate shared by the whole
 * process, with the invite as argument so the delegate can tell which one is meant. Sending
 * registers its handle under the class, which lets setDelegate cancel it.
 */
#include "OFInvite.h"

#include <atomic>

#include "Foundation/NSMutableDictionary.h"
#include "OFInvocation.h"
#include "OFLogging.h"
#include "OFRequestHandlesForModule.h"
#include "UIKit/UIImage.h"
#include "VuzoVedev.h"
#include "Foundation/NSStringFormat.h"
#include "OFResourceField.h"
#include "OFInviteService.h"

// Each name has to match the text used in sel() further down, both in the field map and in the
// invocations. A new field therefore needs its setter and getter here as well as an entry in
// dataDictionary.
NS_IMPLEMENT_CLASS(OFInvite, OFResource,
    cls.method("setSenderUser:", &OFInvite::setSenderUser);
    cls.method("senderUser", &OFInvite::senderUser);
    cls.method("setReceiverUser:", &OFInvite::setReceiverUser);
    cls.method("receiverUser", &OFInvite::receiverUser);
    cls.method("setClientApplicationName:", &OFInvite::setClientApplicationName);
    cls.method("clientApplicationName", &OFInvite::clientApplicationName);
    cls.method("setClientApplicationID:", &OFInvite::setClientApplicationID);
    cls.method("clientApplicationID", &OFInvite::clientApplicationID);
    cls.method("setInviteIdentifier:", &OFInvite::setInviteIdentifier);
    cls.method("inviteIdentifier", &OFInvite::inviteIdentifier);
    cls.method("setSenderParameter:", &OFInvite::setSenderParameter);
    cls.method("senderParameter", &OFInvite::senderParameter);
    cls.method("setReceiverParameter:", &OFInvite::setReceiverParameter);
    cls.method("receiverParameter", &OFInvite::receiverParameter);
    cls.method("setInviteIconURL:", &OFInvite::setInviteIconURL);
    cls.method("inviteIconURL", &OFInvite::inviteIconURL);
    cls.method("setDeveloperMessage:", &OFInvite::setDeveloperMessage);
    cls.method("developerMessage", &OFInvite::developerMessage);
    cls.method("setReceiverNotification:", &OFInvite::setReceiverNotification);
    cls.method("receiverNotification", &OFInvite::receiverNotification);
    cls.method("setSenderNotification:", &OFInvite::setSenderNotification);
    cls.method("senderNotification", &OFInvite::senderNotification);
    cls.method("setUserMessage:", &OFInvite::setUserMessage);
    cls.method("userMessage", &OFInvite::userMessage);
    cls.method("setState:", &OFInvite::setState);
    cls.method("state", &OFInvite::state);
    cls.method("_sendInviteSuccess", &OFInvite::_sendInviteSuccess);
    cls.method("_sendInviteFailure", &OFInvite::_sendInviteFailure);
    cls.method("_getInviteIconSuccess:", &OFInvite::_getInviteIconSuccess);
    cls.method("_getInviteIconFailure", &OFInvite::_getInviteIconFailure);)

OFService* OFInvite::service() const { return OFInviteService::sharedInstance(); }

NSDictionary* OFInvite::dataDictionary() const {
    // Built once, on the first call, and shared by all invites. The extra retain keeps the
    // dictionary alive for the process, since dictionary() hands back an object the caller does
    // not own.
    static NSMutableDictionary* map = [] {
        auto* m = static_cast<NSMutableDictionary*>(NSMutableDictionary::dictionary()->retain());
        // Sender and receiver are nested elements read as OFUser objects; the remaining entries
        // are plain fields.
        m->setObject(OFResourceField::nestedResourceSetter(sel("setSenderUser:"), sel("senderUser"), OFUser::staticClass()), "sender");
        m->setObject(OFResourceField::nestedResourceSetter(sel("setReceiverUser:"), sel("receiverUser"), OFUser::staticClass()), "receiver");
        m->setObject(OFResourceField::fieldSetter(sel("setClientApplicationName:"), sel("clientApplicationName")), "client_application_name");
        m->setObject(OFResourceField::fieldSetter(sel("setClientApplicationID:"), sel("clientApplicationID")), "client_application_id");
        m->setObject(OFResourceField::fieldSetter(sel("setInviteIdentifier:"), sel("inviteIdentifier")), "invite_identifier");
        m->setObject(OFResourceField::fieldSetter(sel("setSenderParameter:"), sel("senderParameter")), "sender_parameter");
        m->setObject(OFResourceField::fieldSetter(sel("setReceiverParameter:"), sel("receiverParameter")), "receiver_parameter");
        m->setObject(OFResourceField::fieldSetter(sel("setInviteIconURL:"), sel("inviteIconURL")), "invite_icon_url");
        m->setObject(OFResourceField::fieldSetter(sel("setDeveloperMessage:"), sel("developerMessage")), "developer_message");
        m->setObject(OFResourceField::fieldSetter(sel("setReceiverNotification:"), sel("receiverNotification")), "receiver_notification");
        m->setObject(OFResourceField::fieldSetter(sel("setSenderNotification:"), sel("senderNotification")), "sender_notification");
        m->setObject(OFResourceField::fieldSetter(sel("setUserMessage:"), sel("userMessage")), "user_message");
        m->setObject(OFResourceField::fieldSetter(sel("setState:"), sel("state")), "state");
        return m;
    }();
    return map;
}

// Copies the suggested message once, so a later change to the definition does not reach this
// invite. A null definition still returns true, but the invite then has no definition and cannot
// be sent.
bool OFInvite::initWithInviteDefinition(OFInviteDefinition* definition) {
    if (!init()) return false;
    mInviteDefinition = definition;
    if (definition) mUserMessage = definition->suggestedSenderMessage();
    return true;
}

namespace {
// A plain pointer that does not own the delegate: the delegate must be cleared through setDelegate
// before it is destroyed.
std::atomic<OFInviteDelegate*> g_inviteDelegate{nullptr};

constexpr const char* kNotFromDefinition =
    "You must initialize this invitiation via initWithInviteDefinition to send it";
}  // namespace

void OFInvite::setDelegate(OFInviteDelegate* delegate) {
    // The pointer is replaced before the cancelling, so a callback that runs during the cancel
    // finds no delegate and reports nothing.
    g_inviteDelegate = delegate;
    if (!delegate) OFRequestHandlesForModule::cancelAllRequestsForModule(staticClass());
}

OFInviteDelegate* OFInvite::delegate() { return g_inviteDelegate; }

OFRequestHandle* OFInvite::sendInviteToUsers(NSArray* recipients) {
    // Without a definition the call only logs and returns null. The delegate hears nothing, so the
    // caller has to check the result.
    if (!mInviteDefinition) {
        OFLog(kOFLogRankDiagnostic, "%s", kNotFromDefinition);
        return nullptr;
    }
    OFRequestHandle* handle = OFInviteService::sendInvite(
        mInviteDefinition, mUserMessage, recipients, OFInvocation::invocationForTarget(this, sel("_sendInviteSuccess")),
        OFInvocation::invocationForTarget(this, sel("_sendInviteFailure")));
    // Filing the handle under this class is what makes setDelegate(nullptr) reach the request.
    OFRequestHandlesForModule::addHandle(handle, staticClass());
    return handle;
}

void OFInvite::displayAndSendInviteScreen() {
    if (!mInviteDefinition) {
        OFLog(kOFLogRankDiagnostic, "%s", kNotFromDefinition);
        return;
    }
    // Only the definition's identifier is handed to the screen. The message and callbacks of this
    // object are not passed along.
    OFInviteService::displaySendInviteModal(mInviteDefinition->inviteIdentifier());
}

void OFInvite::_sendInviteSuccess() {
    // Reads the delegate once into a local, so the pointer tested is the same one that is called
    // even if setDelegate runs in between.
    if (auto* d = delegate()) d->didSendInvite(this);
}
void OFInvite::_sendInviteFailure() {
    if (auto* d = delegate()) d->didFailSendInvite(this);
}

// Downloads from the invite's own URL field, filled by the XML reply or the setter;
// initWithInviteDefinition does not copy it from the definition. The class is passed along with
// the request, and the result comes back to this object.
OFRequestHandle* OFInvite::getInviteIcon() {
    return VuzoVedev::getImageFromUrl(mInviteIconURL, staticClass(),
                                      OFInvocation::invocationForTarget(this, sel("_getInviteIconSuccess:")),
                                      OFInvocation::invocationForTarget(this, sel("_getInviteIconFailure")));
}

// Hands over the image together with the invite, as several icon downloads may share the one
// delegate.
void OFInvite::_getInviteIconSuccess(UIImage* image) {
    if (auto* d = delegate()) d->didGetInviteIcon(image, this);
}

void OFInvite::_getInviteIconFailure() {
    if (auto* d = delegate()) d->didFailGetInviteIcon(this);
}
