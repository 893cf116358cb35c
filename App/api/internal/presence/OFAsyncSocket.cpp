/*
 * Runs one TCP connection, optionally under TLS, on a run loop without blocking on its reads and
 * writes. Requests become packets in a read and a write queue; one packet of each kind is current
 * at a time, and poll events, posted steps and timers move it on until the delegate is told of its
 * completion. onEvents sends each event to connecting, handshaking or plain transfer, according to
 * connecting_ and handshaking_. The state in theFlags, the descriptor and partialReadBuffer is
 * shared by all of these paths, and close() puts it back so that the object can connect again.
 * Delegate calls may close the socket, so code that follows one checks its state anew.
 */
#include "OFAsyncSocket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <mutex>

#include "Foundation/NSDictionary.h"
#include "Foundation/NSError.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSNumber.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/NSString.h"
#include "Foundation/NSStringFormat.h"
#include "Foundation/NSTimer.h"
#include "Network/NetworkPolicy.h"
#include "OFAsyncReadPacket.h"
#include "OFAsyncSpecialPacket.h"
#include "OFAsyncWritePacket.h"
#include "OFLogging.h"

NS_IMPLEMENT_CLASS(OFAsyncSocket, NSObject)

const char* const OFAsyncSocketException = "AsyncSocketException";
const char* const OFAsyncSocketErrorDomain = "AsyncSocketErrorDomain";
const char* const kOFAsyncSocketTLSPeerName = "OFAsyncSocketTLSPeerName";
const char* const kOFAsyncSocketTLSCAFile = "OFAsyncSocketTLSCAFile";
const char* const kOFAsyncSocketTLSAllowAnyCertificate = "OFAsyncSocketTLSAllowAnyCertificate";

namespace {

NSError* makeSocketError(const std::string& domain, long code, const std::string& text) {
    return NSError::errorWithDomain(domain, code,
                                    NSDictionary::dictionaryWithObject(NSString::stringWithString(text),
                                                                       NSLocalizedDescriptionKey));
}

NSError* errnoError(int err) { return makeSocketError("NSPOSIXErrorDomain", err, std::strerror(err)); }

// The last OpenSSL failure of this thread, with the certificate check's
// verdict when that is what failed.
NSError* sslError(SSL* ssl) {
    // The certificate verdict is preferred to the queued OpenSSL error because it names the actual
    // reason. The queue is emptied in either case, so that a leftover entry is not blamed for a
    // later failure.
    long verify = ssl ? SSL_get_verify_result(ssl) : X509_V_OK;
    unsigned long e = ERR_get_error();
    ERR_clear_error();
    if (verify != X509_V_OK)
        return makeSocketError("kCFStreamErrorDomainSSL", verify, X509_verify_cert_error_string(verify));
    char text[256] = "TLS failure";
    if (e) ERR_error_string_n(e, text, sizeof text);
    return makeSocketError("kCFStreamErrorDomainSSL", static_cast<long>(ERR_GET_REASON(e)), text);
}

NSData* bytesData(std::initializer_list<uint8_t> bytes) {
    return NSData::dataWithBytes(std::data(bytes), bytes.size());
}

// Decides how maybeStartTLS checks the certificate: an address literal is compared with the
// addresses in it, any other text with its host names.
bool isIPAddress(const std::string& host) {
    in6_addr a6;
    in_addr a4;
    return inet_pton(AF_INET, host.c_str(), &a4) == 1 || inet_pton(AF_INET6, host.c_str(), &a6) == 1;
}

}  // namespace

NSData* OFAsyncSocket::ZeroData() { return bytesData({0}); }
NSData* OFAsyncSocket::LFData() { return bytesData({10}); }
NSData* OFAsyncSocket::CRData() { return bytesData({13}); }
NSData* OFAsyncSocket::CRLFData() { return bytesData({13, 10}); }

NSError* OFAsyncSocket::errorWithCode(OFAsyncSocketError code) {
    const char* text = "";
    switch (code) {
        case OFAsyncSocketCFSocketError: text = "General CFSocket error"; break;
        case OFAsyncSocketCanceledError: text = "Connection canceled"; break;
        case OFAsyncSocketConnectTimeoutError: text = "Attempt to connect to host timed out"; break;
        case OFAsyncSocketReadMaxedOutError: text = "Read operation reached set maximum length"; break;
        case OFAsyncSocketReadTimeoutError: text = "Read operation timed out"; break;
        case OFAsyncSocketWriteTimeoutError: text = "Write operation timed out"; break;
        case OFAsyncSocketNoError: break;
    }
    return makeSocketError(OFAsyncSocketErrorDomain, code, text);
}

bool OFAsyncSocket::initWithDelegate(OFAsyncSocketDelegate* delegate, long userData) {
    theDelegate = delegate;
    theUserData = userData;
    theReadQueue = Ref<NSMutableArray>::adopt(new NSMutableArray());
    theWriteQueue = Ref<NSMutableArray>::adopt(new NSMutableArray());
    partialReadBuffer.reserve(256);
    // Pre-buffering is the one flag that close() carries over to the next connection.
    theFlags = kEnablePreBuffering;
    return true;
}

// close() works on both queues, so initWithDelegate must have run before the object is destroyed.
OFAsyncSocket::~OFAsyncSocket() {
    if (OFLogging::shouldLog(100)) NSLog("AsyncSocket::dealloc");
    close();
}

// Null when no read is current and also when the current entry is of another class, such as the
// TLS marker, so a null result does not mean that theCurrentRead is empty.
OFAsyncReadPacket* OFAsyncSocket::currentReadPacket() const {
    return dynamic_cast<OFAsyncReadPacket*>(theCurrentRead.get());
}

OFAsyncWritePacket* OFAsyncSocket::currentWritePacket() const {
    return dynamic_cast<OFAsyncWritePacket*>(theCurrentWrite.get());
}

// A packet that is queued or current will still report to the delegate, hence all four places must
// be empty.
bool OFAsyncSocket::canSafelySetDelegate() const {
    return theReadQueue->count() == 0 && theWriteQueue->count() == 0 && !theCurrentRead && !theCurrentWrite;
}

// --- connecting ---------------------------------------------------------------

