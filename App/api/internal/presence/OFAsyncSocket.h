#pragma once
// A TCP connection that lives on one run loop and never blocks: the owner
// queues reads and writes (each with a timeout and a tag) and hears of their
// completion through its delegate. Non-blocking POSIX sockets watched by the
// run loop's descriptor sources; TLS through OpenSSL, started mid-stream at
// the place `startTLS` was queued.
//
// TLS settings (a dictionary handed to startTLS):
//   kOFAsyncSocketTLSPeerName   host name or IP the certificate must name
//                               (default: the host connected to)
//   kOFAsyncSocketTLSCAFile     PEM file of trusted roots (default: the
//                               system's trust store)
//   kOFAsyncSocketTLSAllowAnyCertificate  NSNumber YES: no validation at all
//                               (development only; off unless set)
#include <cstdint>
#include <string>
#include <vector>

#include "Foundation/NSData.h"
#include "Foundation/NSMutableArray.h"
#include "Foundation/NSMutableData.h"
#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"
#include "Foundation/NSError.h"
#include "Foundation/NSTimer.h"
#include "OFAsyncSocketDelegate.h"

class NSDictionary;
class NSError;
class NSRunLoop;
class NSTimer;
class OFAsyncReadPacket;
class OFAsyncWritePacket;
class OFAsyncSpecialPacket;
typedef struct ssl_st SSL;
typedef struct ssl_ctx_st SSL_CTX;

extern const char* const OFAsyncSocketException;
extern const char* const OFAsyncSocketErrorDomain;
extern const char* const kOFAsyncSocketTLSPeerName;
extern const char* const kOFAsyncSocketTLSCAFile;
extern const char* const kOFAsyncSocketTLSAllowAnyCertificate;

enum OFAsyncSocketError {
    OFAsyncSocketCFSocketError = -1,
    OFAsyncSocketNoError = 0,
    OFAsyncSocketCanceledError = 1,
    OFAsyncSocketConnectTimeoutError = 2,
    OFAsyncSocketReadMaxedOutError = 3,
    OFAsyncSocketReadTimeoutError = 4,
    OFAsyncSocketWriteTimeoutError = 5,
};

class OFAsyncSocket : public NSObject {
    NS_CLASS(OFAsyncSocket, NSObject)

    // State bits of theFlags.
    enum : uint16_t {
        kEnablePreBuffering = 1,
        kDidStartDelegate = 2,
        kDidCompleteOpenForRead = 4,
        kDidCompleteOpenForWrite = 8,
        kStartingTLS = 16,
        kForbidReadsWrites = 32,
        kDisconnectAfterReads = 64,
        kDisconnectAfterWrites = 128,
        kClosingWithError = 256,
        kDequeueReadScheduled = 512,
        kDequeueWriteScheduled = 1024,
    };
    static constexpr std::size_t kReadChunkSize = 256;
    static constexpr std::size_t kPreBufferSize = 256;
    static constexpr std::size_t kWriteChunkSize = 4096;

    bool init() override { return initWithDelegate(nullptr, 0); }
    bool initWithDelegate(OFAsyncSocketDelegate* delegate, long userData = 0);
    ~OFAsyncSocket() override;

    OFAsyncSocketDelegate* delegate() const { return theDelegate; }
    void setDelegate(OFAsyncSocketDelegate* d) { theDelegate = d; }
    long userData() const { return theUserData; }
    void setUserData(long v) { theUserData = v; }
    bool canSafelySetDelegate() const;
    void enablePreBuffering() { theFlags |= kEnablePreBuffering; }
    uint16_t flags() const { return theFlags; }

    // Raise "AsyncSocketException" without a delegate or while a socket exists.
    // A refused start answers false with *error set (when given).
    bool connectToHost(const std::string& host, unsigned port, NSError** error = nullptr) {
        return connectToHost(host, port, -1.0, error);
    }
    bool connectToHost(const std::string& host, unsigned port, double timeout, NSError** error);

    void readDataToLength(unsigned length, double timeout, long tag);
    void readDataToData(NSData* term, double timeout, long tag) { readDataToData(term, timeout, -1, tag); }
    void readDataToData(NSData* term, double timeout, int maxLength, long tag);
    void readDataWithTimeout(double timeout, long tag);
    void writeData(NSData* data, double timeout, long tag);
    void startTLS(NSDictionary* settings);

