/*
 * Keeps a STOMP connection to the presence broker on its own thread, announces pushed resources on
 * the main thread and carries HTTP requests over the same connection. connect() needs a signed-in
 * player and a queue name, which it requests if missing, and then starts the thread, which runs
 * its loop until disconnect() cancels it. A lost connection is retried after a delay, while an
 * error frame ends it without a retry. The lock guards what threads share: queue name, thread
 * state and the table that matches requests to replies by a generated id.
 */
#include "OFPresenceService.h"

#include <openssl/rand.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "Foundation/NSArray.h"
#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSData.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSNumber.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/NSString.h"
#include "Foundation/NSStringFormat.h"
#include "Foundation/NSStringUtilities.h"
#include "Foundation/NSThread.h"
#include "Foundation/NSTimer.h"
#include "Network/NSURLConnection.h"
#include "Network/NSURLRequest.h"
#include "OFDashboardTopScreen.h"
#include "OFForumPost.h"
#include "OFInvocation.h"
#include "OFLogging.h"
#include "OFNotification.h"
#include "OFNotificationData.h"
#include "OFPaginatedSeries.h"
#include "OFPresenceHTTPResponse.h"
#include "OFPresenceQueue.h"
#include "OFProvider.h"
#include "OFSettings.h"
#include "OFUser.h"
#include "OFXmlElement.h"
#include "UIKit/UIViewController.h"
#include "VuzoVedev.h"

NS_IMPLEMENT_CLASS(OFPresenceService, OFService,
    cls.method("_onPresenceQueueLoaded:", &OFPresenceService::_onPresenceQueueLoaded);
    cls.method("_onFailedToLoadPresenceQueue:", &OFPresenceService::_onFailedToLoadPresenceQueue);)
OF_IMPLEMENT_SERVICE(OFPresenceService)

namespace {
constexpr int kBannerCategoryPresence = 8;
constexpr int kBannerTypeUserOnline = 6;
constexpr int kBannerTypeNewMessage = 8;

// Run loops live as long as the process (others may still post to them):
// this keeps those of ended presence threads reachable.
std::mutex gPresenceLoopsLock;
std::vector<Ref<NSRunLoop>>& endedLoops() {
    static auto* loops = new std::vector<Ref<NSRunLoop>>();
    return *loops;
}

std::string uuidString() {
    unsigned char b[16];
    if (RAND_bytes(b, sizeof b) != 1)
        for (auto& c : b) c = static_cast<unsigned char>(std::rand());
    // Sets the version 4 and variant bits of a random UUID: a byte 6 of A7 becomes 47, and a byte
    // 8 of FF becomes BF.
    b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);
    b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);
    // 32 hex digits, 4 hyphens and the terminating zero make 37.
    char out[37];
    std::snprintf(out, sizeof out, "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", b[0], b[1],
                  b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
    return out;
}

// Gives an empty string when there are no settings; callers treat that as "not set".
std::string settingOf(const char* key) {
    OFSettings* settings = OFSettings::instance();
    return settings ? settings->getSetting(key) : std::string();
}
}  // namespace

OFPresenceService::~OFPresenceService() {
    // A running presence thread holds a reference to the service, so it has left presenceMain by
    // the time this runs.
    disconnect();
    std::lock_guard g(lock_);
    httpRequests_.clear();
}

void OFPresenceService::populateKnownResourceMap(OFResourceMap& map) {
    addKnownResource<OFUser>(map);
    addKnownResource<OFForumPost>(map);
    addKnownResource<OFPresenceQueue>(map);
}

bool OFPresenceService::isHttpPipeEnabled() {
    OFPresenceService* s = sharedInstance();
    // The pipe becomes available only after the queue has been subscribed to, because replies
    // arrive there.
    return s && s->isActive() && s->pipeHttpOverPresence() && s->httpPipeAvailable();
}

std::string OFPresenceService::presenceQueue() const {
    // Returns a copy made under the lock: the name is set from the main thread and read on the
    // presence thread.
    std::lock_guard g(lock_);
    return presenceQueue_;
}

void OFPresenceService::setPresenceQueue(const std::string& name) {
    std::lock_guard g(lock_);
    presenceQueue_ = name;
}

