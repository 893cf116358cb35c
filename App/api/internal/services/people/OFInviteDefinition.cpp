/*
 * Reads invite definitions from the server and reports them to one delegate for the process. The
 * two static fetches have no object of their own, so their invocations aim at a shared target,
 * which takes the first definition out of the reply and passes it on. A reply without a usable
 * definition is turned into the matching failure. Icon downloads differ: they belong to a
 * particular definition and call back on that object. Both fetches file their handles under the
 * class so that clearing the delegate cancels them.
 */
#include "OFInviteDefinition.h"

#include <atomic>

#include "Foundation/NSMutableDictionary.h"
#include "OFInvocation.h"
#include "OFPaginatedSeries.h"
#include "OFRequestHandlesForModule.h"
#include "UIKit/UIImage.h"
#include "VuzoVedev.h"
#include "Foundation/NSStringFormat.h"
#include "OFResourceField.h"
#include "OFInviteService.h"

// The underscore selectors are the targets of the invocations below, and the others serve the
// field map. A name that differs from its sel() text would leave the invocation or the field
// without a method.
NS_IMPLEMENT_CLASS(OFInviteDefinition, OFResource,
    cls.method("setClientApplicationName:", &OFInviteDefinition::setClientApplicationName);
    cls.method("clientApplicationName", &OFInviteDefinition::clientApplicationName);
    cls.method("setClientApplicationID:", &OFInviteDefinition::setClientApplicationID);
    cls.method("clientApplicationID", &OFInviteDefinition::clientApplicationID);
    cls.method("setInviteIdentifier:", &OFInviteDefinition::setInviteIdentifier);
    cls.method("inviteIdentifier", &OFInviteDefinition::inviteIdentifier);
    cls.method("setSenderParameter:", &OFInviteDefinition::setSenderParameter);
    cls.method("senderParameter", &OFInviteDefinition::senderParameter);
    cls.method("setReceiverParameter:", &OFInviteDefinition::setReceiverParameter);
    cls.method("receiverParameter", &OFInviteDefinition::receiverParameter);
    cls.method("setInviteIconURL:", &OFInviteDefinition::setInviteIconURL);
    cls.method("inviteIconURL", &OFInviteDefinition::inviteIconURL);
    cls.method("setDeveloperMessage:", &OFInviteDefinition::setDeveloperMessage);
    cls.method("developerMessage", &OFInviteDefinition::developerMessage);
    cls.method("setReceiverNotification:", &OFInviteDefinition::setReceiverNotification);
    cls.method("receiverNotification", &OFInviteDefinition::receiverNotification);
    cls.method("setSenderNotification:", &OFInviteDefinition::setSenderNotification);
    cls.method("senderNotification", &OFInviteDefinition::senderNotification);
    cls.method("setSenderIncentiveText:", &OFInviteDefinition::setSenderIncentiveText);
    cls.method("senderIncentiveText", &OFInviteDefinition::senderIncentiveText);
    cls.method("setSuggestedSenderMessage:", &OFInviteDefinition::setSuggestedSenderMessage);
    cls.method("suggestedSenderMessage", &OFInviteDefinition::suggestedSenderMessage);
    cls.method("_getDefinitionSuccess:", &OFInviteDefinition::_getDefinitionSuccess);
    cls.method("_getDefinitionFailure", &OFInviteDefinition::_getDefinitionFailure);
    cls.method("_getPrimarySuccess:", &OFInviteDefinition::_getPrimarySuccess);
    cls.method("_getPrimaryFailure", &OFInviteDefinition::_getPrimaryFailure);
    cls.method("_getInviteIconSuccess:", &OFInviteDefinition::_getInviteIconSuccess);
    cls.method("_getInviteIconFailure", &OFInviteDefinition::_getInviteIconFailure);)

OFService* OFInviteDefinition::service() const { return OFInviteService::sharedInstance(); }

NSDictionary* OFInviteDefinition::dataDictionary() const {
    // The lambda runs on the first call only, and every definition shares the result. Retaining
    // the dictionary keeps the static pointer valid after the autoreleased reference is gone.
    static NSMutableDictionary* map = [] {
        auto* m = static_cast<NSMutableDictionary*>(NSMutableDictionary::dictionary()->retain());
        m->setObject(OFResourceField::fieldSetter(sel("setClientApplicationName:"), sel("clientApplicationName")), "client_application_name");
        m->setObject(OFResourceField::fieldSetter(sel("setClientApplicationID:"), sel("clientApplicationID")), "client_application_id");
        m->setObject(OFResourceField::fieldSetter(sel("setInviteIdentifier:"), sel("inviteIdentifier")), "invite_identifier");
        m->setObject(OFResourceField::fieldSetter(sel("setSenderParameter:"), sel("senderParameter")), "sender_parameter");
        m->setObject(OFResourceField::fieldSetter(sel("setReceiverParameter:"), sel("receiverParameter")), "receiver_parameter");
        m->setObject(OFResourceField::fieldSetter(sel("setInviteIconURL:"), sel("inviteIconURL")), "invite_icon_url");
        m->setObject(OFResourceField::fieldSetter(sel("setDeveloperMessage:"), sel("developerMessage")), "developer_message");
        m->setObject(OFResourceField::fieldSetter(sel("setReceiverNotification:"), sel("receiverNotification")), "receiver_notification");
        m->setObject(OFResourceField::fieldSetter(sel("setSenderNotification:"), sel("senderNotification")), "sender_notification");
        // This field and the suggested message exist only on the definition. The latter is what
        // OFInvite copies as its starting user message.
        m->setObject(OFResourceField::fieldSetter(sel("setSenderIncentiveText:"), sel("senderIncentiveText")), "sender_incentive_text");
        m->setObject(OFResourceField::fieldSetter(sel("setSuggestedSenderMessage:"), sel("suggestedSenderMessage")), "suggested_sender_message");
        return m;
    }();
    return map;
}

