/*
 * Fills a leaderboard definition from either of two sources: parsed resource text, through the
 * setters named in dataDictionary(), or a row of the local table, through initWithLocalSQL(). Only
 * the parsed route can bring a score, its date and its texts. The date arrives with a zone suffix,
 * which dateFromZonedText() turns into an absolute time.
 */
#include "OFLeaderboard_Sync.h"

#include <cstdlib>

#include "Foundation/NSDate.h"
#include "Foundation/NSMutableDictionary.h"
#include "OFDateFormatter.h"
#include "OFLeaderboardService.h"
#include "OFResourceField.h"
#include "OFSqlQuery.h"

NS_IMPLEMENT_CLASS(OFLeaderboard_Sync, OFResource,
    cls.method("setName:", &OFLeaderboard_Sync::setName);
    cls.method("setActive:", &OFLeaderboard_Sync::setActive);
    cls.method("setAllowPostingLowerScores:", &OFLeaderboard_Sync::setAllowPostingLowerScores);
    cls.method("setDescendingSortOrder:", &OFLeaderboard_Sync::setDescendingSortOrder);
    cls.method("setIsAggregate:", &OFLeaderboard_Sync::setIsAggregate);
    cls.method("setVisible:", &OFLeaderboard_Sync::setVisible);
    cls.method("setStartVersion:", &OFLeaderboard_Sync::setStartVersion);
    cls.method("setEndVersion:", &OFLeaderboard_Sync::setEndVersion);
    cls.method("setScore:", &OFLeaderboard_Sync::setScore);
    cls.method("setReachedAt:", &OFLeaderboard_Sync::setReachedAt);
    cls.method("setDisplayText:", &OFLeaderboard_Sync::setDisplayText);
    cls.method("setCustomData:", &OFLeaderboard_Sync::setCustomData);)

OFService* OFLeaderboard_Sync::service() const { return OFLeaderboardService::sharedInstance(); }

NSDictionary* OFLeaderboard_Sync::dataDictionary() const {
    static NSMutableDictionary* map = [] {
        auto* m = static_cast<NSMutableDictionary*>(NSMutableDictionary::dictionary()->retain());
        // The selector text must match a name registered with cls.method above, including the
        // trailing colon, since the setter is looked up by that name.
        auto add = [&](const char* key, const char* setter) {
            m->setObject(OFResourceField::fieldSetter(sel(setter)), key);
        };
        add("name", "setName:");
        add("active", "setActive:");
        add("allow_posting_lower_scores", "setAllowPostingLowerScores:");
        add("descending_sort_order", "setDescendingSortOrder:");
        add("is_aggregate", "setIsAggregate:");
        add("visible", "setVisible:");
        add("start_version", "setStartVersion:");
        add("end_version", "setEndVersion:");
        add("score", "setScore:");
        add("reached_at", "setReachedAt:");
        add("display_text", "setDisplayText:");
        add("custom_data", "setCustomData:");
        return m;
    }();
    return map;
}

// Columns are read by name, so the query behind the row has to supply each one used here. The row
// is only read, not stepped or reset; that stays with the caller.
bool OFLeaderboard_Sync::initWithLocalSQL(OFSqlQuery* row) {
    if (!OFResource::init()) return false;
    setResourceId(row->stringValue("id"));
    name = row->stringValue("name");
    active = row->boolValue("active");
    allowPostingLowerScores = row->boolValue("allow_posting_lower_scores");
    descendingSortOrder = row->boolValue("descending_sort_order");
    isAggregate = row->boolValue("is_aggregate");
    visible = row->boolValue("visible");
    startVersion = row->stringValue("start_version");
    endVersion = row->stringValue("end_version");
    return true;
}

// The first 19 characters are read as a GMT clock time, then corrected by whatever zone follows.
// An unknown suffix gives null rather than a guessed time.
NSDate* OFLeaderboard_Sync::dateFromZonedText(const std::string& text) {
    if (text.size() < 19) return nullptr;
    NSDate* base = OFDateFormatter::formatterWithFormat("yyyy-MM-dd HH:mm:ss", 0)->dateFromString(text.substr(0, 19));
    if (!base) return nullptr;
    const std::string zone = text.substr(19);
    if (zone.empty() || zone == " GMT" || zone == " UTC" || zone == " Z") return base;
    // The sign must follow a space and be followed by exactly four digits, so " +0530" is accepted
    // while "+0530" and " +05:30" give null.
    if (zone.size() == 6 && zone[0] == ' ' && (zone[1] == '+' || zone[1] == '-')) {
        for (std::size_t i = 2; i < 6; ++i)
            if (zone[i] < '0' || zone[i] > '9') return nullptr;
        const int hours = (zone[2] - '0') * 10 + (zone[3] - '0');
        const int minutes = (zone[4] - '0') * 10 + (zone[5] - '0');
        // For " +0530" this is 5 * 3600 + 30 * 60 = 19800 seconds; for " -0800" it is -28800.
        const int offset = (hours * 3600 + minutes * 60) * (zone[1] == '-' ? -1 : 1);
        // Local time east of GMT is ahead of it, hence the subtraction: 12:00:00 +0530 becomes
        // 06:30:00 GMT, and 12:00:00 -0800 becomes 20:00:00 GMT.
        return NSDate::dateWithTimeIntervalSince1970(base->timeIntervalSince1970() - offset);
    }
    return nullptr;
}

// Text that cannot be read stores null, replacing any date set before.
void OFLeaderboard_Sync::setReachedAt(const std::string& v) { reachedAt = dateFromZonedText(v); }