bool OFPresenceService::hasPresenceThread() const {
    std::lock_guard g(lock_);
    return threadRunning_;
}

std::size_t OFPresenceService::waitingHttpRequestCount() const {
    std::lock_guard g(lock_);
    return httpRequests_.size();
}

// --- connecting and disconnecting ---------------------------------------------------

void OFPresenceService::connect() {
    httpPipeAvailable_ = false;
    OFProvider* provider = OFService::providerForActions();
    if (isPresenceActive_) return;
    if (!provider || !provider->isAuthenticated()) {
        OFLog(kOFLogRankDiagnostic, "OFPresenceService: no signed-in player to connect");
        return;
    }
    // At most 32 attempts in the instance's life.
    if (retriesAttempted_.fetch_add(1) >= kMaxConnectAttempts) return;
    // connect() runs again when the answer comes. If the answer brings no queue, the name is still
    // empty and another request goes out, until the attempts are used up.
    if (presenceQueue().empty()) {
        _requestNewPresenceQueue();
        return;
    }
    // Handed to the thread, so the service lives at least as long as presenceMain runs.
    Ref<OFPresenceService> self(this);
    // Each thread gets its own flag, so starting a new connection cannot undo the cancel of an
    // earlier thread.
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    {
        std::lock_guard g(lock_);
        if (threadRunning_) {
            // The old thread is still winding down: try again shortly.
            if (threadCancelled_ && threadCancelled_->load()) connectLater(kThreadWindingDownDelay);
            return;
        }
        isPresenceActive_ = true;
        // Set before the thread starts and under the same lock as the check above, so two callers
        // cannot start two threads.
        threadRunning_ = true;
        threadCancelled_ = cancelled;
    }
    NSThread::detachNewThread([self, cancelled] { self->presenceMain(cancelled); }, "presence");
}

void OFPresenceService::connectLater(double delay) {
    // Used only to compare addresses, and it holds no reference: a waiting timer does not keep the
    // service alive. The timer sits on the run loop of the calling thread.
    OFPresenceService* me = this;
    NSRunLoop::currentRunLoop()->addTimer(NSTimer::timerWithTimeInterval(delay, false, [me](NSTimer*) {
        // Only the service that asked: a shut-down one is gone.
        if (OFPresenceService* s = sharedInstance(); s == me) s->connect();
    }));
}

void OFPresenceService::disconnect() {
    // The exchange lets just one of several simultaneous callers go on.
    if (!isPresenceActive_.exchange(false)) {
        OFLog(kOFLogRankDiagnostic, "OFPresenceService: not connected");
        return;
    }
    NSRunLoop* loop = nullptr;
    {
        std::lock_guard g(lock_);
        // The cancel is stored before the loop is woken; the other way round, the thread could
        // look too early and sleep again. If the thread has not recorded its loop yet,
        // presenceLoop_ is null and no wake is needed, as the thread checks the flag before its
        // first wait.
        if (threadCancelled_) threadCancelled_->store(true);
        // The pointer stays usable after the lock is released, because the list of loops holds a
        // reference to it.
        loop = presenceLoop_;
    }
    // Wakes the presence thread's loop so that it sees the cancel.
    if (loop) loop->perform([] {});
}

void OFPresenceService::_requestNewPresenceQueue() {
    // Both answers are delivered on the main run loop, where a delayed connect() can place its
    // timer.
    postAction("presence/queue.xml", nullptr,
               OFInvocation::invocationForTarget(this, sel("_onPresenceQueueLoaded:"), NSRunLoop::mainRunLoop()),
               OFInvocation::invocationForTarget(this, sel("_onFailedToLoadPresenceQueue:"), NSRunLoop::mainRunLoop()),
               3, nullptr);
}

void OFPresenceService::_onPresenceQueueLoaded(NSObject* object) {
    // The service may have been shut down or replaced while the request was under way.
    if (sharedInstance() != this) return;
    auto* series = dynamic_cast<OFPaginatedSeries*>(object);
    // Only an answer with exactly one object, and that a queue, sets the name; otherwise connect()
    // goes on with the name as it was.
    if (series && series->objects() && series->objects()->count() == 1)
        if (auto* queue = dynamic_cast<OFPresenceQueue*>(series->objects()->objectAtIndex(0)))
            setPresenceQueue(queue->name());
    connect();
}

