#pragma once
// What a STOMP client hands its owner. Only messages are required; the other
// operations default to doing nothing.
#include <string>

class NSDictionary;
class OFCRVStompClient;

class OFCRVStompClientDelegate {
public:
    virtual ~OFCRVStompClientDelegate() = default;
    // `header` maps header names to NSString values.
    virtual void stompClientMessageReceived(OFCRVStompClient* client, const std::string& body, NSDictionary* header) = 0;
    virtual void serverDidSendError(OFCRVStompClient*, const std::string& /*message*/, const std::string& /*detail*/) {}
    virtual void serverDidSendReceipt(OFCRVStompClient*, const std::string& /*receiptId*/) {}
    virtual void stompClientDidConnect(OFCRVStompClient*) {}
    virtual void stompClientDidDisconnect(OFCRVStompClient*) {}
};
