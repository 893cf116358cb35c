/*
 * Turns invitation calls into requests on the "invites" and "invite_definitions" paths, with the
 * singleton service doing the sending. Each request method first asks runningInviteService for the
 * instance, then builds its parameters and passes the caller's invocations on to the request. When
 * the service is not running, the failure invocation runs at once and nothing is sent. Opening the
 * invitation screens takes another route, through the dashboard's screens, and needs no running
 * service here.
 */
#include "OFInviteService.h"

#include "Foundation/NSArray.h"
#include "OFActionRequest.h"
#include "OFDashboardScreens.h"
#include "OFDeviceContact.h"
#include "OFInvite.h"
#include "OFInviteDefinition.h"
#include "OFInvocation.h"
#include "OFLogging.h"
#include "OFQueryStringWriter.h"
#include "OFUser.h"

NS_IMPLEMENT_CLASS(OFInviteService, OFService)
OF_IMPLEMENT_SERVICE(OFInviteService)

namespace {
// Reports the failure itself when there is no instance, so callers just return on nullptr and must
// not invoke onFailure a second time. A null onFailure is allowed.
OFInviteService* runningInviteService(OFInvocation* onFailure) {
    OFInviteService* s = OFInviteService::sharedInstance();
    if (!s && onFailure) onFailure->invoke();
    return s;
}
}  // namespace

void OFInviteService::populateKnownResourceMap(OFResourceMap& map) {
    addKnownResource<OFUser>(map);
    addKnownResource<OFInvite>(map);
    addKnownResource<OFInviteDefinition>(map);
}

OFRequestHandle* OFInviteService::getInviteDefinition(const std::string& identifier, OFInvocation* onSuccess,
                                                      OFInvocation* onFailure) {
    // The identifier "spring" asks for "invite_definitions/spring.xml". With no service, onFailure
    // has already run by the time nullptr is returned.
    auto* s = runningInviteService(onFailure);
    return s ? s->getAction("invite_definitions/" + identifier + ".xml", nullptr, onSuccess, onFailure, 0, nullptr)
             : nullptr;
}

OFRequestHandle* OFInviteService::getDefaultInviteDefinitionForApplication(OFInvocation* onSuccess,
                                                                           OFInvocation* onFailure) {
    auto* s = runningInviteService(onFailure);
    return s ? s->getAction("invite_definitions/primary", nullptr, onSuccess, onFailure, 0, nullptr) : nullptr;
}

// Returns no handle, so a caller has nothing with which to cancel this listing.
void OFInviteService::getInvitesForUser(int page, OFInvocation* onSuccess, OFInvocation* onFailure) {
    auto* s = runningInviteService(onFailure);
    if (!s) return;
    OFQueryStringWriter* w = OFQueryStringWriter::writer();
    w->ioIntToKey("page", page);
    // Sent with every page, so fetching the list also tells the server to mark invitations as
    // viewed.
    w->ioNSStringToKey("mark_viewed", "true");
    s->getAction("invites.xml", w->getQueryParametersAsOFURLRequestParameters(), onSuccess, onFailure, 0, nullptr);
}

void OFInviteService::ignoreInvite(const std::string& inviteId, OFInvocation* onSuccess, OFInvocation* onFailure) {
    if (auto* s = runningInviteService(onFailure)) s->putAction("invites/" + inviteId + "/ignore", nullptr, onSuccess, onFailure, 0, nullptr);
}

OFRequestHandle* OFInviteService::sendInvite(OFInviteDefinition* definition, const std::string& message,
                                             NSArray* recipients, OFInvocation* onSuccess, OFInvocation* onFailure,
                                             bool callerTellsFailure) {
    auto* s = runningInviteService(onFailure);
    if (!s) return nullptr;
    // A missing definition is refused before anything is sent; onFailure runs inside this call,
    // before the caller gets its nullptr.
    if (!definition) {
        if (onFailure) onFailure->invoke();
        return nullptr;
    }
    OFQueryStringWriter* w = OFQueryStringWriter::writer();
    // The key is the definition's resource id, not its inviteIdentifier.
    w->ioNSStringToKey("key", definition->resourceId());
    w->addStringParameter("invite[sender_message]", message);
    // A null list is accepted: the request then goes out with a message and no receivers.
    if (recipients) {
        for (NSObject* o : *recipients) {
            // Two users and a contact with a number give two "invite[receivers][]" entries and one
            // "invite[sms_receivers][]" entry. A null element fails both casts and adds nothing.
            if (auto* user = dynamic_cast<OFUser*>(o)) {
                w->addStringParameter("invite[receivers][]", user->resourceId());
            } else if (auto* contact = dynamic_cast<OFDeviceContact*>(o)) {
                if (!contact->number().empty()) w->addStringParameter("invite[sms_receivers][]", contact->number());
                else if (!contact->email().empty()) w->addStringParameter("invite[email_receivers][]", contact->email());
            }
        }
    }
    return s->postAction("invites.xml", w->getQueryParametersAsOFURLRequestParameters(), onSuccess, onFailure,
                         OFActionRequestSilent, nullptr, callerTellsFailure);
}

void OFInviteService::displaySendInviteModal(const std::string& inviteIdentifier) {
    OFDashboardScreens* screens = OFDashboardScreens::installed();
    // Missing screens and a flow that refuses to open end the same way, in a log line; the caller
    // is not told.
    if (!screens || !screens->openInviteFlowAsModal(inviteIdentifier))
        OFLog(kOFLogRankDiagnostic, "The invitation screens could not be opened for \"%@\"", inviteIdentifier);
}
