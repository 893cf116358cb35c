#pragma once
// One player who received a challenge, on the detail screen ("ChallengeDetail"
// cell): views by tag, 1 their picture, 2 their name, 4 the result icon once
// completed, 5 the result or "Challenge not completed yet.", 7 the attempts
// of a multi-attempt challenge.
#include <string>

#include "OFTableCellHelper.h"

class OFChallengeDetailCell : public OFTableCellHelper {
    NS_CLASS(OFChallengeDetailCell, OFTableCellHelper)

    void onResourceChanged(NSObject* resource) override;
    // "1 try", "2 tries"; "" when no line is shown.
    static std::string attemptsText(bool multiAttempt, unsigned attempts);
};