void OFPresenceService::_onFailedToLoadPresenceQueue(NSObject*) {
    // The retry goes through connect(), so failed requests count against the attempt limit.
    if (sharedInstance() == this) connectLater(kReconnectDelay);
}

void OFPresenceService::_reconnect() {
    if (!isPresenceActive_) return;
    // Must come before the delayed connect(), which returns at once while the service is active.
    // Should the old thread still be ending when the timer fires, connect() waits a little longer.
    disconnect();
    connectLater(kReconnectDelay);
}

// --- the presence thread ----------------------------------------------------------------

void OFPresenceService::presenceMain(std::shared_ptr<std::atomic<bool>> cancelled) {
    NSRunLoop* loop = NSRunLoop::currentRunLoop();
    {
        // Done before the loop is published in presenceLoop_, so whoever picks up the pointer
        // finds it already kept alive.
        std::lock_guard g(gPresenceLoopsLock);
        endedLoops().emplace_back(loop);
    }
    {
        std::lock_guard g(lock_);
        presenceLoop_ = loop;
    }
    {
        NSAutoreleasePool pool;
        const std::string host = settingOf("presence-host");
        const std::string portText = settingOf("presence-port");
        // Text that is not a number gives 0, and both 0 and a value such as 70000 fall back to the
        // default port below; "443" is used as it is.
        const long port = portText.empty() ? static_cast<long>(kDefaultPort) : std::strtol(portText.c_str(), nullptr, 10);
        NSMutableDictionary* tls = NSMutableDictionary::dictionary();
        if (std::string ca = settingOf("presence-ca-file"); !ca.empty())
            tls->setObject(NSString::stringWithString(ca), kOFAsyncSocketTLSCAFile);
        if (settingOf("presence-allow-any-certificate") == "true")
            tls->setObject(NSNumber::numberWithBool(true), kOFAsyncSocketTLSAllowAnyCertificate);
        // The broker login is the player's resource id, and the access token is the passcode.
        OFUser* user = VuzoVedev::localUser();
        OFProvider* provider = OFService::providerForActions();
        const std::string login = user ? user->resourceId() : std::string();
        const std::string passcode = provider ? provider->getAccessToken() : std::string();
        // The client is created, used and released on this thread, so the code here reaches
        // stompClient_ without the lock. Others get at it by posting work to this thread's loop,
        // as wrapUrlConnection does.
        stompClient_ = Ref<OFCRVStompClient>::adopt(new OFCRVStompClient());
        stompClient_->initWithHost(host, static_cast<unsigned>(port > 0 && port < 65536 ? port : kDefaultPort), login,
                                   passcode, this, true, tls);
    }
    while (isPresenceActive_ && !cancelled->load()) {
        // A pool for each turn frees what the callbacks autoreleased; a single pool around the
        // loop would grow as long as the connection lasts.
        NSAutoreleasePool pool;
        // Waits up to an hour for work. disconnect() posts an empty task to end the wait early.
        loop->runOnce(3600.0);
    }
    {
        NSAutoreleasePool pool;
        // With the delegate cleared, this deliberate disconnect is not reported back to the
        // service as a lost connection.
        stompClient_->setDelegate(nullptr);
        stompClient_->disconnect();
        stompClient_ = nullptr;
    }
    {
        // Comes after the client is released: as soon as threadRunning_ is false, connect() may
        // start another thread that sets stompClient_. Clearing presenceLoop_ first also keeps new
        // requests from being posted to a loop about to close.
        std::lock_guard g(lock_);
        presenceLoop_ = nullptr;
        threadRunning_ = false;
    }
    // Work still posted to this thread is dropped, not left to pile up.
    loop->close();
}

void OFPresenceService::stompClientDidConnect(OFCRVStompClient* client) {
    NSMutableDictionary* header = NSMutableDictionary::dictionary();
    header->setObject(NSString::stringWithString("true"), "auto-delete");
    header->setObject(NSString::stringWithString("true"), "exclusive");
    // Every message is acknowledged below: the broker must expect it.
    header->setObject(NSString::stringWithString("client"), "ack");
    // The client adds the destination to its own copy of this header.
    client->subscribeToDestination(presenceQueue(), header);
    httpPipeAvailable_ = true;
}