bool OFAsyncSocket::connectToHost(const std::string& host, unsigned port, double timeout, NSError** error) {
    // Resolves the host, starts the first connect and returns without waiting for it to finish;
    // the name lookup itself does block the calling thread. Failures up to the end of this method
    // come back through the return value and error, and later ones through the delegate.
    if (!theDelegate)
        NSException::raise(OFAsyncSocketException, "Attempting to connect without a delegate. Set a delegate first.");
    if (fd_ >= 0)
        NSException::raise(OFAsyncSocketException,
                           "Attempting to connect while connected or accepting connections. Disconnect first.");
    // A peer that closes while we write must give an error, not end the process.
    static std::once_flag noSigpipe;
    // The plain path also passes MSG_NOSIGNAL to send, but OpenSSL writes to the descriptor by
    // itself, so the signal is ignored for the whole process.
    std::call_once(noSigpipe, [] { signal(SIGPIPE, SIG_IGN); });

    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    addrinfo* res = nullptr;
    // Just the low 16 bits of the port count: 65537 becomes 1.
    const std::string service = std::to_string(port & 0xFFFF);
    // A name the machine may not connect to is not even looked up.
    int rc = NetworkPolicy::allowsHost(host) ? getaddrinfo(host.c_str(), service.c_str(), &hints, &res) : EAI_NONAME;
    // A host refused by the policy looks the same to the caller as a failed lookup. close() also
    // drops reads and writes that were queued before the connect.
    if (rc != 0 || !res) {
        if (error) *error = makeSocketError("kCFStreamErrorDomainNetDB", rc, gai_strerror(rc));
        close();
        return false;
    }
    // The addresses are copied because the resolver's list is freed before the later ones may be
    // tried.
    candidates_.clear();
    for (addrinfo* ai = res; ai; ai = ai->ai_next) {
        const auto* b = reinterpret_cast<const uint8_t*>(ai->ai_addr);
        candidates_.emplace_back(b, b + ai->ai_addrlen);
    }
    freeaddrinfo(res);
    host_ = host;
    port_ = port & 0xFFFF;
    // The calling thread's run loop is kept, and the socket's events, posted steps and timers are
    // run there.
    theRunLoop = NSRunLoop::currentRunLoop();
    if (!tryNextAddress(error)) {
        close();
        return false;
    }
    // The delegate can still refuse here. kDidStartDelegate is not set yet, so close() does not
    // send it a disconnect message.
    if (!theDelegate->onSocketWillConnect(this)) {
        if (error) *error = errorWithCode(OFAsyncSocketCanceledError);
        close();
        return false;
    }
    // A negative timeout means no limit. The timer is started once and covers all addresses
    // together, since moving to the next address does not restart it.
    if (timeout >= 0) {
        theConnectTimer = NSTimer::timerWithTimeInterval(timeout, false, [this](NSTimer*) {
            if (theConnectTimer) theConnectTimer->invalidate();
            theConnectTimer = nullptr;
            closeWithError(errorWithCode(OFAsyncSocketConnectTimeoutError));
        });
        theRunLoop->addTimer(theConnectTimer.get());
    }
    // From here on close() reports to the delegate.
    theFlags |= kDidStartDelegate;
    return true;
}

