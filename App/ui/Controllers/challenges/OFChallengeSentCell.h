#pragma once
// A challenge the local player sent, as one row ("ChallengeSent"): views by
// tag, 1 the challenge's icon, 2 its title, 3 its description.
#include "OFTableCellHelper.h"

class OFChallengeSentCell : public OFTableCellHelper {
    NS_CLASS(OFChallengeSentCell, OFTableCellHelper)

    void onResourceChanged(NSObject* resource) override;
};
