#include "OFTickerProxy.h"

#include "VuzoVedev.h"

NS_IMPLEMENT_CLASS(OFTickerProxy, NSObject)

OFTickerProxy* OFTickerProxy::instance() {
    // Made on first use and kept for the process.
    static OFTickerProxy* shared = NSRetain(NSCreate<OFTickerProxy>());
    return shared;
}

void OFTickerProxy::getNextMessage(OFTickerProxyRecipient* recipient) {
    OFTickerProxy* self = instance();
    if (!self->hasList_) {
        self->recipient_ = recipient;
        self->kick();
        return;
    }
    self->serve(recipient);
}

void OFTickerProxy::queueNewMessage(const std::string& message) {
    OFTickerProxy* self = instance();
    self->hasList_ = true;
    self->tickerMessages_.insert(self->tickerMessages_.begin(), message);
}

void OFTickerProxy::neverMind(OFTickerProxyRecipient* recipient) {
    OFTickerProxy* self = instance();
    if (self->recipient_ == recipient) self->recipient_ = nullptr;
}

void OFTickerProxy::serve(OFTickerProxyRecipient* recipient) {
    if (currMessageIndex_ >= tickerMessages_.size()) currMessageIndex_ = 0;
    if (tickerMessages_.empty() || !recipient) return;
    const std::string message = tickerMessages_[currMessageIndex_++];
    recipient->newTickerMessage(message);
}

void OFTickerProxy::kick() {
    // The download itself comes with the ticker service's client; offline nothing is fetched.
    if (!VuzoVedev::isOnline()) return;
}

void OFTickerProxy::_tickerMessagesReceived(const std::vector<std::string>& messages) {
    tickerMessages_ = messages;
    hasList_ = true;
    if (OFTickerProxyRecipient* waiting = recipient_) {
        recipient_ = nullptr;
        serve(waiting);
    }
}

void OFTickerProxy::reset() {
    tickerMessages_.clear();
    hasList_ = false;
    currMessageIndex_ = 0;
    recipient_ = nullptr;
}
