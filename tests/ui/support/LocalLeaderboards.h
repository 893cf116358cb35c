#pragma once
// The client's offline store in memory, holding the given leaderboards
// (id, name) as a bootstrap would hand them over, for one test; the store
// the client had before is used again afterwards.
#include <sqlite3.h>

#include <initializer_list>
#include <string>
#include <utility>

#include "Foundation/NSMutableArray.h"
#include "OFLeaderboardService.h"
#include "OFLeaderboard_Sync.h"
#include "OFOfflineService.h"
#include "OFOfflineStore.h"

class LocalLeaderboards {
public:
    explicit LocalLeaderboards(std::initializer_list<std::pair<std::string, std::string>> list) {
        sqlite3_open(":memory:", &db_);
        OFOfflineStore::useConnections(db_, db_);
        OFOfflineService::setupOfflineSupport();
        NSMutableArray* boards = NSMutableArray::array();
        for (const auto& [id, name] : list) {
            OFLeaderboard_Sync* board = NSCreate<OFLeaderboard_Sync>();
            board->setResourceId(id);
            board->name = name;
            board->descendingSortOrder = true;
            board->active = board->visible = true;
            board->startVersion = "0000.00.00";
            board->endVersion = "9999.99.99";
            boards->addObject(board);
        }
        ok_ = OFLeaderboardService::synchLeaderboardsList(boards, NSMutableArray::array(), {}, false);
    }
    ~LocalLeaderboards() {
        OFOfflineStore::useConnections(nullptr, nullptr);
        sqlite3_close(db_);
    }
    LocalLeaderboards(const LocalLeaderboards&) = delete;
    LocalLeaderboards& operator=(const LocalLeaderboards&) = delete;

    bool ok() const { return ok_; }

private:
    sqlite3* db_ = nullptr;
    bool ok_ = false;
};