// Starts a non-blocking connect to the next resolved address.
bool OFAsyncSocket::tryNextAddress(NSError** error) {
    // Takes addresses off the front until a connect has been started. An address that fails at
    // once is skipped, and error then holds the latest such failure; with no addresses left, error
    // is not touched.
    while (!candidates_.empty()) {
        std::vector<uint8_t> addr = std::move(candidates_.front());
        candidates_.erase(candidates_.begin());
        const auto* sa = reinterpret_cast<const sockaddr*>(addr.data());
        int fd = ::socket(sa->sa_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
        if (fd < 0) {
            if (error) *error = errnoError(errno);
            continue;
        }
        int one = 1;
        // Turns off the gathering of small writes, so that a short message leaves at once.
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        // EINPROGRESS is the normal answer of a non-blocking connect; the outcome arrives later as
        // an event.
        if (::connect(fd, sa, static_cast<socklen_t>(addr.size())) != 0 && errno != EINPROGRESS) {
            if (error) *error = errnoError(errno);
            ::close(fd);
            continue;
        }
        // On a retry the failed socket is still in place. Its source is removed before its
        // descriptor is closed, so that the run loop does not watch a number the system may hand
        // out again.
        if (sourceId_) theRunLoop->removeFileDescriptorSource(sourceId_);
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
        // The stored value is 2 for AF_INET and 30 for anything else; doStreamOpen uses the 2 to
        // decide on keep-alive.
        family_ = sa->sa_family == AF_INET ? 2 : 30;
        connecting_ = true;
        attachSource();
        return true;
    }
    return false;
}

bool OFAsyncSocket::attachSource() {
    // The end of a non-blocking connect shows as the socket becoming writable, so POLLOUT is the
    // first event asked for.
    sourceId_ = theRunLoop->addFileDescriptorSource(fd_, POLLOUT, [this](short revents) {
        Ref<OFAsyncSocket> keep(this);  // the delegate may release us during the call
        onEvents(revents);
    });
    return sourceId_ != 0;
}

// Must be called after any change of the current packets or the phase. POLLOUT is requested just
// while there is something to send, because an idle connection is nearly always writable and would
// wake the loop without end.
void OFAsyncSocket::updateInterest() {
    if (!sourceId_ || !theRunLoop) return;
    short events = 0;
    if (connecting_) events = POLLOUT;
    else if (handshaking_) events = static_cast<short>(POLLIN | (handshakeWantsWrite_ ? POLLOUT : 0));
    else {
        if (currentReadPacket()) events |= POLLIN;
        if (currentWritePacket()) events |= POLLOUT;
    }
    theRunLoop->setFileDescriptorEvents(sourceId_, events);
}

void OFAsyncSocket::onEvents(short revents) {
    // An event may still arrive after a close.
    if (fd_ < 0) return;
    if (connecting_) {
        int err = 0;
        socklen_t len = sizeof err;
        // SO_ERROR holds the outcome of the non-blocking connect, and reading it clears it.
        getsockopt(fd_, SOL_SOCKET, SO_ERROR, &err, &len);
        // When poll signals trouble but no error is recorded, the attempt is still counted as
        // failed.
        if (err == 0 && (revents & (POLLERR | POLLHUP))) err = ECONNREFUSED;
        if (err != 0) {
            // The error is built before the next address is tried, so if no further address can be
            // started the delegate hears about this attempt.
            NSError* e = errnoError(err);
            // Another address of the host may answer.
            if (!candidates_.empty() && tryNextAddress(nullptr)) return;
            closeWithError(e);
            return;
        }
        connecting_ = false;
        doStreamOpen();
        return;
    }
    if (handshaking_) {
        continueHandshake();
        return;
    }
    if (revents & (POLLIN | POLLHUP | POLLERR)) {
        // With a read pending, even a hang-up or an error goes to the reader first, so that bytes
        // already received are delivered before the end is noticed. Without one, an error closes
        // with its code, or EIO if none is recorded, and a plain hang-up closes without an error.
        if (currentReadPacket()) doBytesAvailable();
        else if (revents & POLLERR) {
            int err = 0;
            socklen_t len = sizeof err;
            getsockopt(fd_, SOL_SOCKET, SO_ERROR, &err, &len);
            closeWithError(errnoError(err ? err : EIO));
        } else if (revents & POLLHUP) {
            closeWithError(nullptr);
        }
    }
    // The read above may have closed the socket or started TLS through the delegate, so both are
    // checked again before sending.
    if (fd_ >= 0 && (revents & POLLOUT) && !(theFlags & kStartingTLS)) doSendBytes();
    updateInterest();
}

// Both directions are open: the connection is established.
void OFAsyncSocket::doStreamOpen() {
    theFlags |= kDidCompleteOpenForRead | kDidCompleteOpenForWrite;
    sockaddr_storage peer{};
    socklen_t len = sizeof peer;
    // This also tests the connection: getpeername fails if the peer has already gone.
    if (getpeername(fd_, reinterpret_cast<sockaddr*>(&peer), &len) != 0) {
        NSLog("AsyncSocket couldn't determine IP version of socket");
        NSError* e = errorWithCode(OFAsyncSocketCFSocketError);
        NSLog("AsyncSocket %p couldn't get socket from streams, %@. Disconnecting.", static_cast<void*>(this),
              e->localizedDescription());
        closeWithError(e);
        return;
    }
    family_ = peer.ss_family == AF_INET ? 2 : 30;
    if (family_ == 2) setKeepAlive();
    updateInterest();
    // The delegate is told before any queued packet moves, so what it queues in this call joins
    // the packets that were waiting for the connection.
    if (theDelegate) theDelegate->onSocketDidConnectToHost(this, connectedHost(), connectedPort());
    if (theConnectTimer) {
        theConnectTimer->invalidate();
        theConnectTimer = nullptr;
    }
    // Packets queued while connecting_ was set were left alone by the dequeue steps, so both
    // queues are started here.
    maybeDequeueRead();
    maybeDequeueWrite();
}

// Asks for keep-alive probes after 30 seconds of silence. The settings are read back, but a
// failure is not reported and the connection goes on.
void OFAsyncSocket::setKeepAlive() {
    int on = 1, idle = 30, got = 0;
    socklen_t len = sizeof got;
    bool ok = setsockopt(fd_, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on) == 0;
    ok = getsockopt(fd_, SOL_SOCKET, SO_KEEPALIVE, &got, &len) == 0 && ok;
    ok = setsockopt(fd_, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle) == 0 && ok;
    len = sizeof got;
    ok = getsockopt(fd_, IPPROTO_TCP, TCP_KEEPIDLE, &got, &len) == 0 && ok;
    (void)ok;
}

// --- stream I/O -------------------------------------------------------------------

long OFAsyncSocket::streamRead(uint8_t* buf, std::size_t len) {
    // Returns the number of bytes read, or 0 when there is nothing for now or the peer has closed,
    // or -1 with streamError_ set. The two meanings of 0 are told apart by atEnd_.
    if (fd_ < 0 || atEnd_) return 0;
    if (ssl_ && !handshaking_) {
        ERR_clear_error();
        // SSL_read takes an int, so the request is capped at 1 << 30 bytes.
        int n = SSL_read(ssl_, buf, static_cast<int>(std::min<std::size_t>(len, 1 << 30)));
        if (n > 0) return n;
        int e = SSL_get_error(ssl_, n);
        if (e == SSL_ERROR_WANT_READ || e == SSL_ERROR_WANT_WRITE) return 0;
        // The peer may end with a TLS close message or just drop the connection with no errno set;
        // both count as an ordinary end.
        if (e == SSL_ERROR_ZERO_RETURN || (e == SSL_ERROR_SYSCALL && errno == 0)) {
            atEnd_ = true;
            return 0;
        }
        streamError_ = e == SSL_ERROR_SYSCALL ? errnoError(errno) : sslError(ssl_);
        return -1;
    }
    ssize_t n = ::recv(fd_, buf, len, MSG_DONTWAIT);
    if (n > 0) return n;
    if (n == 0) {
        atEnd_ = true;
        return 0;
    }
    // An interrupted call is treated like an empty socket: the next event tries again.
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return 0;
    streamError_ = errnoError(errno);
    return -1;
}

long OFAsyncSocket::streamWrite(const uint8_t* buf, std::size_t len) {
    // Returns the number of bytes taken, which may be fewer than len, or 0 when the connection
    // takes none for now, or -1 on failure. After a 0 under TLS the same bytes must be offered
    // again; doSendBytes does so because bytesDone has not moved.
    if (fd_ < 0) return -1;
    if (ssl_) {
        ERR_clear_error();
        int n = SSL_write(ssl_, buf, static_cast<int>(len));
        if (n > 0) return n;
        int e = SSL_get_error(ssl_, n);
        if (e == SSL_ERROR_WANT_READ || e == SSL_ERROR_WANT_WRITE) return 0;
        // A system failure without an errno is reported as EPIPE, so that the error does not carry
        // code 0.
        streamError_ = e == SSL_ERROR_SYSCALL ? errnoError(errno ? errno : EPIPE) : sslError(ssl_);
        return -1;
    }
    ssize_t n = ::send(fd_, buf, len, MSG_DONTWAIT | MSG_NOSIGNAL);
    if (n >= 0) return n;
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return 0;
    streamError_ = errnoError(errno);
    return -1;
}

// Says that a read may be tried, not that bytes are waiting; streamRead finds that out.
bool OFAsyncSocket::streamHasBytes() const { return fd_ >= 0 && !atEnd_ && !connecting_; }

NSError* OFAsyncSocket::streamError() const { return streamError_.get(); }

// --- reading ------------------------------------------------------------------------

void OFAsyncSocket::readDataToLength(unsigned length, double timeout, long tag) {
    // A zero length, or a request after one of the disconnectAfter calls, is dropped without
    // telling the delegate.
    if (length == 0 || (theFlags & kForbidReadsWrites)) return;
    Ref<OFAsyncReadPacket> p = Ref<OFAsyncReadPacket>::adopt(new OFAsyncReadPacket());
    p->initToLength(static_cast<int>(length), timeout, tag);
    theReadQueue->addObject(p.get());
    scheduleDequeueRead();
}

void OFAsyncSocket::readDataToData(NSData* term, double timeout, int maxLength, long tag) {
    if (!term || term->length() == 0) return;
    // A limit shorter than the terminator could not be met: with a 2-byte terminator and maxLength
    // 1 the request is dropped.
    if (maxLength >= 0 && static_cast<std::size_t>(maxLength) < term->length()) return;
    if (theFlags & kForbidReadsWrites) return;
    const auto* b = static_cast<const uint8_t*>(term->bytes());
    Ref<OFAsyncReadPacket> p = Ref<OFAsyncReadPacket>::adopt(new OFAsyncReadPacket());
    p->initToData(std::vector<uint8_t>(b, b + term->length()), timeout, maxLength, tag);
    theReadQueue->addObject(p.get());
    scheduleDequeueRead();
}

void OFAsyncSocket::readDataWithTimeout(double timeout, long tag) {
    if (theFlags & kForbidReadsWrites) return;
    Ref<OFAsyncReadPacket> p = Ref<OFAsyncReadPacket>::adopt(new OFAsyncReadPacket());
    p->initReadAny(timeout, tag);
    theReadQueue->addObject(p.get());
    scheduleDequeueRead();
}

// Runs the step from the run loop instead of at once, so a request made inside a delegate call
// does not start the next packet in the middle of it. The reference held by the lambda keeps the
// socket alive until the step has run.
void OFAsyncSocket::post(void (OFAsyncSocket::*step)()) {
    NSRunLoop* loop = theRunLoop ? theRunLoop : NSRunLoop::currentRunLoop();
    Ref<OFAsyncSocket> self(this);
    loop->perform([self, step] { (self.get()->*step)(); });
}

void OFAsyncSocket::scheduleDequeueRead() {
    // The flag merges requests: three reads queued in a row post one step, and later steps follow
    // as the reads complete.
    if (theFlags & kDequeueReadScheduled) return;
    theFlags |= kDequeueReadScheduled;
    post(&OFAsyncSocket::maybeDequeueRead);
}

void OFAsyncSocket::maybeDequeueRead() {
    theFlags &= ~kDequeueReadScheduled;
    // Returning here loses nothing. The queue stays as it is and is looked at again when the
    // current read ends or the connection opens.
    if (theCurrentRead || fd_ < 0 || connecting_) return;
    if (theReadQueue->count() > 0) {
        // The packet is made current before it leaves the queue, so that a reference to it is held
        // throughout.
        theCurrentRead = theReadQueue->objectAtIndex(0);
        theReadQueue->removeObjectAtIndex(0);
        // A TLS marker stays current and holds up the reads behind it until the handshake is over.
        if (dynamic_cast<OFAsyncSpecialPacket*>(theCurrentRead.get())) {
            maybeStartTLS();
            return;
        }
        OFAsyncReadPacket* p = currentReadPacket();
        if (p->timeout >= 0) theReadTimer = startTimer(p->timeout, &OFAsyncSocket::doReadTimeout);
        // Reads at once instead of waiting for an event: the bytes may already lie in
        // partialReadBuffer or inside OpenSSL, and the descriptor does not signal for those.
        doBytesAvailable();
        updateInterest();
    } else if (theFlags & kDisconnectAfterReads) {
        // When both directions are to finish first, the one that runs dry earlier returns here and
        // the other one disconnects.
        if ((theFlags & kDisconnectAfterWrites) && (theWriteQueue->count() > 0 || theCurrentWrite)) return;
        disconnect();
    }
}

// The longest tail of the buffer that begins the terminator decides how far
// a read may go without passing one.
std::size_t OFAsyncSocket::readLengthForTerm() const {
    // Returns how many bytes can be read without running past a terminator. Example: the
    // terminator is CR LF CR LF and the 10 bytes so far end in CR LF. The loop first compares 3
    // bytes at offset 7, which differ, then 2 bytes at offset 8, which match, so 4 - 2 = 2 bytes
    // may be read. Without a match a full terminator length may be read.
    const OFAsyncReadPacket* p = currentReadPacket();
    const long termLength = static_cast<long>(p->term.size());
    long result = termLength;
    if (termLength == 1) result = 1;
    else {
        long i = std::max(0L, static_cast<long>(p->bytesDone) - termLength + 1);
        long j = std::min(termLength - 1, static_cast<long>(p->bytesDone));
        for (; j > 0; ++i, --j) {
            if (std::memcmp(p->buffer.data() + i, p->term.data(), static_cast<std::size_t>(j)) == 0) {
                result = termLength - j;
                break;
            }
        }
    }
    // The limit cuts this further: with 10 bytes done and maxLength 11, a result of 2 becomes 1.
    if (p->maxLength > 0) result = std::min(result, static_cast<long>(p->maxLength - p->bytesDone));
    return static_cast<std::size_t>(std::max(0L, result));
}

long OFAsyncSocket::searchForTermAfterPreBuffering(long numBytes) const {
    // Returns how many bytes follow the first terminator found, or -1 if there is none. The search
    // begins far enough back to catch a terminator split between two reads: with 10 bytes done, 4
    // of them new, and a 2-byte terminator, it starts at offset 10 - 4 - 2 + 1 = 5, so that offset
    // 6, the first new byte, can be its second half.
    const OFAsyncReadPacket* p = currentReadPacket();
    NSAssert(!p->term.empty(), "Searching for term in data when there is no term.");
    const long termLength = static_cast<long>(p->term.size());
    for (long i = std::max(0L, p->bytesDone - numBytes - termLength + 1); i + termLength <= p->bytesDone; ++i)
        if (std::memcmp(p->buffer.data() + i, p->term.data(), static_cast<std::size_t>(termLength)) == 0)
            return p->bytesDone - (i + termLength);
    return -1;
}

void OFAsyncSocket::doBytesAvailable() {
    OFAsyncReadPacket* p = currentReadPacket();
    // Nothing is read while TLS is starting, since the handshake's bytes belong to OpenSSL.
    if (!p || fd_ < 0 || connecting_ || (theFlags & kStartingTLS)) return;
    Ref<OFAsyncReadPacket> keep(p);
    long total = 0;
    bool done = false, socketError = false, maxoutError = false;
    // Bytes left in partialReadBuffer came before those still in the socket, so they are used up
    // first, and the loop runs for them even when the socket has nothing to give.
    while (!done && !socketError && !maxoutError && (!partialReadBuffer.empty() || streamHasBytes())) {
        bool didPreBuffer = false;
        if (p->readAllAvailableData) {
            p->buffer.resize(static_cast<std::size_t>(p->bytesDone) + kReadChunkSize);
        } else if (p->isReadToData()) {
            std::size_t grow;
            // Two ways to look for a terminator. With nothing left over, a large block is read and
            // the surplus is put back afterwards; otherwise readLengthForTerm keeps the read from
            // passing the terminator, so that there is no surplus.
            if (partialReadBuffer.empty() && (theFlags & kEnablePreBuffering)) {
                grow = kPreBufferSize;
                if (p->maxLength > 0 && static_cast<std::size_t>(p->maxLength - p->bytesDone) < grow)
                    grow = static_cast<std::size_t>(p->maxLength - p->bytesDone);
                didPreBuffer = true;
            } else {
                grow = readLengthForTerm();
            }
            p->buffer.resize(static_cast<std::size_t>(p->bytesDone) + grow);
        }
        const std::size_t room = p->buffer.size() - static_cast<std::size_t>(p->bytesDone);
        // No space is left to fill, so reading on could not make progress.
        if (room == 0) break;
        uint8_t* dst = p->buffer.data() + p->bytesDone;
        long n;
        if (!partialReadBuffer.empty()) {
            n = static_cast<long>(std::min(room, partialReadBuffer.size()));
            std::memcpy(dst, partialReadBuffer.data(), static_cast<std::size_t>(n));
            partialReadBuffer.erase(partialReadBuffer.begin(), partialReadBuffer.begin() + n);
        } else {
            n = streamRead(dst, room);
        }
        if (n < 0) {
            socketError = true;
            break;
        }
        // The end of the stream also comes through here; atEnd_ is looked at after the loop.
        if (n == 0) break;  // nothing more for now
        p->bytesDone += static_cast<int>(n);
        total += n;

        if (p->isReadToLength()) {
            done = static_cast<std::size_t>(p->bytesDone) == p->buffer.size();
        } else if (p->isReadToData()) {
            if (didPreBuffer) {
                // Example with terminator CR LF: the 6 bytes A B CR LF C D match at offset 2, so
                // the overflow is 6 - (2 + 2) = 2. C and D go to partialReadBuffer for the next
                // read, and bytesDone becomes 4.
                long overflow = searchForTermAfterPreBuffering(n);
                if (overflow >= 0) {
                    const uint8_t* extra = p->buffer.data() + p->bytesDone - overflow;
                    partialReadBuffer.insert(partialReadBuffer.end(), extra, extra + overflow);
                    p->bytesDone -= static_cast<int>(overflow);
                    done = true;
                }
            } else {
                const std::size_t tl = p->term.size();
                // The read cannot have passed the terminator, so comparing the last bytes is
                // enough.
                done = static_cast<std::size_t>(p->bytesDone) >= tl &&
                       std::memcmp(p->buffer.data() + p->bytesDone - tl, p->term.data(), tl) == 0;
            }
            // Tested after done, so a terminator that ends exactly at the limit still counts as
            // success.
            if (!done && p->maxLength >= 0 && p->bytesDone >= p->maxLength) maxoutError = true;
        }
    }
    // A read of whatever is there ends with the first bytes it gets, even if the stream failed or
    // closed right after them.
    if (p->readAllAvailableData && p->bytesDone > 0) done = true;
    if (done) {
        // The data is handed over before the error or the end is acted on below, so the delegate
        // gets what arrived before the connection closes.
        completeCurrentRead();
        if (!socketError) scheduleDequeueRead();
    } else if (p->bytesDone >= 1 && total > 0 && theDelegate && theCurrentRead.get() == p) {
        // Reports the bytes added by this call, not the sum: if 100 had arrived earlier and 20
        // now, the delegate is told 20.
        theDelegate->onSocketDidReadPartialDataOfLength(this, static_cast<unsigned>(total), p->tag);
    }
    if (socketError) closeWithError(streamError());
    else if (maxoutError) closeWithError(errorWithCode(OFAsyncSocketReadMaxedOutError));
    else if (atEnd_ && fd_ >= 0) closeWithError(nullptr);  // the peer closed
}

void OFAsyncSocket::completeCurrentRead() {
    OFAsyncReadPacket* p = currentReadPacket();
    NSAssert(p, "Trying to complete current read when there is no current read.");
    Ref<OFAsyncReadPacket> keep(p);
    // The buffer was enlarged ahead of reading, so it is cut back to the bytes that really
    // arrived.
    p->buffer.resize(static_cast<std::size_t>(p->bytesDone));
    NSData* data = NSData::dataWithBytes(p->buffer.data(), p->buffer.size());
    if (theDelegate) theDelegate->onSocketDidReadData(this, data, p->tag);
    // The delegate may have disconnected during the call, which ends the read already; ending it
    // again would fail the assertion in endCurrentRead.
    if (theCurrentRead.get() == p) endCurrentRead();
}

void OFAsyncSocket::endCurrentRead() {
    NSAssert(theCurrentRead, "Trying to end current read when there is no current read.");
    // The timer is stopped before the read is dropped, so that it cannot fire against the next
    // one.
    if (theReadTimer) theReadTimer->invalidate();
    theReadTimer = nullptr;
    theCurrentRead = nullptr;
    updateInterest();
}

// The timer fires once; an extension starts a new one. The reference taken in the lambda keeps the
// socket alive if the delegate lets go of it during the action.
NSTimer* OFAsyncSocket::startTimer(double seconds, void (OFAsyncSocket::*action)(NSTimer*)) {
    NSRunLoop* loop = theRunLoop ? theRunLoop : NSRunLoop::currentRunLoop();
    NSTimer* t = NSTimer::timerWithTimeInterval(seconds, false, [this, action](NSTimer* timer) {
        Ref<OFAsyncSocket> keep(this);
        (this->*action)(timer);
    });
    loop->addTimer(t);
    return t;
}

void OFAsyncSocket::doReadTimeout(NSTimer*) {
    OFAsyncReadPacket* p = currentReadPacket();
    if (!p) return;
    double extension =
        theDelegate ? theDelegate->onSocketShouldTimeoutReadWithTag(this, p->tag, p->timeout,
                                                                     static_cast<unsigned>(p->bytesDone))
                    : 0.0;
    // A positive answer buys more time. With a timeout of 30 and an answer of 10, the packet's
    // timeout becomes 40, the figure passed to the delegate next time, while the new timer runs
    // for just the extra 10 seconds.
    if (extension > 0.0) {
        p->timeout += extension;
        theReadTimer = startTimer(extension, &OFAsyncSocket::doReadTimeout);
    } else {
        endCurrentRead();
        closeWithError(errorWithCode(OFAsyncSocketReadTimeoutError));
    }
}

// --- writing --------------------------------------------------------------------------

void OFAsyncSocket::writeData(NSData* data, double timeout, long tag) {
    // Empty data is refused here, which progressOfWriteReturningTag relies on when it divides by
    // the length.
    if (!data || data->length() == 0 || (theFlags & kForbidReadsWrites)) return;
    Ref<OFAsyncWritePacket> p = Ref<OFAsyncWritePacket>::adopt(new OFAsyncWritePacket());
    p->initWithData(data, timeout, tag);
    theWriteQueue->addObject(p.get());
    scheduleDequeueWrite();
}

void OFAsyncSocket::scheduleDequeueWrite() {
    if (theFlags & kDequeueWriteScheduled) return;
    theFlags |= kDequeueWriteScheduled;
    post(&OFAsyncSocket::maybeDequeueWrite);
}

void OFAsyncSocket::maybeDequeueWrite() {
    theFlags &= ~kDequeueWriteScheduled;
    // As for reads, a write waits its turn while another is current or the connection is not open
    // yet.
    if (theCurrentWrite || fd_ < 0 || connecting_) return;
    if (theWriteQueue->count() > 0) {
        theCurrentWrite = theWriteQueue->objectAtIndex(0);
        theWriteQueue->removeObjectAtIndex(0);
        if (dynamic_cast<OFAsyncSpecialPacket*>(theCurrentWrite.get())) {
            maybeStartTLS();
            return;
        }
        OFAsyncWritePacket* p = currentWritePacket();
        if (p->timeout >= 0) theWriteTimer = startTimer(p->timeout, &OFAsyncSocket::doWriteTimeout);
        doSendBytes();
        updateInterest();
    } else if (theFlags & kDisconnectAfterWrites) {
        // Reads still outstanding keep the connection open; maybeDequeueRead then disconnects when
        // they are finished.
        if ((theFlags & kDisconnectAfterReads) && (theReadQueue->count() > 0 || theCurrentRead)) return;
        disconnect();
    }
}

void OFAsyncSocket::doSendBytes() {
    // Sends until the packet is finished or the connection takes no more. bytesDone carries the
    // position over to the next call.
    OFAsyncWritePacket* p = currentWritePacket();
    if (!p || fd_ < 0 || connecting_ || (theFlags & kStartingTLS)) return;
    Ref<OFAsyncWritePacket> keep(p);
    const auto* bytes = static_cast<const uint8_t*>(p->buffer->bytes());
    const std::size_t length = p->buffer->length();
    bool done = false, error = false;
    while (!done && !error) {
        // Sending in limited pieces also keeps the length within the int that SSL_write takes.
        std::size_t chunk = std::min(length - static_cast<std::size_t>(p->bytesDone), kWriteChunkSize);
        long n = streamWrite(bytes + p->bytesDone, chunk);
        if (n < 0) {
            error = true;
            break;
        }
        // The packet stays current, so updateInterest keeps asking for POLLOUT and the rest
        // follows when there is room.
        if (n == 0) break;  // the connection takes no more for now
        p->bytesDone += static_cast<int>(n);
        done = static_cast<std::size_t>(p->bytesDone) == length;
    }
    if (done) {
        completeCurrentWrite();
        if (!error) scheduleDequeueWrite();
    }
    if (error) closeWithError(streamError());
}

void OFAsyncSocket::completeCurrentWrite() {
    OFAsyncWritePacket* p = currentWritePacket();
    NSAssert(p, "Trying to complete current write when there is no current write.");
    Ref<OFAsyncWritePacket> keep(p);
    if (theDelegate) theDelegate->onSocketDidWriteDataWithTag(this, p->tag);
    // As with reads, the delegate may have closed the socket during the call and so ended this
    // write.
    if (theCurrentWrite.get() == p) endCurrentWrite();
}

void OFAsyncSocket::endCurrentWrite() {
    NSAssert(theCurrentWrite, "Trying to complete current write when there is no current write.");
    if (theWriteTimer) theWriteTimer->invalidate();
    theWriteTimer = nullptr;
    theCurrentWrite = nullptr;
    updateInterest();
}

void OFAsyncSocket::doWriteTimeout(NSTimer*) {
    OFAsyncWritePacket* p = currentWritePacket();
    if (!p) return;
    // Works like the read timeout: a positive answer adds to the packet's timeout and starts a
    // timer for the added time alone, and anything else ends the write and closes the connection.
    double extension =
        theDelegate ? theDelegate->onSocketShouldTimeoutWriteWithTag(this, p->tag, p->timeout,
                                                                      static_cast<unsigned>(p->bytesDone))
                    : 0.0;
    if (extension > 0.0) {
        p->timeout += extension;
        theWriteTimer = startTimer(extension, &OFAsyncSocket::doWriteTimeout);
    } else {
        endCurrentWrite();
        closeWithError(errorWithCode(OFAsyncSocketWriteTimeoutError));
    }
}

// --- TLS ------------------------------------------------------------------------------------

void OFAsyncSocket::startTLS(NSDictionary* settings) {
    // Null or empty settings are ignored, so at least one entry is needed even to get the
    // defaults.
    if (!settings || settings->count() == 0) return;
    Ref<OFAsyncSpecialPacket> p = Ref<OFAsyncSpecialPacket>::adopt(new OFAsyncSpecialPacket());
    p->initWithTLSSettings(settings);
    // The same packet goes into both queues as a barrier. Reads and writes queued before it finish
    // in the clear, and those queued after it wait until the connection is secured.
    theReadQueue->addObject(p.get());
    scheduleDequeueRead();
    theWriteQueue->addObject(p.get());
    scheduleDequeueWrite();
}

void OFAsyncSocket::maybeStartTLS() {
    auto* r = dynamic_cast<OFAsyncSpecialPacket*>(theCurrentRead.get());
    auto* w = dynamic_cast<OFAsyncSpecialPacket*>(theCurrentWrite.get());
    // Both dequeue steps call this. The direction that reaches the marker first returns here, and
    // the second one starts the handshake, when no plain packet is in progress either way.
    if (!r || !w) return;
    NSAssert(!(theFlags & kStartingTLS), "Trying to start TLS after TLS has already been started");
    theFlags |= kStartingTLS;
    NSDictionary* settings = r->tlsSettings.get();
    auto text = [settings](const char* key) {
        auto* s = dynamic_cast<NSString*>(settings->objectForKey(key));
        return s ? s->string() : std::string();
    };
    auto* any = dynamic_cast<NSNumber*>(settings->objectForKey(kOFAsyncSocketTLSAllowAnyCertificate));
    const bool allowAny = any && any->boolValue();
    const std::string caFile = text(kOFAsyncSocketTLSCAFile);
    std::string peer = text(kOFAsyncSocketTLSPeerName);
    // Without a name in the settings, the certificate is checked against the host that was
    // connected to.
    if (peer.empty()) peer = host_;

    ERR_clear_error();
    sslCtx_ = SSL_CTX_new(TLS_client_method());
    bool ok = sslCtx_ != nullptr;
    if (ok) {
        SSL_CTX_set_min_proto_version(sslCtx_, TLS1_2_VERSION);
        // With the allow-any setting, neither the issuer nor the name in the certificate is
        // checked; both checks hang on this one value.
        if (!allowAny) {
            SSL_CTX_set_verify(sslCtx_, SSL_VERIFY_PEER, nullptr);
            // A given CA file takes the place of the system's default certificates and is not
            // added to them.
            ok = caFile.empty() ? SSL_CTX_set_default_verify_paths(sslCtx_) == 1
                                : SSL_CTX_load_verify_locations(sslCtx_, caFile.c_str(), nullptr) == 1;
        }
    }
    if (ok) ok = (ssl_ = SSL_new(sslCtx_)) != nullptr;
    if (ok) {
        // Partial writes let SSL_write report progress piece by piece, as doSendBytes expects. The
        // second mode lets a repeated write come from a different buffer address.
        SSL_set_mode(ssl_, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
        ok = SSL_set_fd(ssl_, fd_) == 1;
        const bool ip = isIPAddress(peer);
        // The server name extension carries host names and not address literals, so it is left out
        // for an address.
        if (ok && !ip && !peer.empty()) SSL_set_tlsext_host_name(ssl_, peer.c_str());
        if (ok && !allowAny) {
            // Checking the issuer alone would accept a valid certificate made out to some other
            // host, so the expected name or address is set as well.
            ok = ip ? X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl_), peer.c_str()) == 1
                    : SSL_set1_host(ssl_, peer.c_str()) == 1;
        }
        SSL_set_connect_state(ssl_);
    }
    if (!ok) {
        // Going on in the clear would send what was meant to be secured
        // (the login among it) for anyone to read: the connection ends here,
        // and the delegate hears why.
        NSError* cause = sslError(ssl_);
        // The cause was taken from ssl_ first, because the objects are freed below.
        const std::string what = "TLS could not be set up" + (caFile.empty() ? std::string() : " with the CA file " + caFile);
        NSError* error = makeSocketError(cause->domain(), cause->code(), what + ": " + cause->localizedDescription());
        NSLog("AsyncSocket %p %@", static_cast<void*>(this), error->localizedDescription());
        // Freed and cleared before closeWithError, so that close() does not try to shut down or
        // free a session that was not set up.
        if (ssl_) SSL_free(ssl_);
        if (sslCtx_) SSL_CTX_free(sslCtx_);
        ssl_ = nullptr;
        sslCtx_ = nullptr;
        theFlags &= ~kStartingTLS;
        closeWithError(error);
        return;
    }
    // Set before the first step, because updateInterest chooses the events by it.
    handshaking_ = true;
    continueHandshake();
}

