/*
 * Turns calls into STOMP frames on a TLS socket, and the bytes that come back into delegate calls.
 * Initialisation starts the TCP connection; once that stands, TLS is started, and when TLS is up
 * the CONNECT frame goes out if autoconnect was asked for. connect() also queues the first read,
 * and each read that completes queues the next, so the owner need not ask for frames. An owner
 * without autoconnect has to call connect() itself. Outgoing frames pass through the private
 * sendFrame, one socket write per frame.
 */
#include "OFCRVStompClient.h"

#include <unordered_map>

#include "Foundation/NSError.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSString.h"
#include "Foundation/NSStringUtilities.h"

NS_IMPLEMENT_CLASS(OFCRVStompClient, NSObject)

const std::string* OFStompFrame::header(const std::string& name) const {
    // The pointer returned points into headers, so it holds only while the frame lives and its
    // headers stay unchanged.
    for (auto& [k, v] : headers)
        if (k == name) return &v;
    return nullptr;
}

namespace {
NSDictionary* headerOf(std::initializer_list<std::pair<std::string, std::string>> entries) {
    NSMutableDictionary* d = NSMutableDictionary::dictionary();
    for (auto& [k, v] : entries) d->setObject(NSString::stringWithString(v), k);
    return d;
}
}  // namespace

bool OFCRVStompClient::initWithHost(const std::string& host, unsigned port, const std::string& login,
                                    const std::string& passcode, OFCRVStompClientDelegate* delegate, bool autoconnect,
                                    NSDictionary* tlsSettings) {
    doAutoconnect_ = autoconnect;
    socket_ = Ref<OFAsyncSocket>::adopt(new OFAsyncSocket());
    socket_->initWithDelegate(this);
    delegate_ = delegate;
    host_ = host;
    port_ = port;
    login_ = login;
    passcode_ = passcode;
    tlsSettings_ = tlsSettings;
    NSError* error = nullptr;
    // The mask keeps the low 16 bits of the port, so 65537 would become 1. A refused start still
    // lets initialisation succeed, and the owner can try again with retrySocket().
    if (!socket_->connectToHost(host_, port_ & 0xFFFF, &error))
        NSLog("StompService error: %@", error ? error->localizedDescription() : std::string("(null)"));
    return true;
}

bool OFCRVStompClient::init() { return initWithHost("localhost", 61613, "", "", nullptr, false); }

OFCRVStompClient::~OFCRVStompClient() {
    if (socket_) {
        // The delegate goes first: the socket may still be finishing its queued work after this
        // object is gone and must not call back into it.
        socket_->setDelegate(nullptr);
        socket_->disconnectAfterReadingAndWriting();
    }
    delegate_ = nullptr;
}

std::string OFCRVStompClient::frameBytes(const std::string& command, NSDictionary* header, const std::string* body) {
    std::string out = command + "\n";
    if (header)
        for (auto& key : header->allKeys()) {
            // A value that is not an NSString is written as an empty one; the header line itself
            // stays.
            auto* v = dynamic_cast<NSString*>(header->objectForKey(key));
            out += key + ":" + (v ? v->string() : std::string()) + "\n";
        }
    // SEND with destination mcp and body ping gives "SEND", "destination:mcp", an empty line,
    // "ping", a line feed and the zero byte. Without a body, the line feed added below is itself
    // the empty line that ends the headers.
    if (body) out += "\n" + *body;
    out += "\n";
    out.push_back('\0');
    return out;
}

void OFCRVStompClient::sendFrame(const std::string& command, NSDictionary* header, const std::string* body) {
    if (!socket_) return;
    std::string bytes = frameBytes(command, header, body);
    socket_->writeData(NSData::dataWithBytes(bytes.data(), bytes.size()), kWriteTimeout, kWriteTag);
}

void OFCRVStompClient::connect() {
    sendFrame("CONNECT", headerOf({{"login", login_}, {"passcode", passcode_}}), nullptr);
    // Queues the read for the broker's answer; later reads are queued by onSocketDidReadData.
    readFrame();
}

