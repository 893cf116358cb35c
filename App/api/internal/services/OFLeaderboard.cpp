/*
 * Lets a leaderboard be filled in two ways: from a server reply or from a row of the local
 * database. For a reply, dataDictionary pairs an element name with a selector, and the class
 * registration ties that selector to a setter, so both tables must agree on the spelling. The
 * database path skips them and assigns the members directly.
 */
#include "OFLeaderboard.h"

#include "Foundation/NSMutableDictionary.h"
#include "OFHighScore.h"
#include "OFLeaderboardService.h"
#include "OFResourceField.h"
#include "OFSqlQuery.h"

NS_IMPLEMENT_CLASS(OFLeaderboard, OFResource,
    cls.method("setName:", &OFLeaderboard::setName);
    cls.method("setDescendingSortOrder:", &OFLeaderboard::setDescendingSortOrder);
    cls.method("setCurrentUserScore:", &OFLeaderboard::setCurrentUserScore);
    cls.method("setComparedUserScore:", &OFLeaderboard::setComparedUserScore);)

OFService* OFLeaderboard::service() const { return OFLeaderboardService::sharedInstance(); }

NSDictionary* OFLeaderboard::dataDictionary() const {
    // Built on the first call and shared by all leaderboards; retain() keeps the dictionary past
    // the autorelease pool it was created in.
    static NSMutableDictionary* map = [] {
        auto* m = static_cast<NSMutableDictionary*>(NSMutableDictionary::dictionary()->retain());
        m->setObject(OFResourceField::fieldSetter(sel("setName:")), "name");
        m->setObject(OFResourceField::fieldSetter(sel("setDescendingSortOrder:")), "descending_sort_order");
        // Nested scores are parsed as OFHighScore objects, and no getter selector is given for
        // them.
        m->setObject(OFResourceField::nestedResourceSetter(sel("setCurrentUserScore:"), nullptr,
                                                           OFHighScore::staticClass()),
                     "current_user_high_score");
        m->setObject(OFResourceField::nestedResourceSetter(sel("setComparedUserScore:"), nullptr,
                                                           OFHighScore::staticClass()),
                     "compared_user_high_score");
        return m;
    }();
    return map;
}

bool OFLeaderboard::initWithLocalSQL(OFSqlQuery* row, OFHighScore* localUserScore, OFHighScore* comparedScore) {
    if (!OFResource::init()) return false;
    name = row->stringValue("name");
    setResourceId(row->stringValue("id"));
    // Any non-zero integer means descending, so 1 gives true and 0 gives false.
    descendingScoreOrder = row->intValue("descending_sort_order") != 0;
    currentUserScore = localUserScore;
    // A null score here leaves isComparison() false.
    comparedUserScore = comparedScore;
    return true;
}

void OFLeaderboard::setCurrentUserScore(OFHighScore* s) { currentUserScore = s; }
void OFLeaderboard::setComparedUserScore(OFHighScore* s) { comparedUserScore = s; }
