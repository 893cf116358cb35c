/*
 * Gives store tests a base class that starts the client before each test body, feeds leaderboard
 * definitions in through the service and reads the results back with plain SQL. define() turns
 * Board values into sync objects by way of board() and passes them to OFLeaderboardService; rows()
 * and count() then query the client's general connection. The helpers keep no state, so they see
 * whichever store is open and need a started client. Row has equality and a stream operator, so a
 * test can compare or print a whole list.
 */
#pragma once
// A started client in a scratch home with its offline store open, and the
// helpers the store tests share: leaderboard definitions made as the
// bootstrap would hand them over, and the rows of the store read back.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include <sqlite3.h>

#include "../core/FreshClientHome.h"
#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSMutableArray.h"
#include "OFLeaderboardAggregation.h"
#include "OFLeaderboardService.h"
#include "OFLeaderboard_Sync.h"
#include "OFOfflineStore.h"
#include "OFSqlQuery.h"
#include "OFUser.h"

class OfflineStoreFixture : public ::testing::Test {
protected:
    // The home_ member is built with the fixture object, before SetUp runs, so the client starts
    // inside the scratch home. A derived fixture that overrides this has to call it.
    void SetUp() override { FreshClientHome::start(); }

    // The defaults describe a plain live board where high scores win, so a test names just what
    // differs: {"5", false} is a board where low scores win. The fields are filled by position,
    // and swapped flags would still compile.
    struct Board {
        std::string id;
        bool descending = true;
        bool allowLower = false;
        bool aggregate = false;
        bool active = true;
        bool visible = true;
    };
    static OFLeaderboard_Sync* board(const Board& b) {
        OFLeaderboard_Sync* s = NSCreate<OFLeaderboard_Sync>();
        s->setResourceId(b.id);
        s->name = "board " + b.id;
        s->descendingSortOrder = b.descending;
        s->allowPostingLowerScores = b.allowLower;
        s->isAggregate = b.aggregate;
        s->active = b.active;
        s->visible = b.visible;
        // The widest range of versions, so no client version hides the board from a test by
        // accident.
        s->startVersion = "0000.00.00";
        s->endVersion = "9999.99.99";
        return s;
    }
    // Each aggregation pair is the aggregate board's id followed by the id of the board that
    // pushes its changes to it. A failed ASSERT here returns from define() alone; the test body
    // goes on.
    static void define(std::initializer_list<Board> boards,
                       std::initializer_list<std::pair<std::string, std::string>> aggregations = {}) {
        NSMutableArray* list = NSMutableArray::array();
        for (const Board& b : boards) list->addObject(board(b));
        NSMutableArray* aggs = NSMutableArray::array();
        for (const auto& a : aggregations) {
            OFLeaderboardAggregation* agg = NSCreate<OFLeaderboardAggregation>();
            agg->aggregateLeaderboardId = a.first;
            agg->leaderboardPushingChangesId = a.second;
            aggs->addObject(agg);
        }
        ASSERT_TRUE(OFLeaderboardService::synchLeaderboardsList(list, aggs, {}, false));
    }

public:
    // Public because the stream operator at the end of the header names this type from outside the
    // class.
    struct Row {
        int64_t score;
        bool pending;
        std::string displayText;
        bool operator==(const Row& o) const {
            return score == o.score && pending == o.pending && displayText == o.displayText;
        }
    };
protected:
    // Best first in the given order.
    static std::vector<Row> rows(const std::string& leaderboardId, const std::string& userId, bool descending = true) {
        std::vector<Row> out;
        OFOfflineStore::guardedVoid("test", [&] {
            OFSqlQuery* q = OFOfflineStore::statement(
                OFOfflineStore::generalConnection(),
                std::string("SELECT score, server_sync_at IS NULL AS pending, display_text FROM high_scores WHERE "
                            "leaderboard_id = :lb AND user_id = :user ORDER BY score ") +
                    (descending ? "DESC" : "ASC"));
            q->bind("lb", leaderboardId);
            q->bind("user", userId);
            for (bool row = q->execute(); row; row = q->execute())
                out.push_back({q->int64Value("score"), q->boolValue("pending"), q->stringValue("display_text")});
            q->reset();
        });
        return out;
    }
    // The query has to call its result n. A result of -1 means that it did not run to the end, as
    // distinct from a count of 0.
    static int count(const std::string& sql) {
        int n = -1;
        OFOfflineStore::guardedVoid("test", [&] {
            OFSqlQuery* q = OFOfflineStore::statement(OFOfflineStore::generalConnection(), sql);
            n = q->execute() ? q->intValue("n") : 0;
            q->reset();
        });
        return n;
    }
    static void exec(const std::string& sql) {
        OFOfflineStore::guardedVoid("test", [&] { OFOfflineStore::execute(OFOfflineStore::generalConnection(), sql); });
    }
    static void signIn(const std::string& id, int gamerScore = 0) {
        OFUser* user = NSCreate<OFUser>();
        user->setResourceId(id);
        user->setName("player " + id);
        user->setGamerScore(gamerScore);
        VuzoVedev::setLocalUser(user);
    }

    FreshClientHome home_;
};

// A row of 420, pending, with text x prints as: 420 pending 'x'; and the next row follows on the
// same line. It is inline because several test sources may include this header.
inline std::ostream& operator<<(std::ostream& os, const std::vector<OfflineStoreFixture::Row>& rows) {
    for (const auto& r : rows) os << r.score << (r.pending ? " pending" : " settled") << " '" << r.displayText << "'; ";
    return os;
}