void OFAsyncSocket::continueHandshake() {
    // SSL_get_error also looks at this thread's error queue, so an old entry could make a mere
    // wait look like a failure.
    ERR_clear_error();
    int r = SSL_do_handshake(ssl_);
    if (r == 1) {
        handshaking_ = false;
        onTLSStarted(true);
        return;
    }
    int e = SSL_get_error(ssl_, r);
    if (e == SSL_ERROR_WANT_READ || e == SSL_ERROR_WANT_WRITE) {
        // The handshake may need to send before it can go on; the events are set to match, and
        // onEvents calls this method again.
        handshakeWantsWrite_ = e == SSL_ERROR_WANT_WRITE;
        updateInterest();
        return;
    }
    // A system failure with an empty error queue leaves OpenSSL nothing to describe, so a text is
    // supplied here.
    NSError* error = (e == SSL_ERROR_SYSCALL && ERR_peek_error() == 0)
                         ? makeSocketError("kCFStreamErrorDomainSSL", -9806, "The peer closed during the TLS handshake")
                         : sslError(ssl_);
    handshaking_ = false;
    closeWithError(error);
}

void OFAsyncSocket::onTLSStarted(bool ok) {
    // Cleared first, since reading and sending are held back while it is set.
    theFlags &= ~kStartingTLS;
    if (theDelegate) theDelegate->onSocketDidSecure(this, ok);
    if (fd_ < 0) return;  // the delegate closed us
    // The markers were current until now. They have no timers, so they are dropped directly, and
    // both queues go on with the packets behind them.
    theCurrentRead = nullptr;
    theCurrentWrite = nullptr;
    scheduleDequeueRead();
    scheduleDequeueWrite();
    updateInterest();
}