void OFPresenceService::stompClientDidDisconnect(OFCRVStompClient*) {
    httpPipeAvailable_ = false;
    // After a deliberate disconnect the service is inactive and no retry follows.
    if (!isPresenceActive_) return;
    Ref<OFPresenceService> self(this);
    // The retry is moved to the main thread because its timer needs a run loop that goes on; the
    // loop of this thread ends with the disconnect.
    NSRunLoop::mainRunLoop()->perform([self] {
        if (sharedInstance() == self.get()) self->_reconnect();
    });
}

void OFPresenceService::serverDidSendError(OFCRVStompClient*, const std::string& message, const std::string&) {
    OFLog(kOFLogRankDiagnostic, "OFPresenceService: the broker refused: %s", message.c_str());
    Ref<OFPresenceService> self(this);
    // disconnect() makes the service inactive, so the closing of the socket afterwards does not
    // lead to a reconnect.
    NSRunLoop::mainRunLoop()->perform([self] { self->disconnect(); });
}

void OFPresenceService::stompClientMessageReceived(OFCRVStompClient* client, const std::string& rawBody,
                                                   NSDictionary* header) {
    // parseFrame leaves the frame's closing zero byte in the body, so zero bytes are taken out
    // before the text is used.
    std::string body;
    body.reserve(rawBody.size());
    for (char c : rawBody)
        if (c != '\0') body.push_back(c);
    // An absent header gives nullopt and an empty one an empty string. The difference matters
    // below, where the mere presence of X-HTTP-REQUEST marks a reply to a piped request.
    auto value = [header](const char* key) {
        auto* s = dynamic_cast<NSString*>(header ? header->objectForKey(key) : nullptr);
        return s ? std::optional<std::string>(s->string()) : std::nullopt;
    };
    if (auto requestId = value("X-HTTP-REQUEST")) {
        PipeEntry entry;
        bool found = false;
        {
            std::lock_guard g(lock_);
            auto it = httpRequests_.find(*requestId);
            if (it != httpRequests_.end()) {
                // The entry is taken out under the lock but used after it is released, since a
                // delegate may start another request and wrapUrlConnection takes the same lock.
                // With the entry gone, a second reply with the same id has no effect.
                entry = it->second;
                httpRequests_.erase(it);
                found = true;
            }
        }
        if (found && entry.delegate) {
            // A missing or non-numeric status is reported as 0.
            const std::string statusText = value("X-HTTP-STATUS").value_or("0");
            auto* response = NSMakeAutoreleased<OFPresenceHTTPResponse>([&](OFPresenceHTTPResponse* r) {
                return r->initWithSecretSauceStatusCode(std::atoi(statusText.c_str()));
            });
            // The delegate sees the usual order of a URL connection: response, data in one piece,
            // end. These calls come on the presence thread.
            entry.delegate->connectionDidReceiveResponse(entry.connection.get(), response);
            entry.delegate->connectionDidReceiveData(entry.connection.get(),
                                                     NSData::dataWithBytes(body.data(), body.size()));
            entry.delegate->connectionDidFinishLoading(entry.connection.get());
        }
    } else {
        // Each resource is posted to the main thread as a task of its own, in the order of the
        // series. The Ref keeps it alive after this thread's autorelease pool has emptied.
        if (OFPaginatedSeries* series = readPushedResources(body)) {
            Ref<OFPresenceService> self(this);
            for (NSObject* object : *series->objects()) {
                Ref<NSObject> resource(object);
                NSRunLoop::mainRunLoop()->perform([self, resource] { self->postInMainThread(resource.get()); });
            }
        }
    }
    // Sent last, after the reply was delivered or the resources were posted. Replies with an
    // unknown id and bodies that could not be read are acknowledged too, so the broker does not go
    // on holding them.
    if (auto messageId = value("message-id")) client->ack(*messageId);
}

