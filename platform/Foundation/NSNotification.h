/*
 * The factory sets the three fields and the accessors only read them, so the observers of one post
 * are handed the same values.
 */
#pragma once
// One posted notification: a name, the posting object and optional user info.
#include <string>

#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"

#include "Foundation/NSDictionary.h"

class NSNotification : public NSObject {
    NS_CLASS(NSNotification, NSObject)

    static NSNotification* notificationWithName(const std::string& name, NSObject* object,
                                                NSDictionary* userInfo = nullptr);

    const std::string& name() const { return name_; }
    NSObject* object() const { return object_; }
    NSDictionary* userInfo() const { return userInfo_; }
    std::string description() const override;

private:
    std::string name_;
    // Held by reference, so the sender stays alive as long as the notification does.
    Ref<NSObject> object_;
    // Null when the post carried no user info.
    Ref<NSDictionary> userInfo_;
};