// --- ending -------------------------------------------------------------------------------

void OFAsyncSocket::disconnectAfterReading() {
    // New requests are refused from here on, while those already queued are still carried out.
    theFlags |= kForbidReadsWrites | kDisconnectAfterReads;
    maybeScheduleDisconnect();
}

void OFAsyncSocket::disconnectAfterWriting() {
    theFlags |= kForbidReadsWrites | kDisconnectAfterWrites;
    maybeScheduleDisconnect();
}

void OFAsyncSocket::disconnectAfterReadingAndWriting() {
    theFlags |= kForbidReadsWrites | kDisconnectAfterReads | kDisconnectAfterWrites;
    maybeScheduleDisconnect();
}

void OFAsyncSocket::maybeScheduleDisconnect() {
    // Covers the case where the work is already finished. Otherwise nothing is posted here, and
    // the dequeue step that finds its queue empty disconnects.
    const bool readsDone = theReadQueue->count() == 0 && !theCurrentRead;
    const bool writesDone = theWriteQueue->count() == 0 && !theCurrentWrite;
    bool should = false;
    // With both flags set, both directions must be finished; with one, just that direction counts.
    if (theFlags & kDisconnectAfterReads) should = readsDone && (!(theFlags & kDisconnectAfterWrites) || writesDone);
    else if (theFlags & kDisconnectAfterWrites) should = writesDone;
    if (!should) return;
    NSRunLoop* loop = theRunLoop ? theRunLoop : NSRunLoop::currentRunLoop();
    Ref<OFAsyncSocket> self(this);
    // Guards a later connection: if this is posted at generation 3 and close() runs first, the
    // number is 4 when the step runs, so a connection opened in the meantime is left alone.
    const unsigned generation = disconnectGeneration_;
    loop->perform([self, generation] {
        if (self->disconnectGeneration_ == generation) self->disconnect();
    });
}

