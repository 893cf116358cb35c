/*
 * Builds autoreleased banner payloads: the shorter factories end in the three-argument one, which
 * fills text, category and type and leaves the image name and user data at their empty defaults.
 */
#include "OFNotificationData.h"

NS_IMPLEMENT_CLASS(OFNotificationData, NSObject)

OFNotificationData* OFNotificationData::dataWithText(const std::string& text, int category, int type) {
    return NSMakeAutoreleased<OFNotificationData>([&](OFNotificationData* d) {
        d->text_ = text;
        d->category_ = category;
        d->type_ = type;
        return true;
    });
}

OFNotificationData* OFNotificationData::dataWithText(const std::string& text, int category) {
    return dataWithText(text, category, 0);
}

OFNotificationData* OFNotificationData::foreGroundDataWithText(const std::string& text) { return dataWithText(text, 1); }
