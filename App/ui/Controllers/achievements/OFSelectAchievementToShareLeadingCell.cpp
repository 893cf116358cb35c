/*
 * Fills the summary row by counting the local achievements itself, ignoring the resource it is
 * given, so it does not depend on the picker's own counts.
 */
#include "OFSelectAchievementToShareLeadingCell.h"

#include <string>

#include "Foundation/NSArray.h"
#include "OFAchievement.h"
#include "OFGameProfilePageInfo.h"
#include "OFImageLoader.h"
#include "VuzoVedev.h"

NS_IMPLEMENT_CLASS(OFSelectAchievementToShareLeadingCell, OFTableCellHelper,
    cls.field("gameIcon", &OFSelectAchievementToShareLeadingCell::mGameIcon);
    cls.field("label", &OFSelectAchievementToShareLeadingCell::mLabel);
)

OFSelectAchievementToShareLeadingCell::~OFSelectAchievementToShareLeadingCell() = default;

void OFSelectAchievementToShareLeadingCell::onResourceChanged(NSObject*) {
    unsigned total = 0, unlocked = 0;
    // Without a list the label reads "0 out of 0 achievements unlocked".
    if (NSArray* all = OFAchievement::achievements())
        for (NSObject* o : *all) {
            // Counted before the type test, so the total matches the picker's, which is the list's
            // whole count; unlocked again means exactly 100 percent.
            ++total;
            if (auto* a = dynamic_cast<OFAchievement*>(o); a && a->percentComplete == 100.0) ++unlocked;
        }
    if (mLabel)
        mLabel->setText(std::to_string(unlocked) + " out of " + std::to_string(total) + " achievements unlocked");
    if (mGameIcon) {
        mGameIcon->setDefaultImage(OFImageLoader::loadImage("OFUnlockedAchievementIcon.png"));
        OFGameProfilePageInfo* local = VuzoVedev::localGameProfileInfo();
        mGameIcon->setImageUrl(local ? local->iconUrl() : std::string());
    }
}