void OFAsyncSocket::emptyQueues() {
    // Ending the current packets properly also stops their timers.
    if (theCurrentRead) endCurrentRead();
    if (theCurrentWrite) endCurrentWrite();
    theReadQueue->removeAllObjects();
    theWriteQueue->removeAllObjects();
    // A step that was posted earlier may still run and finds nothing to do; with the flags
    // cleared, a new connection can post its own.
    theFlags &= ~(kDequeueReadScheduled | kDequeueWriteScheduled);
}

void OFAsyncSocket::close() {
    // Can be called in any state, also when nothing is open: each resource is tested before it is
    // released and is marked as gone afterwards.
    emptyQueues();
    partialReadBuffer.clear();
    ++disconnectGeneration_;
    if (theConnectTimer) theConnectTimer->invalidate();
    theConnectTimer = nullptr;
    if (ssl_) {
        // Comes before the descriptor is closed, since the message still has to go out on it, and
        // is left out while the handshake is unfinished.
        if (!handshaking_ && fd_ >= 0) SSL_shutdown(ssl_);  // one try at close_notify; never waits
        SSL_free(ssl_);
        ssl_ = nullptr;
    }
    if (sslCtx_) SSL_CTX_free(sslCtx_);
    sslCtx_ = nullptr;
    ERR_clear_error();
    // The run loop must stop watching before the descriptor is closed, as the system may give the
    // same number to another file.
    if (sourceId_ && theRunLoop) theRunLoop->removeFileDescriptorSource(sourceId_);
    sourceId_ = 0;
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    candidates_.clear();
    theRunLoop = nullptr;
    connecting_ = false;
    handshaking_ = false;
    atEnd_ = false;
    streamError_ = nullptr;
    // Noted before the flags are reset, because the last line still needs it.
    const bool started = theFlags & kDidStartDelegate;
    theFlags &= kEnablePreBuffering;
    // Comes last, when the object is already back in its unconnected state, so the delegate may
    // connect again from within this call. As the flag is cleared by now, one connection gets one
    // such message.
    if (started && theDelegate) theDelegate->onSocketDidDisconnect(this);
}

