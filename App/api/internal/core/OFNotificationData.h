#pragma once
// An in-game notification of the client, before its banner shows: its text
// and its category code.
#include <string>

#include "Foundation/NSObject.h"

class OFNotificationData : public NSObject {
    NS_CLASS(OFNotificationData, NSObject)

    // Autoreleased.
    static OFNotificationData* dataWithText(const std::string& text, int category);

    const std::string& notificationText() const { return text_; }
    int notificationCategory() const { return category_; }
    int notificationType() const { return type_; }
    void setNotificationType(int type) { type_ = type; }
    const std::string& imageName() const { return imageName_; }
    void setImageName(const std::string& name) { imageName_ = name; }

private:
    std::string text_;
    int category_ = 0;
    int type_ = 0;
    std::string imageName_;
};