void OFCRVStompClient::readFrame() {
    // The -1 means no timeout, as the broker may stay silent for a long time between messages.
    if (socket_) socket_->readDataToData(OFAsyncSocket::ZeroData(), -1, kMaxFrameLength, 0);
}

void OFCRVStompClient::sendMessage(const std::string& message, const std::string& destination) {
    sendFrame("SEND", headerOf({{"destination", destination}, {"exchange", "amq.topic"}}), &message);
}

void OFCRVStompClient::pipeHttpRequest(const std::string& requestId, const std::string& method,
                                       const std::string& contentType, const std::string& url,
                                       const std::string& body) {
    sendFrame("SEND",
              headerOf({{"destination", "mcp"},
                        {"X-HTTP-REQUEST", requestId},
                        {"X-HTTP-METHOD", method},
                        {"X-HTTP-CONTENT-TYPE", contentType},
                        {"X-HTTP-URL", url}}),
              &body);
}

void OFCRVStompClient::pingMcp() {
    const std::string ping = "ping";
    sendFrame("SEND", headerOf({{"destination", "mcp"}}), &ping);
}

void OFCRVStompClient::subscribeToDestination(const std::string& destination, int ackMode) {
    sendFrame("SUBSCRIBE", headerOf({{"destination", destination}, {"ack", ackMode == 1 ? "client" : "auto"}}),
              nullptr);
}

void OFCRVStompClient::subscribeToDestination(const std::string& destination, NSDictionary* header) {
    // Works on a copy, so the caller's dictionary keeps its contents, and the destination argument
    // wins over a "destination" entry in the header.
    NSMutableDictionary* h = header ? NSMutableDictionary::dictionaryWithDictionary(header)
                                    : NSMutableDictionary::dictionary();
    h->setObject(NSString::stringWithString(destination), "destination");
    sendFrame("SUBSCRIBE", h, nullptr);
}

void OFCRVStompClient::unsubscribeFromDestination(const std::string& destination) {
    sendFrame("UNSUBSCRIBE", headerOf({{"destination", destination}}), nullptr);
}

void OFCRVStompClient::begin(const std::string& t) { sendFrame("BEGIN", headerOf({{"transaction", t}}), nullptr); }
void OFCRVStompClient::commit(const std::string& t) { sendFrame("COMMIT", headerOf({{"transaction", t}}), nullptr); }
void OFCRVStompClient::abort(const std::string& t) { sendFrame("ABORT", headerOf({{"transaction", t}}), nullptr); }
void OFCRVStompClient::ack(const std::string& id) { sendFrame("ACK", headerOf({{"message-id", id}}), nullptr); }
void OFCRVStompClient::sendFrame(const std::string& command) { sendFrame(command, nullptr, nullptr); }

void OFCRVStompClient::disconnect() {
    if (socket_) socket_->disconnect();
}

void OFCRVStompClient::retrySocket() {
    NSError* error = nullptr;
    if (socket_ && !socket_->connectToHost(host_, port_ & 0xFFFF, &error))
        NSLog("StompService retry error: %@", error ? error->localizedDescription() : std::string("(null)"));
}

void OFCRVStompClient::onSocketDidConnectToHost(OFAsyncSocket* sock, const std::string&, unsigned) {
    NSMutableDictionary* settings = tlsSettings_ ? NSMutableDictionary::dictionaryWithDictionary(tlsSettings_.get())
                                                 : NSMutableDictionary::dictionary();
    // A peer name in the owner's settings wins; otherwise the certificate is checked against the
    // host connected to. The settings were copied above, so tlsSettings_ stays as the owner gave
    // it.
    if (!settings->objectForKey(kOFAsyncSocketTLSPeerName))
        settings->setObject(NSString::stringWithString(host_), kOFAsyncSocketTLSPeerName);
    sock->startTLS(settings);
}

void OFCRVStompClient::onSocketDidSecure(OFAsyncSocket*, bool secured) {
    // CONNECT carries the login and passcode, so it waits until the connection is secured.
    if (secured && doAutoconnect_) connect();
}