void OFAsyncSocket::closeWithError(NSError* error) {
    // The error may be the one held in streamError_, which close() lets go, so it is kept here
    // until the end.
    Ref<NSError> keepError(error);
    // Lets unreadData answer while the delegate is being told.
    theFlags |= kClosingWithError;
    if (theFlags & kDidStartDelegate) {
        // The bytes of an unfinished read arrived before those in partialReadBuffer, so they go to
        // its front and unreadData returns them in their original order.
        if (OFAsyncReadPacket* p = currentReadPacket(); p && p->bytesDone > 0)
            partialReadBuffer.insert(partialReadBuffer.begin(), p->buffer.begin(), p->buffer.begin() + p->bytesDone);
        emptyQueues();
        // The descriptor is still open during this call, which is the moment for the delegate to
        // fetch unread data. close() then sends the second message, that the socket is
        // disconnected.
        if (theDelegate) theDelegate->onSocketWillDisconnectWithError(this, error);
    }
    close();
}

NSData* OFAsyncSocket::unreadData() {
    // Answers just between the start of closeWithError and the closing of the descriptor; at other
    // times it returns nullptr.
    if (!(theFlags & kClosingWithError) || fd_ < 0) return nullptr;
    uint8_t chunk[kReadChunkSize];
    for (;;) {
        long n = streamRead(chunk, sizeof chunk);
        if (n <= 0) break;
        partialReadBuffer.insert(partialReadBuffer.end(), chunk, chunk + n);
    }
    // The buffer is not emptied here, so a second call returns the same bytes again, with any that
    // arrived since.
    return NSData::dataWithBytes(partialReadBuffer.data(), partialReadBuffer.size());
}