OFPaginatedSeries* OFPresenceService::readPushedResources(const std::string& rawBody) {
    // Built once, with the same three classes as populateKnownResourceMap. Parsing here uses only
    // this map, so a further kind of pushed resource has to be added in both places.
    static const OFResourceMap map = [] {
        OFResourceMap m;
        addKnownResource<OFUser>(m);
        addKnownResource<OFForumPost>(m);
        addKnownResource<OFPresenceQueue>(m);
        return m;
    }();
    // Strips zero bytes itself, so it also accepts a frame body straight from the client.
    std::string body;
    body.reserve(rawBody.size());
    for (char c : rawBody)
        if (c != '\0') body.push_back(c);
    OFXmlElement* root = OFXmlElement::elementWithString(body);
    // Null when the text gives no XML root; the caller then announces nothing.
    return root ? OFResource::resourcesFromXml(root, map) : nullptr;
}

// --- announcing pushed resources (main thread) ------------------------------------------

void OFPresenceService::showBanner(const std::string& text, int type) {
    if (OFNotification* n = OFNotification::sharedInstance())
        n->showBackgroundNotice(OFNotificationData::dataWithText(text, kBannerCategoryPresence, type));
}

void OFPresenceService::postInMainThread(NSObject* object) {
    auto* resource = dynamic_cast<OFResource*>(object);
    if (!resource) return;
    // An empty name means that this kind of resource posts no notification. The steps below still
    // run.
    const std::string name = resource->resourceDiscoveredNotification();
    if (!name.empty())
        NSNotificationCenter::defaultCenter()->postNotificationName(
            name, nullptr,
            NSDictionary::dictionaryWithObject(NSArray::arrayWithObject(resource), "OFPollerNotificationKeyResources"));
    if (auto* post = dynamic_cast<OFForumPost*>(resource)) {
        // The dashboard's navigation says what is on top (OFDashboardTopScreen).
        UIViewController* screen = OFDashboardTopScreen::top();
        const OFDashboardScreenRole top = OFDashboardTopScreen::roleOf(screen);
        if (top == OFDashboardScreenRole::Inbox) {
            if (screen->respondsToSelector(sel("reloadDataFromServer"))) screen->performSelector(sel("reloadDataFromServer"));
        } else if (top == OFDashboardScreenRole::Conversation) {
            // The conversation on screen shows it.
        } else if (top == OFDashboardScreenRole::Other) {
            if (post->isDiscussionConversation()) {
                // Only marks that something is unread: three posts in a row leave the count at 1,
                // and a count that is already 5 stays 5.
                if (VuzoVedev::unreadIMCount() == 0) VuzoVedev::setUnreadIMCount(1);
            } else if (VuzoVedev::unreadPostCount() == 0) {
                VuzoVedev::setUnreadPostCount(1);
            }
        } else {
            // Only the role None is left here, so there is no dashboard screen and a banner tells
            // the player instead.
            const std::string author = post->author() ? post->author()->name() : std::string();
            showBanner(NSFormat("New message from %@", author), kBannerTypeNewMessage);
        }
    } else if (auto* user = dynamic_cast<OFUser*>(resource)) {
        // A user who is stored as offline is announced by the notification above alone, without a
        // banner.
        if (user->storedOnline()) showBanner(NSFormat("%@ is online", user->name()), kBannerTypeUserOnline);
    }
}

// --- HTTP over presence ----------------------------------------------------------------------

void OFPresenceService::wrapUrlConnection(NSURLConnection* connection, NSURLRequest* request,
                                          NSURLConnectionDelegate* delegate) {
    // The id travels with the request and comes back in the reply, which is how
    // stompClientMessageReceived finds the entry.
    const std::string requestId = uuidString();
    NSRunLoop* loop;
    {
        std::lock_guard g(lock_);
        // Stored before the task is posted, because sendHttpRequest looks the entry up by its id
        // on the presence thread. The connection and the request are held by reference until the
        // entry is removed.
        httpRequests_[requestId] = PipeEntry{Ref<NSURLConnection>(connection), Ref<NSURLRequest>(request), delegate};
        loop = presenceLoop_;
    }
    if (!loop) return;  // no thread: the entry waits, as a reply that never comes would
    Ref<OFPresenceService> self(this);
    loop->perform([self, requestId] { self->sendHttpRequest(requestId); });
}

