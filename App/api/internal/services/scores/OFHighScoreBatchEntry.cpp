/*
 * Carries one score of a batch from the caller to the request. The factory builds an autoreleased
 * entry through the initialiser, and the serializer later writes the fields under their request
 * keys. Texts that are empty and a date that is not set are left out instead of being sent blank.
 */
#include "OFHighScoreBatchEntry.h"

#include "OFOfflineStore.h"

NS_IMPLEMENT_CLASS(OFHighScoreBatchEntry, NSObject)

OFHighScoreBatchEntry* OFHighScoreBatchEntry::entry(const std::string& leaderboardId, const std::string& displayText,
                                                    const std::string& customData, NSData* blob, NSDate* date,
                                                    int64_t score) {
    return NSMakeAutoreleased<OFHighScoreBatchEntry>([&](OFHighScoreBatchEntry* e) {
        return e->initWithLeaderboardId(leaderboardId, displayText, customData, blob, date, score);
    });
}

bool OFHighScoreBatchEntry::initWithLeaderboardId(const std::string& id, const std::string& text,
                                                  const std::string& data, NSData* b, NSDate* date, int64_t s) {
    if (!NSObject::init()) return false;
    leaderboardId = id;
    displayText = text;
    customData = data;
    blob = b;
    gameCenterDate = date;
    score = s;
    return true;
}

void OFHighScoreBatchEntry::serializeToOFISerializer(OFISerializer* serializer) {
    serializer->ioNSStringToKey("leaderboard_id", leaderboardId);
    serializer->ioInt64ToKey("score", score);
    if (!displayText.empty()) serializer->ioNSStringToKey("display_text", displayText);
    if (!customData.empty()) serializer->ioNSStringToKey("custom_data", customData);
    // Only the presence of a blob is announced here; its bytes travel in a separate upload. A blob
    // of length 0 is announced as false.
    serializer->ioBoolToKey("has_blob", blob && blob->length() > 0);
    if (gameCenterDate)
        serializer->ioNSStringToKey("gamecenter_timestamp", OFOfflineStore::secondsText(gameCenterDate.get()));
}
