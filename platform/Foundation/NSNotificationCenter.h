#pragma once
// Notifications are delivered synchronously on the posting thread, in the
// order the observers registered. Registration and removal are thread-safe,
// and an observer removed during a post is not called afterwards. Observers
// are not retained: an observer removes itself before it goes.
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "Foundation/NSNotification.h"

class NSNotificationCenter : public NSObject {
    NS_CLASS(NSNotificationCenter, NSObject)

    static NSNotificationCenter* defaultCenter();

    // An empty name matches every name; a nullptr object matches every sender.
    // The selector takes the NSNotification* as its one argument.
    void addObserver(NSObject* observer, SEL selector, const std::string& name, NSObject* object);
    // Block form; answers a token that removeObserver accepts.
    NSObject* addObserverForName(const std::string& name, NSObject* object,
                                 std::function<void(NSNotification*)> block);

    void removeObserver(NSObject* observer);
    void removeObserver(NSObject* observer, const std::string& name, NSObject* object);

    void postNotification(NSNotification* notification);
    void postNotificationName(const std::string& name, NSObject* object, NSDictionary* userInfo = nullptr);

    std::size_t observerCount() const;

private:
    struct Entry {
        uint64_t id;
        NSObject* observer;  // not retained
        SEL selector;
        std::string name;
        NSObject* object;  // not retained
        std::function<void(NSNotification*)> block;
        Ref<NSObject> token;
    };
    bool isLive(uint64_t id) const;

    mutable std::recursive_mutex lock_;
    std::vector<Entry> entries_;
    uint64_t nextId_ = 1;
};
