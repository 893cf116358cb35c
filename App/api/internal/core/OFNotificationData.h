#pragma once
// An in-game notification of the client, before its banner shows: its text
// and its category code.
#include <string>

#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"

class OFNotificationData : public NSObject {
    NS_CLASS(OFNotificationData, NSObject)

    // Autoreleased.
    static OFNotificationData* dataWithText(const std::string& text, int category);
    static OFNotificationData* dataWithText(const std::string& text, int category, int type);
    // The notice shown while a foreground request runs: category 1, type 0.
    static OFNotificationData* foreGroundDataWithText(const std::string& text);

    const std::string& notificationText() const { return text_; }
    int notificationCategory() const { return category_; }
    int notificationType() const { return type_; }
    void setNotificationType(int type) { type_ = type; }
    const std::string& imageName() const { return imageName_; }
    void setImageName(const std::string& name) { imageName_ = name; }
    // What the banner is about (a post, a challenge), or nullptr.
    NSObject* notificationUserData() const { return userData_; }
    void setNotificationUserData(NSObject* data) { userData_ = data; }

private:
    std::string text_;
    int category_ = 0;
    int type_ = 0;
    std::string imageName_;
    Ref<NSObject> userData_;
};
