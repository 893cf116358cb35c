#pragma once
// An immutable set of distinct objects, by isEqual and hash. Members are
// retained; enumeration follows the order in which members were first added.
// Lookup is by hash, O(1) on average. A member whose hash changes while it is
// in a set is not found any more, as with any hashed collection.
#include <cstdint>
#include <initializer_list>
#include <list>
#include <string>
#include <unordered_map>

#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"

class NSArray;

class NSSet : public NSObject {
    NS_CLASS(NSSet, NSObject)

protected:
    using MemberList = std::list<Ref<NSObject>>;
    struct HashByObject {
        std::size_t operator()(const NSObject* o) const { return o->hash(); }
    };
    struct EqualByObject {
        bool operator()(const NSObject* a, const NSObject* b) const { return a == b || a->isEqual(b); }
    };

public:
    class const_iterator {
    public:
        using value_type = NSObject*;
        using difference_type = std::ptrdiff_t;
        const_iterator() = default;
        const_iterator(const NSSet* set, MemberList::const_iterator it);
        NSObject* operator*() const;
        const_iterator& operator++();
        bool operator==(const const_iterator& o) const { return it_ == o.it_; }
        bool operator!=(const const_iterator& o) const { return it_ != o.it_; }

    private:
        const NSSet* set_ = nullptr;
        MemberList::const_iterator it_;
        uint64_t mutations_ = 0;
    };
    using iterator = const_iterator;

    // Autoreleased. nullptr members raise "NSInvalidArgumentException"; of
    // equal objects the first is kept.
    static NSSet* set();
    static NSSet* setWithObjects(std::initializer_list<NSObject*> objects);
    static NSSet* setWithArray(const NSArray* array);
    static NSSet* setWithSet(const NSSet* other);

    bool initWithObjects(std::initializer_list<NSObject*> objects);
    bool initWithArray(const NSArray* array);
    bool initWithSet(const NSSet* other);

    unsigned count() const { return static_cast<unsigned>(members_.size()); }
    bool empty() const { return members_.empty(); }
    bool containsObject(const NSObject* object) const { return member(object) != nullptr; }
    // The member equal to the object, or nullptr.
    NSObject* member(const NSObject* object) const;
    // The first member in order; nullptr when empty.
    NSObject* anyObject() const { return members_.empty() ? nullptr : members_.front().get(); }
    // Autoreleased, in order.
    NSArray* allObjects() const;

    bool isEqualToSet(const NSSet* other) const;
    bool isSubsetOfSet(const NSSet* other) const;

    const_iterator begin() const { return const_iterator(this, members_.begin()); }
    const_iterator end() const { return const_iterator(this, members_.end()); }

    bool isEqual(const NSObject* other) const override;
    std::size_t hash() const override { return members_.size(); }
    std::string description() const override;
    NSObject* copyWithZone(void*) const override;
    NSObject* mutableCopyWithZone(void*) const override;

protected:
    void checkUnchanged(uint64_t mutations) const;
    // Adds unless an equal member is present.
    void insert(NSObject* object, const char* method);
    Ref<NSObject> erase(const NSObject* object);
    // Raises for nullptr; factories check before they allocate.
    static void requireObjects(std::initializer_list<NSObject*> objects);

    MemberList members_;
    std::unordered_map<const NSObject*, MemberList::iterator, HashByObject, EqualByObject> index_;
    uint64_t mutations_ = 0;
};
