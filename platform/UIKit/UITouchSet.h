#pragma once
// An unordered set of touches, each retained while in the set; the form in
// which touches reach views and their delegates. Iteration follows insertion.
#include <unordered_set>
#include <vector>

#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"

class UITouch;

class UITouchSet : public NSObject {
    NS_CLASS(UITouchSet, NSObject)

    static UITouchSet* set();
    static UITouchSet* setWithObject(UITouch* touch);

    unsigned count() const { return static_cast<unsigned>(touches_.size()); }
    // Some touch of the set, nullptr when empty.
    UITouch* anyObject() const;
    bool containsObject(const UITouch* touch) const;
    std::vector<UITouch*> allObjects() const;
    // Adding a touch already present or nullptr does nothing.
    void addObject(UITouch* touch);
    void removeObject(const UITouch* touch);
    void removeAllObjects() {
        touches_.clear();
        index_.clear();
    }

    NSObject* copyWithZone(void* zone) const override;
    NSObject* mutableCopyWithZone(void* zone) const override;
    bool isEqual(const NSObject* other) const override;
    std::string description() const override;

    class iterator {
    public:
        explicit iterator(std::vector<Ref<UITouch>>::const_iterator it) : it_(it) {}
        UITouch* operator*() const { return it_->get(); }
        iterator& operator++() {
            ++it_;
            return *this;
        }
        bool operator==(const iterator& o) const { return it_ == o.it_; }

    private:
        std::vector<Ref<UITouch>>::const_iterator it_;
    };
    iterator begin() const { return iterator(touches_.begin()); }
    iterator end() const { return iterator(touches_.end()); }

private:
    std::vector<Ref<UITouch>> touches_;
    // Membership in constant time: a set of every finger on the screen is
    // built for each delivery.
    std::unordered_set<const UITouch*> index_;
};
