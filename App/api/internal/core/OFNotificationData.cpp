#include "OFNotificationData.h"

NS_IMPLEMENT_CLASS(OFNotificationData, NSObject)

OFNotificationData* OFNotificationData::dataWithText(const std::string& text, int category) {
    return NSMakeAutoreleased<OFNotificationData>([&](OFNotificationData* d) {
        d->text_ = text;
        d->category_ = category;
        return true;
    });
}

OFNotificationData* OFNotificationData::dataWithText(const std::string& text, int category, int type) {
    OFNotificationData* d = dataWithText(text, category);
    d->type_ = type;
    return d;
}

OFNotificationData* OFNotificationData::foreGroundDataWithText(const std::string& text) { return dataWithText(text, 1, 0); }
