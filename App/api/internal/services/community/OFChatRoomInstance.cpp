/*
 * Binds the fields of a concrete chat room to its setters: the name and type as they come, the two
 * player numbers through setters that turn text into integers.
 */
#include "OFChatRoomInstance.h"

#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSStringFormat.h"
#include "OFResourceField.h"
#include "OFChatRoomInstanceService.h"

// Only the FromString forms of the number setters are registered, as the field table hands over
// text.
NS_IMPLEMENT_CLASS(OFChatRoomInstance, OFResource,
    cls.method("setRoomName:", &OFChatRoomInstance::setRoomName);
    cls.method("setRoomType:", &OFChatRoomInstance::setRoomType);
    cls.method("setNumUsersInRoomFromString:", &OFChatRoomInstance::setNumUsersInRoomFromString);
    cls.method("setMaxNumUsersInRoomFromString:", &OFChatRoomInstance::setMaxNumUsersInRoomFromString);)

OFService* OFChatRoomInstance::service() const { return OFChatRoomInstanceService::sharedInstance(); }

NSDictionary* OFChatRoomInstance::dataDictionary() const {
    // Made on the first call, then shared by all rooms; the retain keeps it beyond that call. A
    // selector missing from the registration above would leave its field without a setter.
    static NSMutableDictionary* map = [] {
        auto* m = static_cast<NSMutableDictionary*>(NSMutableDictionary::dictionary()->retain());
        m->setObject(OFResourceField::fieldSetter(sel("setRoomName:"), nullptr), "room_name");
        m->setObject(OFResourceField::fieldSetter(sel("setRoomType:"), nullptr), "room_type");
        m->setObject(OFResourceField::fieldSetter(sel("setNumUsersInRoomFromString:"), nullptr), "num_users_in_room");
        m->setObject(OFResourceField::fieldSetter(sel("setMaxNumUsersInRoomFromString:"), nullptr), "max_num_users_in_room");
        return m;
    }();
    return map;
}