namespace {
// Not owned. Whoever sets a delegate has to clear it before destroying it, because callbacks go
// through this pointer.
std::atomic<OFInviteDefinitionDelegate*> g_inviteDefinitionDelegate{nullptr};

// The class's invocations aim at one object that lives for the process.
OFInviteDefinition* inviteDefinitionClassTarget() {
    // Created on the first fetch and then kept. It serves only as a receiver for callbacks; its
    // own fields are not the fetched definition, which arrives in the reply.
    static OFInviteDefinition* one = NSMake<OFInviteDefinition>([](OFInviteDefinition* d) { return d->init(); });
    return one;
}

// Files the handle under the class and returns it unchanged, so it can wrap a service call
// directly in a return statement. A fetch that skipped it would not be cancelled by
// setDelegate(nullptr).
OFRequestHandle* registeredForInviteDefinition(OFRequestHandle* handle) {
    OFRequestHandlesForModule::addHandle(handle, OFInviteDefinition::staticClass());
    return handle;
}

// Takes entry 0 and ignores the rest, so a series of three yields the first. A null series, an
// empty one, or a first entry of another class all give null, which the callers treat as a
// failure.
OFInviteDefinition* firstDefinition(OFPaginatedSeries* series) {
    return series && series->count() > 0 ? dynamic_cast<OFInviteDefinition*>(series->objectAtIndex(0)) : nullptr;
}
}  // namespace

void OFInviteDefinition::setDelegate(OFInviteDefinitionDelegate* delegate) {
    // Cleared before the cancelling, so a callback fired by the cancel finds no delegate to call.
    g_inviteDefinitionDelegate = delegate;
    if (!delegate) OFRequestHandlesForModule::cancelAllRequestsForModule(staticClass());
}

OFInviteDefinitionDelegate* OFInviteDefinition::delegate() { return g_inviteDefinitionDelegate; }

// Two fetches with different identifiers end in the same delegate methods, and the failure
// callback carries no identifier. A delegate that runs several at once can tell successes apart by
// the definition, but not failures.
OFRequestHandle* OFInviteDefinition::getInviteDefinition(const std::string& identifier) {
    OFInviteDefinition* target = inviteDefinitionClassTarget();
    return registeredForInviteDefinition(OFInviteService::getInviteDefinition(
        identifier, OFInvocation::invocationForTarget(target, sel("_getDefinitionSuccess:")),
        OFInvocation::invocationForTarget(target, sel("_getDefinitionFailure"))));
}

// Takes no identifier, since the service picks the application's default definition. It uses its
// own pair of selectors so that the delegate is told about the primary definition through separate
// methods.
OFRequestHandle* OFInviteDefinition::getPrimaryInviteDefinition() {
    OFInviteDefinition* target = inviteDefinitionClassTarget();
    return registeredForInviteDefinition(OFInviteService::getDefaultInviteDefinitionForApplication(
        OFInvocation::invocationForTarget(target, sel("_getPrimarySuccess:")),
        OFInvocation::invocationForTarget(target, sel("_getPrimaryFailure"))));
}

void OFInviteDefinition::_getDefinitionSuccess(OFPaginatedSeries* series) {
    OFInviteDefinition* definition = firstDefinition(series);
    // A request can succeed and still bring nothing: an empty series makes definition null, and
    // the delegate gets didFailGetInviteDefinition instead of a null definition. The return keeps
    // it from receiving both calls.
    if (!definition) {
        _getDefinitionFailure();
        return;
    }
    if (auto* d = delegate()) d->didGetInviteDefinition(definition);
}
void OFInviteDefinition::_getDefinitionFailure() {
    if (auto* d = delegate()) d->didFailGetInviteDefinition();
}
void OFInviteDefinition::_getPrimarySuccess(OFPaginatedSeries* series) {
    OFInviteDefinition* definition = firstDefinition(series);
    // Same rule as in _getDefinitionSuccess, but it must go to the primary failure, or the
    // delegate would be told about a fetch it did not start.
    if (!definition) {
        _getPrimaryFailure();
        return;
    }
    if (auto* d = delegate()) d->didGetPrimaryInviteDefinition(definition);
}
void OFInviteDefinition::_getPrimaryFailure() {
    if (auto* d = delegate()) d->didFailGetPrimaryInviteDefinition();
}

// Aims at this object rather than the shared target, because the delegate is given the definition
// the icon belongs to. The URL has to be filled in first, normally by the parsed reply.
OFRequestHandle* OFInviteDefinition::getInviteIcon() {
    return VuzoVedev::getImageFromUrl(mInviteIconURL, staticClass(),
                                      OFInvocation::invocationForTarget(this, sel("_getInviteIconSuccess:")),
                                      OFInvocation::invocationForTarget(this, sel("_getInviteIconFailure")));
}

// Passes this along with the image, so a delegate loading icons for several definitions can match
// each image to its own.
void OFInviteDefinition::_getInviteIconSuccess(UIImage* image) {
    if (auto* d = delegate()) d->didGetInviteIcon(image, this);
}

// The failure also names the definition, unlike the failures of the two fetches.
void OFInviteDefinition::_getInviteIconFailure() {
    if (auto* d = delegate()) d->didFailGetInviteIcon(this);
}
