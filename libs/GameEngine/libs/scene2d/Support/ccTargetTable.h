#pragma once
// A hash table from an object's address to a record, for the scheduler's
// per-target look-ups: open addressing with the keys in the slots, so that a
// look-up touches one slot (rarely a few neighbours) instead of a chain of
// scattered records; nearby objects get nearby slots, so that walking many
// targets stays within the caches; and a table keeps its room when it
// empties, so that filling it again allocates nothing.
//
// It does not keep an order: the records themselves are linked in insertion
// order by their owner.
#include <cstddef>
#include <cstdint>
#include <vector>

template <class Record>
class ccTargetTable {
public:
    Record* find(const void* key) const {
        if (count_ == 0) return nullptr;
        for (size_t i = slotOf(key);; i = (i + 1) & mask_) {
            const Slot& s = slots_[i];
            if (s.key == key) return s.record;
            if (!s.key) return nullptr;
        }
    }

    // The key must not be in the table yet.
    void insert(const void* key, Record* record) {
        if ((count_ + 1) * 2 > slots_.size()) grow();
        size_t i = slotOf(key);
        while (slots_[i].key) i = (i + 1) & mask_;
        slots_[i] = {key, record};
        ++count_;
    }

    void erase(const void* key) {
        if (count_ == 0) return;
        size_t i = slotOf(key);
        while (slots_[i].key != key) {
            if (!slots_[i].key) return;
            i = (i + 1) & mask_;
        }
        // Backward shift: later members of the run move into the hole when
        // their home slot does not lie between the hole and them.
        for (size_t j = (i + 1) & mask_; slots_[j].key; j = (j + 1) & mask_) {
            const size_t home = slotOf(slots_[j].key);
            const bool stays = i <= j ? (i < home && home <= j) : (i < home || home <= j);
            if (stays) continue;
            slots_[i] = slots_[j];
            i = j;
        }
        slots_[i] = {};
        --count_;
    }

    size_t size() const { return count_; }

private:
    struct Slot {
        const void* key = nullptr;
        Record* record = nullptr;
    };

    size_t slotOf(const void* key) const {
        const uint64_t a = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(key));
        if (shift_ >= 56) return static_cast<size_t>((a >> 4) * 0x9E3779B97F4A7C15ull >> shift_);
        // Objects made one after another lie near each other, and game code
        // walks them in that order: their slots stay near each other too, in
        // runs of up to 256 per 4 KB page, while the pages themselves are
        // spread over the table (Fibonacci hashing of the page number).
        const uint64_t page = (a >> 12) * 0x9E3779B97F4A7C15ull >> (shift_ + 8);
        return static_cast<size_t>((page << 8) | ((a >> 4) & 0xFF));
    }

    void grow() {
        std::vector<Slot> old;
        old.swap(slots_);
        const size_t capacity = old.empty() ? 16 : old.size() * 2;
        slots_.assign(capacity, Slot{});
        mask_ = capacity - 1;
        shift_ = 64;
        for (size_t c = capacity; c > 1; c >>= 1) --shift_;
        count_ = 0;
        for (const Slot& s : old)
            if (s.key) insert(s.key, s.record);
    }

    std::vector<Slot> slots_;
    size_t count_ = 0;
    size_t mask_ = 0;
    unsigned shift_ = 64;
};
