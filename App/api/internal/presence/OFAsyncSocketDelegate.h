#pragma once
// What an OFAsyncSocket tells its owner. Every operation is optional: the
// default bodies behave as an owner that does not implement it (a timeout is
// not extended, a connect is not vetoed).
#include <string>

class NSData;
class NSError;
class OFAsyncSocket;

class OFAsyncSocketDelegate {
public:
    virtual ~OFAsyncSocketDelegate() = default;
    virtual bool onSocketWillConnect(OFAsyncSocket*) { return true; }
    virtual void onSocketDidConnectToHost(OFAsyncSocket*, const std::string& /*host*/, unsigned /*port*/) {}
    virtual void onSocketDidReadData(OFAsyncSocket*, NSData*, long /*tag*/) {}
    virtual void onSocketDidReadPartialDataOfLength(OFAsyncSocket*, unsigned /*length*/, long /*tag*/) {}
    virtual void onSocketDidWriteDataWithTag(OFAsyncSocket*, long /*tag*/) {}
    // Seconds to extend the timed-out operation by; 0 or less closes the socket.
    virtual double onSocketShouldTimeoutReadWithTag(OFAsyncSocket*, long /*tag*/, double /*elapsed*/,
                                                    unsigned /*bytesDone*/) {
        return 0;
    }
    virtual double onSocketShouldTimeoutWriteWithTag(OFAsyncSocket*, long /*tag*/, double /*elapsed*/,
                                                     unsigned /*bytesDone*/) {
        return 0;
    }
    virtual void onSocketDidSecure(OFAsyncSocket*, bool /*secured*/) {}
    // error is nullptr when the peer simply closed.
    virtual void onSocketWillDisconnectWithError(OFAsyncSocket*, NSError*) {}
    virtual void onSocketDidDisconnect(OFAsyncSocket*) {}
};
