#pragma once
// A challenge row ("ChallengeToUser"): the challenge's title and message, who
// sent it or to whom it went, and an icon for its state as the local player
// sees it: the result once completed, "new" for a received challenge not yet
// seen (which lowers the unviewed count, once per record, for this game's
// challenges). Views by tag: 1 the sent marker, 2 title, 3 message,
// 4 picture, 5 state icon, 8 "To"/"From".
#include "OFTableCellHelper.h"

class OFChallengeToUserCell : public OFTableCellHelper {
    NS_CLASS(OFChallengeToUserCell, OFTableCellHelper)

    void onResourceChanged(NSObject* resource) override;
    // The result a record shows from the local player's side: a recipient
    // other than the local player won when the local player lost, and the reverse.
    static int resultSeenByLocalUser(int result, bool recipientIsLocal);
};
