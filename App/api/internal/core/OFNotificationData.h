#pragma once
// The payload of one in-game banner: its text, the resource image shown at
// its left, where the notice comes from (category) and what kind it is
// (type), both passed to the game's notification delegate, and a free payload.
//
// Categories: 1 foreground, 2 login, 3 challenges, 4 high scores,
// 5 leaderboards, 6 achievements, 7 social notifications, 8 presence and
// server notices. Types: 0 none, 1 submitting, 2 downloading, 3 error,
// 4 success, 5 new resource, 6 user came online, 8 new message.
#include <string>

#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"

class OFNotificationData : public NSObject {
    NS_CLASS(OFNotificationData, NSObject)

    // Autoreleased plain notices (never of a subclass); no user data.
    static OFNotificationData* dataWithText(const std::string& text, int category);
    static OFNotificationData* dataWithText(const std::string& text, int category, int type);
    // A notice of the open dashboard's own downloads: category 1, type 0.
    static OFNotificationData* foreGroundDataWithText(const std::string& text);

    const std::string& notificationText() const { return text_; }
    void setNotificationText(const std::string& text) { text_ = text; }
    int notificationCategory() const { return category_; }
    void setNotificationCategory(int category) { category_ = category; }
    int notificationType() const { return type_; }
    void setNotificationType(int type) { type_ = type; }
    // "" for none.
    const std::string& imageName() const { return imageName_; }
    void setImageName(const std::string& name) { imageName_ = name; }
    // What the banner is about (a post, a challenge), or nullptr.
    NSObject* notificationUserData() const { return userData_; }
    void setNotificationUserData(NSObject* data) { userData_ = data; }

private:
    std::string text_;
    std::string imageName_;
    int category_ = 0;
    int type_ = 0;
    Ref<NSObject> userData_;
};
