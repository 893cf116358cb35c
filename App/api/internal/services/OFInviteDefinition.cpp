/*
 * Describes how an invite definition is filled from a reply. dataDictionary pairs each reply key
 * with a setter and a getter selector, and the class registration binds those selectors to the
 * methods of this class. All the fields are plain ones, with no nested resources. A new field
 * needs its two methods registered and an entry in the map, under the same selector names.
 */
#include "OFInviteDefinition.h"

#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSStringFormat.h"
#include "OFResourceField.h"
#include "OFInviteService.h"

// Setter selectors end in a colon and getter selectors do not. A name misspelt here or in the map
// still compiles, since both sides are only strings.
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
    cls.method("suggestedSenderMessage", &OFInviteDefinition::suggestedSenderMessage);)

OFService* OFInviteDefinition::service() const { return OFInviteService::sharedInstance(); }

// Every definition returns the same map, so callers must treat it as read-only; a key added to it
// would show up for all of them.
NSDictionary* OFInviteDefinition::dataDictionary() const {
    // The lambda runs on the first call only, and C++ makes that initialisation safe when threads
    // race for it. The dictionary comes autoreleased, so without the retain the static pointer
    // would dangle once the pool drains.
    static NSMutableDictionary* map = [] {
        auto* m = static_cast<NSMutableDictionary*>(NSMutableDictionary::dictionary()->retain());
        m->setObject(OFResourceField::fieldSetter(sel("setClientApplicationName:"), sel("clientApplicationName")), "client_application_name");
        // Case matters in selectors: this one ends in ID and the icon's in URL, while the reply
        // keys are all lower case with underscores.
        m->setObject(OFResourceField::fieldSetter(sel("setClientApplicationID:"), sel("clientApplicationID")), "client_application_id");
        m->setObject(OFResourceField::fieldSetter(sel("setInviteIdentifier:"), sel("inviteIdentifier")), "invite_identifier");
        // The sender and receiver entries differ by one word in key, setter and getter. All three
        // must name the same side, or a value lands in the other side's field without any error.
        m->setObject(OFResourceField::fieldSetter(sel("setSenderParameter:"), sel("senderParameter")), "sender_parameter");
        m->setObject(OFResourceField::fieldSetter(sel("setReceiverParameter:"), sel("receiverParameter")), "receiver_parameter");
        m->setObject(OFResourceField::fieldSetter(sel("setInviteIconURL:"), sel("inviteIconURL")), "invite_icon_url");
        m->setObject(OFResourceField::fieldSetter(sel("setDeveloperMessage:"), sel("developerMessage")), "developer_message");
        m->setObject(OFResourceField::fieldSetter(sel("setReceiverNotification:"), sel("receiverNotification")), "receiver_notification");
        m->setObject(OFResourceField::fieldSetter(sel("setSenderNotification:"), sel("senderNotification")), "sender_notification");
        m->setObject(OFResourceField::fieldSetter(sel("setSenderIncentiveText:"), sel("senderIncentiveText")), "sender_incentive_text");
        m->setObject(OFResourceField::fieldSetter(sel("setSuggestedSenderMessage:"), sel("suggestedSenderMessage")), "suggested_sender_message");
        return m;
    }();
    return map;
}
