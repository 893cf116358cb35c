/*
 * Registrations sit in one ordered list guarded by a lock. A post copies the matching ones under
 * the lock, then calls them one by one with the lock released, checking before each call that the
 * registration still exists.
 */
#include "Foundation/NSNotificationCenter.h"

#include <algorithm>

NS_IMPLEMENT_CLASS(NSNotificationCenter, NSObject)

namespace {
// The object answered as the token of a block observer.
class NSObserverToken : public NSObject {
    NS_CLASS(NSObserverToken, NSObject)
};
}  // namespace
NS_IMPLEMENT_CLASS(NSObserverToken, NSObject)

NSNotificationCenter* NSNotificationCenter::defaultCenter() {
    // Created on first use and never deleted, so it stays usable while other statics are being
    // destroyed at exit.
    static NSNotificationCenter* center = new NSNotificationCenter();
    return center;
}

void NSNotificationCenter::addObserver(NSObject* observer, SEL selector, const std::string& name, NSObject* object) {
    if (!observer || !selector) return;
    std::lock_guard g(lock_);
    // Ids count up and are not reused, so registering again after a removal gives a new id.
    // Registering twice makes two entries and two calls per post.
    entries_.push_back(Entry{nextId_++, observer, selector, name, object, nullptr, nullptr});
}

NSObject* NSNotificationCenter::addObserverForName(const std::string& name, NSObject* object,
                                                   std::function<void(NSNotification*)> block) {
    auto* token = NSCreate<NSObserverToken>();
    std::lock_guard g(lock_);
    // The token is both the observer pointer to match on and a counted reference, so the entry
    // keeps it alive until it is removed.
    entries_.push_back(Entry{nextId_++, token, nullptr, name, object, std::move(block), Ref<NSObject>(token)});
    return token;
}

void NSNotificationCenter::removeObserver(NSObject* observer) {
    // Declared before the guard, so it is destroyed after the unlock and the releases run without
    // the lock.
    std::vector<Entry> removed;  // released outside the erase, in case a token's last owner is us
    std::lock_guard g(lock_);
    for (auto& e : entries_)
        if (e.observer == observer) removed.push_back(std::move(e));
    // Moving an entry only copies its raw observer pointer, so the moved-from entries still match
    // here.
    std::erase_if(entries_, [&](const Entry& e) { return e.observer == observer; });
}

void NSNotificationCenter::removeObserver(NSObject* observer, const std::string& name, NSObject* object) {
    std::lock_guard g(lock_);
    std::erase_if(entries_, [&](const Entry& e) {
        // An empty name or null object matches anything. Removing with name "A" leaves an entry
        // that was registered with an empty name.
        return e.observer == observer && (name.empty() || e.name == name) && (!object || e.object == object);
    });
}

// The caller must hold the lock.
bool NSNotificationCenter::isLive(uint64_t id) const {
    return std::any_of(entries_.begin(), entries_.end(), [id](const Entry& e) { return e.id == id; });
}

void NSNotificationCenter::postNotification(NSNotification* n) {
    if (!n) return;
    // Keeps the notification alive if an observer drops the last other reference to it.
    Ref<NSNotification> keep(n);
    // The copies own their block and token, so a block can remove its own registration while
    // running. Observers added during the post are not in this list and wait for the next one.
    std::vector<Entry> matching;
    {
        std::lock_guard g(lock_);
        for (const auto& e : entries_)
            if ((e.name.empty() || e.name == n->name()) && (!e.object || e.object == n->object()))
                matching.push_back(e);
    }
    for (const auto& e : matching) {
        {
            std::lock_guard g(lock_);
            // If A and B match and A removes B, the id of B is gone from the list and B is
            // skipped.
            if (!isLive(e.id)) continue;  // removed by an earlier observer of this post
        }
        if (e.block)
            e.block(n);
        else
            e.observer->performSelector(e.selector, NSArg(static_cast<NSObject*>(n)));
    }
}

void NSNotificationCenter::postNotificationName(const std::string& name, NSObject* object, NSDictionary* userInfo) {
    postNotification(NSNotification::notificationWithName(name, object, userInfo));
}

std::size_t NSNotificationCenter::observerCount() const {
    std::lock_guard g(lock_);
    return entries_.size();
}