// --- queries -------------------------------------------------------------------------------

bool OFAsyncSocket::isConnected() const {
    // True during a TLS handshake as well, since just the TCP connection is considered.
    return fd_ >= 0 && !connecting_ && (theFlags & kDidCompleteOpenForRead) && (theFlags & kDidCompleteOpenForWrite);
}

namespace {
NSData* socketAddress(int fd, bool peer) {
    // Null without a descriptor or when the system call fails; addressHost and addressPort turn
    // that into an empty string and 0.
    if (fd < 0) return nullptr;
    sockaddr_storage ss{};
    socklen_t len = sizeof ss;
    int rc = peer ? getpeername(fd, reinterpret_cast<sockaddr*>(&ss), &len)
                  : getsockname(fd, reinterpret_cast<sockaddr*>(&ss), &len);
    return rc == 0 ? NSData::dataWithBytes(&ss, len) : nullptr;
}
}  // namespace

std::string OFAsyncSocket::connectedHost() const { return addressHost(socketAddress(fd_, true)); }
unsigned OFAsyncSocket::connectedPort() const { return addressPort(socketAddress(fd_, true)); }
std::string OFAsyncSocket::localHost() const { return addressHost(socketAddress(fd_, false)); }
unsigned OFAsyncSocket::localPort() const { return addressPort(socketAddress(fd_, false)); }

std::string OFAsyncSocket::addressHost(NSData* address) {
    if (!address || address->length() < sizeof(sockaddr)) return "";
    sockaddr_storage ss{};
    // Copied into a storage structure for correct alignment and cut to its size if the data is
    // longer.
    std::memcpy(&ss, address->bytes(), std::min(address->length(), sizeof ss));
    char text[INET6_ADDRSTRLEN] = "";
    const void* src = nullptr;
    if (ss.ss_family == AF_INET) src = &reinterpret_cast<sockaddr_in*>(&ss)->sin_addr;
    else if (ss.ss_family == AF_INET6) src = &reinterpret_cast<sockaddr_in6*>(&ss)->sin6_addr;
    if (!src || !inet_ntop(ss.ss_family, src, text, sizeof text)) return "";
    return text;
}

unsigned OFAsyncSocket::addressPort(NSData* address) {
    if (!address || address->length() < sizeof(sockaddr)) return 0;
    sockaddr_storage ss{};
    std::memcpy(&ss, address->bytes(), std::min(address->length(), sizeof ss));
    // The port is stored in network byte order: the bytes 0x1F 0x90 give 8080.
    if (ss.ss_family == AF_INET) return ntohs(reinterpret_cast<sockaddr_in*>(&ss)->sin_port);
    if (ss.ss_family == AF_INET6) return ntohs(reinterpret_cast<sockaddr_in6*>(&ss)->sin6_port);
    return 0;
}

float OFAsyncSocket::progressOfReadReturningTag(long* tag, unsigned* done, unsigned* total) const {
    const OFAsyncReadPacket* p = currentReadPacket();
    // Without a current read the result is NAN and the output arguments are left untouched.
    if (!p) return NAN;
    // Just a read to a length knows its total, because its buffer is allocated in full at the
    // start. With 25 of 100 bytes the result is 0.25; for the other kinds the total is given as 0.
    unsigned t = p->isReadToLength() ? static_cast<unsigned>(p->buffer.size()) : 0;
    if (tag) *tag = p->tag;
    if (done) *done = static_cast<unsigned>(p->bytesDone);
    if (total) *total = t;
    if (t == 0) return p->bytesDone == 0 ? 1.0f : 0.0f;
    return static_cast<float>(p->bytesDone) / static_cast<float>(t);
}

float OFAsyncSocket::progressOfWriteReturningTag(long* tag, unsigned* done, unsigned* total) const {
    const OFAsyncWritePacket* p = currentWritePacket();
    if (!p) return NAN;
    if (tag) *tag = p->tag;
    if (done) *done = static_cast<unsigned>(p->bytesDone);
    if (total) *total = static_cast<unsigned>(p->buffer->length());
    // The length is not 0 here, because writeData does not queue empty data.
    return static_cast<float>(p->bytesDone) / static_cast<float>(p->buffer->length());
}

std::string OFAsyncSocket::description() const {
    std::string s = NSFormat("<AsyncSocket %p", static_cast<const void*>(this));
    auto endpoint = [this](bool peer) {
        if (fd_ < 0) return std::string("nowhere");
        NSData* a = socketAddress(fd_, peer);
        return NSFormat("%@ %u", addressHost(a), addressPort(a));
    };
    s += NSFormat(" local %@ remote %@ ", endpoint(false), endpoint(true));
    s += NSFormat("has queued %u reads %u writes, ", theReadQueue->count(), theWriteQueue->count());
    if (const OFAsyncReadPacket* r = currentReadPacket()) {
        float pct = progressOfReadReturningTag(nullptr, nullptr, nullptr) * 100.0f;
        s += NSFormat("currently read %u bytes (%d%% done), ", static_cast<unsigned>(r->bytesDone), static_cast<int>(pct));
    } else {
        s += "no current read, ";
    }
    if (const OFAsyncWritePacket* w = currentWritePacket()) {
        float pct = progressOfWriteReturningTag(nullptr, nullptr, nullptr) * 100.0f;
        s += NSFormat("currently written %u (%d%%), ", static_cast<unsigned>(w->bytesDone), static_cast<int>(pct));
    } else {
        s += "no current write, ";
    }
    const char* status = fd_ < 0 ? "not open" : connecting_ ? "opening" : atEnd_ ? "at end" : "open";
    // The pointer printed for both streams is the TLS session, so it is null on a plain
    // connection.
    s += NSFormat("read stream %p %s, ", static_cast<const void*>(ssl_), status);
    s += NSFormat("write stream %p %s", static_cast<const void*>(ssl_), fd_ < 0 ? "not open" : connecting_ ? "opening" : "open");
    if ((theFlags & kDisconnectAfterReads) && (theFlags & kDisconnectAfterWrites))
        s += ", will disconnect after reads & writes";
    else if (theFlags & kDisconnectAfterReads) s += ", will disconnect after reads";
    else if (theFlags & kDisconnectAfterWrites) s += ", will disconnect after writes";
    if (!isConnected()) s += ", not connected";
    return s + ">";
}
