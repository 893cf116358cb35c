#pragma once
// One score of a batched submission, as it is written to the request.
#include <cstdint>
#include <string>

#include "Foundation/NSData.h"
#include "Foundation/NSDate.h"
#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"
#include "OFISerializer.h"

class OFHighScoreBatchEntry : public NSObject, public OFISerialized {
    NS_CLASS(OFHighScoreBatchEntry, NSObject)

    static OFHighScoreBatchEntry* entry(const std::string& leaderboardId, const std::string& displayText,
                                        const std::string& customData, NSData* blob, NSDate* gameCenterDate,
                                        int64_t score);
    bool initWithLeaderboardId(const std::string& leaderboardId, const std::string& displayText,
                               const std::string& customData, NSData* blob, NSDate* gameCenterDate, int64_t score);

    // "leaderboard_id", "score", then "display_text" and "custom_data" when
    // set, "has_blob", and "gamecenter_timestamp" when a date is set.
    void serializeToOFISerializer(OFISerializer* serializer) override;

    std::string leaderboardId, displayText, customData;
    Ref<NSData> blob;
    Ref<NSDate> gameCenterDate;
    int64_t score = 0;
};
