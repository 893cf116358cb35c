#pragma once
// Passes mute and enable switches on to a set of members (objects that
// adopt CDAudioInterruptProtocol), retaining them.
#include <vector>

#include "CDAudioInterruptProtocol.h"
#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"

class CDAudioInterruptTargetGroup : public NSObject, public CDAudioInterruptProtocol {
    NS_CLASS(CDAudioInterruptTargetGroup, NSObject)

    bool init() override;
    // Hands the member the group's current mute and enabled values, then
    // appends it. An object that does not adopt the protocol is ignored.
    void addAudioInterruptTarget(NSObject* target);
    // Removes that very object.
    void removeAudioInterruptTarget(NSObject* target);

    bool mute() const override { return mute_; }
    void setMute(bool mute) override;
    bool enabled() const override { return enabled_; }
    void setEnabled(bool enabled) override;

private:
    bool mute_ = false;
    bool enabled_ = true;
    std::vector<Ref<NSObject>> children_;
};
