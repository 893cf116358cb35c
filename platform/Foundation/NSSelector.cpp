/*
 * Interns selector names in one process-wide table under a lock, so a selector can be compared by
 * address.
 */
#include "Foundation/NSSelector.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <unordered_map>

unsigned NSSelectorRecord::argumentCount() const {
    // Counts colons, so "move:to:" gives 2 and "stop" gives 0.
    return static_cast<unsigned>(std::count(name_.begin(), name_.end(), ':'));
}

namespace {
struct SelectorTable {
    std::mutex lock;
    std::unordered_map<std::string, std::unique_ptr<NSSelectorRecord>> byName;
};
SelectorTable& selectorTable() {
    static SelectorTable* t = new SelectorTable;  // outlives every static user
    return *t;
}
}  // namespace

SEL NSSelectorFromString(std::string_view name) {
    if (name.empty()) return nullptr;
    auto& t = selectorTable();
    std::lock_guard g(t.lock);
    // A new name gets a null slot, filled before the lock is released; the record is its own heap
    // object, so its address survives rehashing.
    auto [it, inserted] = t.byName.try_emplace(std::string(name));
    if (inserted) it->second = std::make_unique<NSSelectorRecord>(std::string(name));
    return it->second.get();
}

std::string NSStringFromSelector(SEL sel) { return sel ? sel->name() : std::string(); }