    void disconnect() { close(); }
    void disconnectAfterReading();
    void disconnectAfterWriting();
    void disconnectAfterReadingAndWriting();
    // Inside onSocketWillDisconnectWithError only: the current read's bytes
    // and whatever the connection still holds; else nullptr.
    NSData* unreadData();

    bool isConnected() const;
    bool isIPv4() const { return fd_ >= 0 && family_ == 2; }
    bool isIPv6() const { return fd_ >= 0 && family_ != 2; }
    int nativeSocket() const { return fd_; }
    std::string connectedHost() const;
    unsigned connectedPort() const;
    std::string localHost() const;
    unsigned localPort() const;
    // Text of a socket address (a sockaddr in bytes); "" when it cannot be formatted.
    static std::string addressHost(NSData* address);
    static unsigned addressPort(NSData* address);
    // NaN without a current read (write).
    float progressOfReadReturningTag(long* tag, unsigned* done, unsigned* total) const;
    float progressOfWriteReturningTag(long* tag, unsigned* done, unsigned* total) const;
    std::string description() const override;
    unsigned queuedReadCount() const { return theReadQueue->count(); }
    unsigned queuedWriteCount() const { return theWriteQueue->count(); }

    static NSData* ZeroData();
    static NSData* LFData();
    static NSData* CRData();
    static NSData* CRLFData();

    static NSError* errorWithCode(OFAsyncSocketError code);

private:
    // Connection.
    bool attachSource();
    void updateInterest();
    void onEvents(short revents);
    void onConnected();
    void doStreamOpen();
    void setKeepAlive();
    // Stream-level I/O through TLS when it is on. Read/write: >0 bytes, 0
    // nothing now, -1 error (streamError_ set); end of stream sets atEnd_.
    long streamRead(uint8_t* buf, std::size_t len);
    long streamWrite(const uint8_t* buf, std::size_t len);
    bool streamHasBytes() const;
    void continueHandshake();

    // Reads.
    void scheduleDequeueRead();
    void maybeDequeueRead();
    void doBytesAvailable();
    std::size_t readLengthForTerm() const;
    long searchForTermAfterPreBuffering(long numBytes) const;
    void completeCurrentRead();
    void endCurrentRead();
    void doReadTimeout(NSTimer* timer);
    // Writes.
    void scheduleDequeueWrite();
    void maybeDequeueWrite();
    void doSendBytes();
    void completeCurrentWrite();
    void endCurrentWrite();
    void doWriteTimeout(NSTimer* timer);
    // TLS.
    void maybeStartTLS();
    void onTLSStarted(bool ok);
    // Ending.
    void maybeScheduleDisconnect();
    void emptyQueues();
    void close();
    void closeWithError(NSError* error);
    NSError* streamError() const;
    NSTimer* startTimer(double seconds, void (OFAsyncSocket::*action)(NSTimer*));
    void post(void (OFAsyncSocket::*step)());

    OFAsyncSocketDelegate* theDelegate = nullptr;
    NSRunLoop* theRunLoop = nullptr;
    Ref<NSTimer> theConnectTimer;
    Ref<NSMutableArray> theReadQueue;
    Ref<NSObject> theCurrentRead;  // a read packet or the TLS marker
    Ref<NSTimer> theReadTimer;
    std::vector<uint8_t> partialReadBuffer;
    Ref<NSMutableArray> theWriteQueue;
    Ref<NSObject> theCurrentWrite;  // a write packet or the TLS marker
    Ref<NSTimer> theWriteTimer;
    uint16_t theFlags = kEnablePreBuffering;
    long theUserData = 0;

    int fd_ = -1;
    int family_ = 0;
    int sourceId_ = 0;
    bool connecting_ = false;
    std::vector<std::vector<uint8_t>> candidates_;  // further addresses to try
    unsigned port_ = 0;
    bool tryNextAddress(NSError** error);
    OFAsyncReadPacket* currentReadPacket() const;
    OFAsyncWritePacket* currentWritePacket() const;
    bool atEnd_ = false;
    std::string host_;
    Ref<NSError> streamError_;
    SSL_CTX* sslCtx_ = nullptr;
    SSL* ssl_ = nullptr;
    bool handshaking_ = false;
    bool handshakeWantsWrite_ = false;
    unsigned disconnectGeneration_ = 0;
    Ref<NSMutableData> unread_;
};