void OFPresenceService::sendHttpRequest(const std::string& requestId) {
    PipeEntry entry;
    {
        std::lock_guard g(lock_);
        auto it = httpRequests_.find(requestId);
        if (it == httpRequests_.end()) return;
        // Works on a copy. The copy's delegate decides the route after the lock is released, while
        // the table's entry keeps its delegate for the reply.
        entry = it->second;
        // A request with Content-Type "image/png" leaves the table and starts its own connection;
        // one without the header stays in the table and is piped.
        if (entry.request && !entry.request->valueForHTTPHeaderField("Content-Type").empty()) {
            // Bodies with a type of their own go directly.
            httpRequests_.erase(it);
        } else {
            entry.delegate = nullptr;  // marks "piped" below
        }
    }
    if (entry.delegate) {
        if (entry.connection) entry.connection->start();
        return;
    }
    // The reply will come over presence, so the connection must not load the URL as well. It is
    // still passed to the delegate to identify the request.
    if (entry.connection) entry.connection->cancel();
    if (!stompClient_ || !entry.request) return;
    // A fixed content type is enough, since requests that name their own have already gone
    // directly.
    stompClient_->pipeHttpRequest(requestId, entry.request->HTTPMethod(), "application/x-www-form-urlencoded",
                                  entry.request->URL(), stringFromStreamData(entry.request->HTTPBody()));
}

// Makes a body fit for a text frame. Valid UTF-8 without zero bytes passes unchanged, multipart
// bodies keep their text parts, and other binary content is replaced by a note of its size.
std::string OFPresenceService::stringFromStreamData(const NSData* body) {
    if (!body || body->length() == 0) return "";
    const std::string_view bytes = body->view();
    // A zero byte would end the frame early at the broker: such text counts as binary.
    auto isText = [](std::string_view b) { return NSStr::isValidUTF8(b) && b.find('\0') == std::string_view::npos; };
    if (isText(bytes)) return std::string(bytes);
    // Each unfit byte is replaced by exactly one '_', so a position found in text is the same
    // position in bytes. The loop below depends on this: it searches text but cuts the parts out
    // of bytes.
    std::string text(bytes);
    for (char& c : text)
        if (c == '\0' || static_cast<unsigned char>(c) > 127) c = '_';
    std::string result;
    // In a multipart body the first line is the boundary, starting with two hyphens. Without a
    // line break the boundary would be the whole text, and the check below turns that away.
    const std::size_t firstLineEnd = text.find("\r\n");
    const std::string boundary = text.substr(0, firstLineEnd);
    if (firstLineEnd != std::string::npos && boundary.rfind("--", 0) == 0) {
        // Multipart: text parts stay, others are summarised.
        std::size_t pos = 0;
        bool first = true;
        // With boundary "--X", the first turn finds it at position 0 and yields an empty part, for
        // which no boundary is written. Every later turn writes the boundary and then its part;
        // the last part is the "--" that closes the body. The boundary is never empty, so pos
        // moves forward on each turn.
        while (pos <= text.size()) {
            std::size_t next = text.find(boundary, pos);
            const std::size_t end = next == std::string::npos ? text.size() : next;
            std::string_view part = bytes.substr(pos, end - pos);
            if (!first) result += boundary;
            first = false;
            if (isText(part)) {
                result += part;
            } else {
                const std::string partText = text.substr(pos, end - pos);
                const std::size_t headersEnd = partText.find("\r\n\r\n");
                const std::string headers = headersEnd == std::string::npos ? "" : partText.substr(0, headersEnd);
                // The count covers everything after the headers, separators included. A part made
                // of a line break, "H: a", an empty line, 10 data bytes and a line break has 22
                // bytes, 6 of them headers, and is noted as 16 bytes. Without an empty line there
                // are no headers and the whole part is counted.
                result += NSFormat("\r%@\r<<%u bytes>>\r", headers, static_cast<unsigned>(part.size() - headers.size()));
            }
            if (next == std::string::npos) break;
            pos = next + boundary.size();
        }
    }
    // Reached with an empty result when the body is binary but not multipart: 300 such bytes
    // become "<<300 bytes>>".
    if (result.empty()) result = NSFormat("<<%u bytes>>", static_cast<unsigned>(body->length()));
    return result;
}
