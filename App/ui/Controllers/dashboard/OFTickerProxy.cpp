/*
 * Hands out ticker messages one by one from a single shared list. getNextMessage serves at once
 * when a list exists; otherwise it parks the recipient and lets kick start the download, whose
 * answer fills the list and serves the one waiting. What counts is hasList_, not whether the list
 * has entries, so an empty answer also ends the downloading.
 */
#include "OFTickerProxy.h"

#include "OFInvocation.h"
#include "OFPaginatedSeries.h"
#include "OFTicker.h"
#include "OFTickerService.h"
#include "VuzoVedev.h"

NS_IMPLEMENT_CLASS(OFTickerProxy, NSObject,
    cls.method("_tickerMessagesRecieved:", &OFTickerProxy::_tickerMessagesRecieved);
    cls.method("_tickerDownloadFailed:", &OFTickerProxy::_tickerDownloadFailed);
)

OFTickerProxy* OFTickerProxy::instance() {
    // Made on first use and kept for the process.
    static OFTickerProxy* shared = NSRetain(NSCreate<OFTickerProxy>());
    return shared;
}

void OFTickerProxy::getNextMessage(OFTickerProxyRecipient* recipient) {
    OFTickerProxy* self = instance();
    if (!self->hasList_) {
        // There is room for one waiting recipient, so a later request takes the place of an
        // earlier one. The pointer is not owned: a recipient that goes away while waiting has to
        // call neverMind first.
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
    // The comparison keeps one recipient from cancelling another's wait.
    if (self->recipient_ == recipient) self->recipient_ = nullptr;
}

void OFTickerProxy::serve(OFTickerProxyRecipient* recipient) {
    // Wraps around: with three messages the index runs 0, 1, 2, and the 3 it then holds becomes 0
    // again.
    if (currMessageIndex_ >= tickerMessages_.size()) currMessageIndex_ = 0;
    if (tickerMessages_.empty() || !recipient) return;
    // The text is copied and the index moved on before the call out, because the recipient may
    // queue a message or ask for the next one from inside it.
    const std::string message = tickerMessages_[currMessageIndex_++];
    recipient->newTickerMessage(message);
}

void OFTickerProxy::kick() {
    // Offline nothing is fetched; the next request tries again. One download at a time:
    // the dashboard asks when it loads and again when it goes online.
    if (!VuzoVedev::isOnline() || fetching_) return;
    fetching_ = true;
    // The failure only ends the download: the list stays unset and the recipient waiting.
    OFTickerService::getPage(1, OFInvocation::invocationForTarget(this, sel("_tickerMessagesRecieved:")),
                             OFInvocation::invocationForTarget(this, sel("_tickerDownloadFailed:")));
}

void OFTickerProxy::_tickerMessagesRecieved(NSObject* tickers) {
    fetching_ = false;
    std::vector<std::string> messages;
    if (auto* series = dynamic_cast<OFPaginatedSeries*>(tickers)) {
        for (unsigned i = 0; i < series->count(); ++i)
            if (auto* ticker = dynamic_cast<OFTicker*>(series->objectAtIndex(i))) messages.push_back(ticker->message());
    }
    _tickerMessagesReceived(messages);
}

void OFTickerProxy::_tickerDownloadFailed(NSObject*) { fetching_ = false; }

void OFTickerProxy::_tickerMessagesReceived(const std::vector<std::string>& messages) {
    tickerMessages_ = messages;
    hasList_ = true;
    if (OFTickerProxyRecipient* waiting = recipient_) {
        // Cleared before serving, so that one request gets one answer.
        recipient_ = nullptr;
        serve(waiting);
    }
}

void OFTickerProxy::reset() {
    tickerMessages_.clear();
    hasList_ = false;
    currMessageIndex_ = 0;
    recipient_ = nullptr;
    fetching_ = false;
}
