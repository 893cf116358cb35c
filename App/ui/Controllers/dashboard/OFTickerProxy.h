#pragma once
// The process-wide source of ticker messages: downloaded once, then handed
// out in turn, forever; locally queued messages go to the front.
#include <string>
#include <vector>

#include "Foundation/NSObject.h"

class OFTickerProxyRecipient {
public:
    virtual ~OFTickerProxyRecipient() = default;
    virtual void newTickerMessage(const std::string& message) = 0;
};

class OFTickerProxy : public NSObject {
    NS_CLASS(OFTickerProxy, NSObject)

    static OFTickerProxy* instance();
    static void getNextMessage(OFTickerProxyRecipient* recipient);
    static void queueNewMessage(const std::string& message);
    static void neverMind(OFTickerProxyRecipient* recipient);

    // The downloaded messages replace the list; a waiting recipient is served.
    void _tickerMessagesReceived(const std::vector<std::string>& messages);
    // The ticker service's answers: a series of tickers, or a failure.
    void _tickerMessagesRecieved(NSObject* tickers);
    void _tickerDownloadFailed(NSObject* reason);
    bool isFetching() const { return fetching_; }
    bool hasMessages() const { return hasList_; }
    // Forgets everything (tests).
    void reset();

private:
    void serve(OFTickerProxyRecipient* recipient);
    void kick();

    std::vector<std::string> tickerMessages_;
    bool hasList_ = false;
    size_t currMessageIndex_ = 0;
    OFTickerProxyRecipient* recipient_ = nullptr;
    bool fetching_ = false;
};
