#include "GKScore.h"

#include "Foundation/NSDate.h"
#include "GKGameCenterStandIn.h"

NS_IMPLEMENT_CLASS(GKScore, NSObject)

GKScore* GKScore::scoreWithCategory(const std::string& category) {
    return NSMakeAutoreleased<GKScore>([&](GKScore* s) { return s->initWithCategory(category); });
}

bool GKScore::initWithCategory(const std::string& category) {
    if (!NSObject::init()) return false;
    category_ = category;
    date_ = NSDate::date()->timeIntervalSince1970();
    return true;
}

std::string GKScore::formattedValue() const {
    // With no text set, a value of 1200 reads as "1200".
    return formattedValue_.empty() ? std::to_string(value_) : formattedValue_;
}

void GKScore::reportScoreWithCompletionHandler(const std::function<void(const std::string& error)>& handler) {
    const std::string error = GKGameCenterStandIn::reportOutcome();
    // A refused score is not recorded, though its handler still gets the error.
    if (error.empty()) GKGameCenterStandIn::recordScore({category_, value_, 0});
    GKGameCenterStandIn::complete([handler, error] {
        if (handler) handler(error);
    });
}
