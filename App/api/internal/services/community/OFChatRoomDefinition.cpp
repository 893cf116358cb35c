/*
 * Binds the name and type of a kind of chat room to the setters that a server reply fills them
 * through.
 */
#include "OFChatRoomDefinition.h"

#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSStringFormat.h"
#include "OFResourceField.h"
#include "OFChatRoomDefinitionService.h"

NS_IMPLEMENT_CLASS(OFChatRoomDefinition, OFResource,
    cls.method("setRoomName:", &OFChatRoomDefinition::setRoomName);
    cls.method("setRoomType:", &OFChatRoomDefinition::setRoomType);)

OFService* OFChatRoomDefinition::service() const { return OFChatRoomDefinitionService::sharedInstance(); }

NSDictionary* OFChatRoomDefinition::dataDictionary() const {
    // One table for the whole process, made on first use and kept alive by the retain. Its
    // selectors must be spelled as in the class registration above.
    static NSMutableDictionary* map = [] {
        auto* m = static_cast<NSMutableDictionary*>(NSMutableDictionary::dictionary()->retain());
        m->setObject(OFResourceField::fieldSetter(sel("setRoomName:"), nullptr), "room_name");
        m->setObject(OFResourceField::fieldSetter(sel("setRoomType:"), nullptr), "room_type");
        return m;
    }();
    return map;
}
