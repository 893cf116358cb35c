#include <gtest/gtest.h>

#include <random>
#include <unordered_map>
#include <vector>

#include "Support/ccTargetTable.h"

// Against a reference map, through growth and removals that shift runs of
// neighbours back: keys one object apart (as a game makes them), a page
// apart (the same offset in every page), and scattered.
TEST(TargetTable, FindsWhatIsInAndNothingElse) {
    struct Case {
        const char* name;
        size_t stride;
    };
    const Case cases[] = {{"neighbours", 48}, {"one a page", 4096}, {"scattered", 0}};
    std::vector<char> arena(64 << 20);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::mt19937 random(11);
        std::vector<const void*> keys;
        for (size_t i = 0; i < 12000; ++i) {
            const size_t at = c.stride ? i * c.stride % arena.size() : random() % arena.size();
            keys.push_back(&arena[at]);
        }
        ccTargetTable<int> table;
        std::unordered_map<const void*, int*> reference;
        std::vector<int> records(keys.size());
        auto agree = [&] {
            ASSERT_EQ(table.size(), reference.size());
            for (size_t i = 0; i < keys.size(); ++i) {
                auto it = reference.find(keys[i]);
                ASSERT_EQ(table.find(keys[i]), it == reference.end() ? nullptr : it->second) << i;
            }
        };
        for (size_t i = 0; i < keys.size(); ++i) {
            if (reference.count(keys[i])) continue;
            table.insert(keys[i], &records[i]);
            reference[keys[i]] = &records[i];
        }
        agree();
        for (size_t i = 0; i < keys.size(); i += 3) {
            table.erase(keys[i]);
            reference.erase(keys[i]);
        }
        int outside = 0;
        table.erase(&outside);  // not in: nothing happens
        agree();
        for (size_t i = 0; i < keys.size(); ++i) {
            table.erase(keys[i]);
            reference.erase(keys[i]);
        }
        agree();
        EXPECT_EQ(table.find(keys[0]), nullptr);
    }
}
