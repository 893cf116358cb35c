#include "OFOnlineStatusCell.h"

#include "Foundation/NSStringFormat.h"

NS_IMPLEMENT_CLASS(OFOnlineStatusCell, OFTableCellHelper,
    cls.field("statusLabel", &OFOnlineStatusCell::mStatusLabel);
)

OFOnlineStatusCell::~OFOnlineStatusCell() = default;

void OFOnlineStatusCell::onResourceChanged(NSObject* resource) {
    auto* status = dynamic_cast<OFOnlineStatus*>(resource);
    if (!status) return;
    mStatus = status;
    // The name is data: it goes in as text, never as the format.
    const std::string name = status->user() ? status->user()->name() : std::string();
    if (mStatusLabel)
        mStatusLabel->setText(NSFormat("%@ is %@", name, std::string(status->isOnline() ? "ONLINE" : "offline")));
}
