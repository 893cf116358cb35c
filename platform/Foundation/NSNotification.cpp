/*
 * Creates a notification and fills its private fields directly, and gives a one-line text of it.
 */
#include "Foundation/NSNotification.h"

#include "Foundation/NSStringFormat.h"

NS_IMPLEMENT_CLASS(NSNotification, NSObject)

NSNotification* NSNotification::notificationWithName(const std::string& name, NSObject* object,
                                                     NSDictionary* userInfo) {
    auto* n = NSCreate<NSNotification>();
    n->name_ = name;
    n->object_ = object;
    n->userInfo_ = userInfo;
    return n;
}

std::string NSNotification::description() const {
    // The text shows the name and the sender but leaves out the user info.
    return NSFormat("<NSNotification: name = %s, object = %@>", name_, object_.get());
}