// Splits the text at line feeds, then reads the command, the headers up to the first empty line,
// and the body. For a line feed, "MESSAGE", "message-id:7", an empty line, "hi" and the zero byte,
// the body becomes "hi", a line feed, the zero byte and another line feed: the closing zero counts
// as a last line and stays in the body.
bool OFCRVStompClient::parseFrame(std::string_view data, OFStompFrame& frame) {
    frame = OFStompFrame();
    if (!NSStr::isValidUTF8(data)) return false;
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (;;) {
        std::size_t lf = data.find('\n', start);
        if (lf == std::string_view::npos) {
            lines.push_back(data.substr(start));
            break;
        }
        lines.push_back(data.substr(start, lf - start));
        start = lf + 1;
    }
    std::size_t i = 0;
    if (!lines.empty() && lines[0].empty()) ++i;  // the line feed after the previous frame's zero byte
    // Empty data splits into one empty line, which was just skipped. The frame then has an empty
    // command, which receiveFrame passes over.
    if (i >= lines.size()) return true;
    frame.command = std::string(lines[i++]);
    std::unordered_map<std::string, std::size_t> index;
    for (; i < lines.size() && !lines[i].empty(); ++i) {
        std::string_view line = lines[i];
        // Only the first colon separates, so a value may hold colons itself. A line without one
        // becomes a header with an empty value.
        std::size_t colon = line.find(':');
        std::string name(line.substr(0, colon));
        std::string value = colon == std::string_view::npos ? std::string() : std::string(line.substr(colon + 1));
        // Indexed, so that a frame of many headers is not quadratic to read.
        auto [at, added] = index.try_emplace(name, frame.headers.size());
        // The index took its own copy of the name, so moving it here is fine. A repeated name
        // keeps its first position and takes the later value.
        if (added) frame.headers.emplace_back(std::move(name), std::move(value));
        else frame.headers[at->second].second = std::move(value);
    }
    // The increment steps over the empty line after the headers. If the headers ran to the end of
    // the data, i is already past the last line and the body stays empty.
    for (++i; i < lines.size(); ++i) {
        frame.body.append(lines[i]);
        frame.body.push_back('\n');
    }
    return true;
}

void OFCRVStompClient::onSocketDidReadData(OFAsyncSocket*, NSData* data, long) {
    // A delegate may drop its last reference to this client during the callback, and readFrame()
    // below still needs the object.
    Ref<OFCRVStompClient> keep(this);
    OFStompFrame frame;
    if (data && parseFrame(data->view(), frame)) receiveFrame(frame);
    // Asked for after a dropped frame too, so one unreadable frame does not stop the reading.
    readFrame();
}

void OFCRVStompClient::receiveFrame(const OFStompFrame& frame) {
    // With no delegate a frame is consumed without effect. Commands other than the four below are
    // ignored as well.
    if (!delegate_) return;
    auto value = [&frame](const char* name) {
        const std::string* v = frame.header(name);
        return v ? *v : std::string();
    };
    if (frame.command == "CONNECTED") {
        delegate_->stompClientDidConnect(this);
        sessionId_ = value("session");
    } else if (frame.command == "MESSAGE") {
        NSMutableDictionary* h = NSMutableDictionary::dictionary();
        for (auto& [k, v] : frame.headers) h->setObject(NSString::stringWithString(v), k);
        delegate_->stompClientMessageReceived(this, frame.body, h);
    } else if (frame.command == "RECEIPT") {
        delegate_->serverDidSendReceipt(this, value("receipt-id"));
    } else if (frame.command == "ERROR") {
        delegate_->serverDidSendError(this, value("message"), frame.body);
    }
}

void OFCRVStompClient::onSocketWillDisconnectWithError(OFAsyncSocket*, NSError* error) {
    // The owner hears of the disconnect next and decides about retrying; why
    // it happened is said here.
    if (error) NSLog("StompService: the connection to %s failed: %@", host_, error->localizedDescription());
}

void OFCRVStompClient::onSocketDidDisconnect(OFAsyncSocket*) {
    if (delegate_) delegate_->stompClientDidDisconnect(this);
}
