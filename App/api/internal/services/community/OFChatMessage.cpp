/*
 * Binds the fields of a chat message in a server reply to the setters of OFChatMessage. The class
 * registers its setters under selector names, and dataDictionary pairs each reply field with one
 * of them.
 */
#include "OFChatMessage.h"

#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSStringFormat.h"
#include "OFResourceField.h"
#include "OFChatMessageService.h"

// A setter must be registered here under the same string that dataDictionary passes to sel(...); a
// new field needs both entries.
NS_IMPLEMENT_CLASS(OFChatMessage, OFResource,
    cls.method("setUser:", &OFChatMessage::setUser);
    cls.method("setMessage:", &OFChatMessage::setMessage);
    cls.method("setDate:", &OFChatMessage::setDate);
    cls.method("setPlayerCurrentGameIconUrl:", &OFChatMessage::setPlayerCurrentGameIconUrl);
    cls.method("setDoesLocalPlayerOwnGameFromString:", &OFChatMessage::setDoesLocalPlayerOwnGameFromString);)

OFService* OFChatMessage::service() const { return OFChatMessageService::sharedInstance(); }

NSDictionary* OFChatMessage::dataDictionary() const {
    // Built on the first call and shared by all messages. The static is a plain pointer, so the
    // retain is what keeps the dictionary alive afterwards.
    static NSMutableDictionary* map = [] {
        auto* m = static_cast<NSMutableDictionary*>(NSMutableDictionary::dictionary()->retain());
        // The user is a nested resource, so this entry also names the class to build; the others
        // take plain text.
        m->setObject(OFResourceField::nestedResourceSetter(sel("setUser:"), nullptr, OFUser::staticClass()), "user");
        m->setObject(OFResourceField::fieldSetter(sel("setMessage:"), nullptr), "message");
        m->setObject(OFResourceField::fieldSetter(sel("setDate:"), nullptr), "date");
        m->setObject(OFResourceField::fieldSetter(sel("setPlayerCurrentGameIconUrl:"), nullptr), "player_current_game_icon_url");
        m->setObject(OFResourceField::fieldSetter(sel("setDoesLocalPlayerOwnGameFromString:"), nullptr), "local_user_owns_application");
        return m;
    }();
    return map;
}
