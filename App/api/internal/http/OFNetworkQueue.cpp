/*
 * Holds requests in a list and starts them by priority, dependency and free slot. Adding claims a
 * request, lists it and installs an end hook; schedule() starts what is eligible, and the hook
 * removes the entry and schedules again. Separately, request events adjust requestsCount_ and the
 * byte totals and are relayed to the delegate. The list and the count differ: HEAD requests are
 * listed but not counted. lock_ guards this bookkeeping and is let go before a request or delegate
 * is called.
 */
#include "OFNetworkQueue.h"

#include <algorithm>
#include <atomic>

#include "Foundation/NSRunLoop.h"
#include "Foundation/NSThread.h"
#include "OFHTTPRequest.h"

NS_IMPLEMENT_CLASS(OFNetworkQueue, NSObject,
    cls.method("requestStarted:", &OFNetworkQueue::requestStarted);
    cls.method("requestReceivedResponseHeaders:", &OFNetworkQueue::requestReceivedResponseHeaders);
    cls.method("requestFinished:", &OFNetworkQueue::requestFinished);
    cls.method("requestFailed:", &OFNetworkQueue::requestFailed);
    cls.method("authenticationNeededForRequest:", &OFNetworkQueue::authenticationNeededForRequest);
    cls.method("proxyAuthenticationNeededForRequest:", &OFNetworkQueue::proxyAuthenticationNeededForRequest);
    cls.method("request:incrementUploadSizeBy:", &OFNetworkQueue::requestIncrementUploadSizeBy);
    cls.method("request:incrementDownloadSizeBy:", &OFNetworkQueue::requestIncrementDownloadSizeBy);
    cls.method("request:didSendBytes:", &OFNetworkQueue::requestDidSendBytes);
    cls.method("request:didReceiveBytes:", &OFNetworkQueue::requestDidReceiveBytes);
)

namespace {
// Shared by all queues: it holds what the last queue to update it found.
std::atomic<bool> indicatorVisible{false};
}

OFNetworkQueue* OFNetworkQueue::queue() {
    return NSMakeAutoreleased<OFNetworkQueue>([](OFNetworkQueue* q) { return q->init(); });
}

bool OFNetworkQueue::init() {
    shouldCancelAllRequestsOnFailure_ = true;
    suspended_ = true;
    return true;
}

// The queue's lock is never held while a request's lock is taken: a request
// ends holding its own lock and then takes the queue's.
OFNetworkQueue::~OFNetworkQueue() {
    std::list<Entry> entries;
    {
        std::lock_guard<std::recursive_mutex> g(lock_);
        entries.swap(entries_);
        waitingPriorities_.clear();
    }
    for (auto& e : entries) {
        // The hook holds a bare queue pointer and a place in the list, so it must be gone before
        // either is destroyed. Swapping the list keeps those places valid meanwhile.
        e.request->setQueue(nullptr);
        e.request->setFinishedHook(nullptr);
    }
}

bool OFNetworkQueue::networkActivityIndicatorVisible() { return indicatorVisible; }

bool OFNetworkQueue::isNetworkActive() const {
    std::lock_guard<std::recursive_mutex> g(lock_);
    // Only addOperation raises requestsCount_, so a HEAD request alone does not make the queue
    // active.
    return requestsCount_ >= 1 && !suspended_;
}

void OFNetworkQueue::updateNetworkActivityIndicator() { indicatorVisible = isNetworkActive(); }

void OFNetworkQueue::setSuspended(bool suspended) {
    {
        std::lock_guard<std::recursive_mutex> g(lock_);
        // Suspending stops new starts only; requests already running go on. On resuming, the
        // schedule() below fills the free slots.
        suspended_ = suspended;
    }
    updateNetworkActivityIndicator();
    schedule();
}

bool OFNetworkQueue::isSuspended() const {
    std::lock_guard<std::recursive_mutex> g(lock_);
    return suspended_;
}

std::size_t OFNetworkQueue::operationCount() const {
    std::lock_guard<std::recursive_mutex> g(lock_);
    return entries_.size();
}

void OFNetworkQueue::addOperation(NSObject* operation) {
    auto* request = NSCast<OFHTTPRequest>(operation);
    if (!request)
        NSException::raise("AttemptToAddInvalidRequest",
                           "Attempted to add an object that was not an OFHTTPRequest to an OFNetworkQueue");
    // Comes before any change to the queue, so a refused request leaves counts and list as they
    // were.
    claim(request);
    bool accurate, suspended;
    {
        std::lock_guard<std::recursive_mutex> g(lock_);
        accurate = showAccurateProgress_;
        suspended = suspended_;
    }
    OFHTTPRequest* dependency = nullptr;
    if (accurate) {
        try {
            request->buildPostBody();
            // Only a GET added while the queue is suspended gets a HEAD request ahead of it, and
            // it waits for that one to complete. Added to a running queue, it goes without.
            if (request->requestMethod() == "GET" && suspended) {
                OFHTTPRequest* head = request->HEADRequest();
                addHEADOperation(head);
                dependency = head;
                if (request->shouldResetDownloadProgress()) {
                    resetProgressDelegate(request->downloadProgressDelegate());
                    // Cleared so that the same request does not set its indicator back to zero a
                    // second time.
                    request->setShouldResetDownloadProgress(false);
                }
            }
            request->buildPostBody();
        } catch (...) {
            // Not added after all: free to go elsewhere.
            request->setFinishedHook(nullptr);
            throw;
        }
    }
    if (request->shouldResetUploadProgress()) {
        resetProgressDelegate(request->uploadProgressDelegate());
        request->setShouldResetUploadProgress(false);
    }
    request->setShowAccurateProgress(accurate);
    request->setQueue(this);
    // Read after the body is built in accurate mode, and outside the queue's lock because it calls
    // into the request.
    uint64_t postLength = request->postLength();
    {
        std::lock_guard<std::recursive_mutex> g(lock_);
        ++requestsCount_;
        if (accurate) {
            // The download total is left alone here; requestIncrementDownloadSizeBy adjusts it.
            totalBytesToUpload_ += postLength;
        } else {
            // Without accurate progress a request weighs one unit each way, whatever its size:
            // three requests add 3 to both totals.
            totalBytesToDownload_ += 1;
            totalBytesToUpload_ += 1;
        }
    }
    // Listed only after it is counted and knows its queue: from here another thread's schedule()
    // may start it, and its end lowers requestsCount_.
    enqueue(request, 0, dependency);
    updateNetworkActivityIndicator();
    schedule();
}

// Priority 10 puts HEAD requests ahead of those from addOperation, which have 0. Nothing is
// started here; the next schedule() picks the request up.
void OFNetworkQueue::addHEADOperation(NSObject* operation) {
    auto* request = NSCast<OFHTTPRequest>(operation);
    if (!request) return;
    claim(request);
    request->setRequestMethod("HEAD");
    request->setShowAccurateProgress(true);
    request->setQueue(this);
    enqueue(request, 10, nullptr);
}

void OFNetworkQueue::claim(OFHTTPRequest* request) {
    // Held by the placeholder until enqueue() sets the real hook: of two
    // queues given one request at once, one gets it.
    if (!request->setFinishedHookIfNone([](OFHTTPRequest*) {}))
        NSException::raise("NSInvalidArgumentException",
                           "The request is already in a network queue, or its end is awaited elsewhere");
}

void OFNetworkQueue::enqueue(OFHTTPRequest* request, int priority, OFHTTPRequest* dependency) {
    std::list<Entry>::iterator entry;
    bool first;
    {
        std::lock_guard<std::recursive_mutex> g(lock_);
        // Decides the retain below, which pairs with the release in operationEnded. Three requests
        // added and then ended make one retain and one release.
        first = entries_.empty();
        ++waitingPriorities_[priority];
        // A list keeps an iterator valid while other entries come and go, so the hook can later
        // erase its own entry without a search.
        entry = entries_.insert(entries_.end(), Entry{request, priority, dependency, false});
    }
    // The queue stays alive while it has requests (let go of by the end of its last one).
    if (first) retain();
    // Two plain words: the hook is held without an allocation of its own.
    OFNetworkQueue* self = this;
    request->setFinishedHook([self, entry](OFHTTPRequest*) { self->operationEnded(entry); });
}

// The caller holds lock_. A priority whose count reaches 0 is removed, because schedule() takes
// the map's last key as one that really has waiting requests: {0: 3, 10: 1} becomes {0: 3}.
void OFNetworkQueue::dropWaiting(int priority) {
    auto it = waitingPriorities_.find(priority);
    if (it != waitingPriorities_.end() && --it->second == 0) waitingPriorities_.erase(it);
}

void OFNetworkQueue::schedule() {
    // No more than the concurrency limit can start at once.
    Ref<OFHTTPRequest> toStart[4];
    // Stays within the array because running_ is at least 0 and the loop stops at 4: with two
    // running, at most two are picked. The array size, the loop's limit and
    // maxConcurrentOperationCount() must change together.
    std::size_t starting = 0;
    {
        std::lock_guard<std::recursive_mutex> g(lock_);
        if (suspended_) return;
        // Say HEAD1, GET1, HEAD2 and GET2 are listed, each GET depending on its HEAD. The first
        // two rounds pick the HEADs, the third finds neither GET eligible and ends the loop with
        // two slots free. When a HEAD ends, operationEnded() comes back here and its GET can
        // start.
        while (running_ < 4 && !waitingPriorities_.empty()) {
            // The first of the highest priority whose dependency is done; the
            // first eligible one of the highest priority waiting ends the search.
            const int highest = waitingPriorities_.rbegin()->first;
            Entry* best = nullptr;
            for (auto& e : entries_) {
                if (e.started) continue;
                if (e.dependency && !e.dependency->complete()) continue;
                // Strictly greater, so among equal priorities the one added first wins.
                if (!best || e.priority > best->priority) best = &e;
                if (best->priority == highest) break;
            }
            if (!best) break;
            // Marked under the lock, so that a schedule() on another thread cannot pick the same
            // entry.
            best->started = true;
            dropWaiting(best->priority);
            ++running_;
            // The reference keeps the request alive once the lock is released, when its entry may
            // be erased.
            toStart[starting++] = best->request;
        }
    }
    for (std::size_t i = 0; i < starting; ++i) toStart[i]->start();
}

void OFNetworkQueue::operationEnded(std::list<Entry>::iterator it) {
    bool empty;
    {
        std::lock_guard<std::recursive_mutex> g(lock_);
        // A request can end before it was started, for example when cancelled while waiting. It
        // then still counts as waiting and holds no slot, so exactly one of the two counts is
        // lowered.
        if (!it->started) dropWaiting(it->priority);
        // The request has handed over its hook already.
        if (it->started) --running_;
        entries_.erase(it);
        // Taken under the lock. If a request is added before the release below, enqueue() finds
        // the list empty and retains again, so the pairs still match.
        empty = entries_.empty();
    }
    schedule();
    // Last: this may end the queue.
    if (empty) release();
}

void OFNetworkQueue::cancelAllOperations() {
    // A copy, because a cancelled request's hook erases its entry from entries_ while the loop
    // runs. The references also keep the requests alive until the loop is done.
    std::vector<Ref<OFHTTPRequest>> all;
    {
        std::lock_guard<std::recursive_mutex> g(lock_);
        // Each cancelled request fails, and a failure asks for this again
        // (cancel all on failure): the loop below cancels every one already,
        // and the nested calls would go one level deeper per request.
        if (cancellingAllOn_ == std::this_thread::get_id()) return;
        // The thread is recorded rather than a flag, so only nested calls on this thread turn
        // back; a call from another thread still goes through.
        cancellingAllOn_ = std::this_thread::get_id();
        bytesUploadedSoFar_ = totalBytesToUpload_ = bytesDownloadedSoFar_ = totalBytesToDownload_ = 0;
        for (auto& e : entries_) all.push_back(e.request);
    }
    // A destructor clears the mark, so it is also cleared when a cancel() throws; otherwise later
    // calls on this thread would return without cancelling.
    struct Done {
        OFNetworkQueue* queue;
        ~Done() {
            std::lock_guard<std::recursive_mutex> g(queue->lock_);
            queue->cancellingAllOn_ = std::thread::id();
        }
    } done{this};
    for (auto& r : all) r->cancel();
    updateNetworkActivityIndicator();
}

void OFNetworkQueue::reset() {
    // Goes first, while delegate and selectors are still set, so failures reported during the call
    // reach the delegate. Those arriving later are dropped by perform(). The queue ends up
    // suspended and needs go() again.
    cancelAllOperations();
    delegate_ = nullptr;
    {
        std::lock_guard<std::recursive_mutex> g(lock_);
        uploadProgressDelegate_ = downloadProgressDelegate_ = nullptr;
    }
    requestDidStartSelector_ = requestDidReceiveResponseHeadersSelector_ = requestDidFinishSelector_ =
        requestDidFailSelector_ = queueDidFinishSelector_ = nullptr;
    noteWhatIsPassedOn();
    setSuspended(true);
}

// Must run after each change to the delegate or to these two selectors, as the flags are copies
// for another thread to read. They do not check that the delegate implements the selector, so
// perform() still decides.
void OFNetworkQueue::noteWhatIsPassedOn() {
    passesStarted_.store(delegate_ && requestDidStartSelector_, std::memory_order_relaxed);
    passesHeaders_.store(delegate_ && requestDidReceiveResponseHeadersSelector_, std::memory_order_relaxed);
}

void OFNetworkQueue::perform(SEL selector, NSObject* argument) {
    // An unset selector, no delegate or a delegate without the method all mean the event is
    // silently dropped.
    if (selector && delegate_ && delegate_->respondsToSelector(selector)) delegate_->performSelector(selector, argument);
}

void OFNetworkQueue::requestStarted(NSObject* request) { perform(requestDidStartSelector_, request); }

void OFNetworkQueue::requestReceivedResponseHeaders(NSObject* request) {
    perform(requestDidReceiveResponseHeadersSelector_, request);
}

void OFNetworkQueue::requestEnded(SEL selector, NSObject* request) {
    int left;
    {
        std::lock_guard<std::recursive_mutex> g(lock_);
        // Taken under the lock, so one request alone sees the count reach 0. With two requests it
        // goes 2, 1, 0: the second end sends its own event first, then the queue's finish.
        left = --requestsCount_;
    }
    updateNetworkActivityIndicator();
    perform(selector, request);
    if (left == 0) perform(queueDidFinishSelector_, this);
}

void OFNetworkQueue::requestFinished(NSObject* request) {
    // The delegate may let go of the queue during its callback; this reference keeps it alive
    // until the method returns.
    Ref<OFNetworkQueue> keep(this);
    requestEnded(requestDidFinishSelector_, request);
}

void OFNetworkQueue::requestFailed(NSObject* request) {
    Ref<OFNetworkQueue> keep(this);
    requestEnded(requestDidFailSelector_, request);
    // Runs after the failure was reported, so the delegate hears of the original failure before
    // the rest are cancelled. If the last counted request fails, the count is 0 and nothing is
    // cancelled.
    if (shouldCancelAllRequestsOnFailure_ && requestsCount() >= 1) cancelAllOperations();
}

bool OFNetworkQueue::answersAuthenticationQuestion(SEL question) const {
    return delegate_ && delegate_->respondsToSelector(question);
}

void OFNetworkQueue::authenticationNeededForRequest(NSObject* request) {
    // Uses a fixed selector name, the one answersAuthenticationQuestion can be asked about, rather
    // than a settable one.
    perform(sel("authenticationNeededForRequest:"), request);
}

void OFNetworkQueue::proxyAuthenticationNeededForRequest(NSObject* request) {
    perform(sel("proxyAuthenticationNeededForRequest:"), request);
}

void OFNetworkQueue::requestIncrementUploadSizeBy(NSObject*, int64_t amount) {
    std::lock_guard<std::recursive_mutex> g(lock_);
    // The amount is signed so that an estimate can be taken back: a total of 1000 with -200
    // becomes 800.
    totalBytesToUpload_ = static_cast<uint64_t>(static_cast<int64_t>(totalBytesToUpload_) + amount);
}

void OFNetworkQueue::requestIncrementDownloadSizeBy(NSObject*, int64_t amount) {
    std::lock_guard<std::recursive_mutex> g(lock_);
    totalBytesToDownload_ = static_cast<uint64_t>(static_cast<int64_t>(totalBytesToDownload_) + amount);
}

void OFNetworkQueue::addProgress(uint64_t& soFar, const uint64_t& total, NSObject* indicator, int64_t amount) {
    uint64_t now, of;
    {
        // Sum and total are read under one hold of the lock, so the indicator gets a matching
        // pair. It is called after the lock is released, since it is the application's object.
        std::lock_guard<std::recursive_mutex> g(lock_);
        soFar = static_cast<uint64_t>(static_cast<int64_t>(soFar) + amount);
        now = soFar;
        of = total;
    }
    if (indicator) OFHTTPRequest::updateProgressIndicator(indicator, now, of);
}

void OFNetworkQueue::requestDidSendBytes(NSObject*, int64_t amount) {
    addProgress(bytesUploadedSoFar_, totalBytesToUpload_, uploadProgressDelegate(), amount);
}

void OFNetworkQueue::requestDidReceiveBytes(NSObject*, int64_t amount) {
    addProgress(bytesDownloadedSoFar_, totalBytesToDownload_, downloadProgressDelegate(), amount);
}

bool OFNetworkQueue::addProgressUnwatched(bool download, int64_t amount) {
    std::lock_guard<std::recursive_mutex> g(lock_);
    // Testing and adding share one hold of the lock, so a delegate cannot be set in between. On
    // false nothing was added, and the caller must report the amount through the watched path.
    if (download ? downloadProgressDelegate_ : uploadProgressDelegate_) return false;
    uint64_t& soFar = download ? bytesDownloadedSoFar_ : bytesUploadedSoFar_;
    soFar = static_cast<uint64_t>(static_cast<int64_t>(soFar) + amount);
    return true;
}

void OFNetworkQueue::resetProgressDelegate(NSObject* delegate) {
    // A delegate without setProgress: is left alone.
    if (delegate && delegate->respondsToSelector(sel("setProgress:")))
        OFHTTPRequest::performSelector(sel("setProgress:"), delegate, nullptr, 0.0);
}

void OFNetworkQueue::setUploadProgressDelegate(NSObject* d) {
    {
        std::lock_guard<std::recursive_mutex> g(lock_);
        uploadProgressDelegate_ = d;
    }
    resetProgressDelegate(d);
}

void OFNetworkQueue::setDownloadProgressDelegate(NSObject* d) {
    {
        std::lock_guard<std::recursive_mutex> g(lock_);
        downloadProgressDelegate_ = d;
    }
    resetProgressDelegate(d);
}

NSObject* OFNetworkQueue::copyWithZone(void*) const {
    // The copy starts empty and suspended, with its counts at zero; requests stay with the
    // original.
    OFNetworkQueue* q = NSMakeSameClass(this, [](OFNetworkQueue* n) { return n->init(); });
    q->delegate_ = delegate_;
    q->requestDidStartSelector_ = requestDidStartSelector_;
    q->requestDidFinishSelector_ = requestDidFinishSelector_;
    q->requestDidFailSelector_ = requestDidFailSelector_;
    q->queueDidFinishSelector_ = queueDidFinishSelector_;
    // Needed because the fields above were set directly, past the setters that refresh the flags.
    q->noteWhatIsPassedOn();
    // These setters also put the indicators back to 0, and the copy shares them with the original.
    q->setUploadProgressDelegate(uploadProgressDelegate_);
    q->setDownloadProgressDelegate(downloadProgressDelegate_);
    q->shouldCancelAllRequestsOnFailure_ = shouldCancelAllRequestsOnFailure_;
    q->showAccurateProgress_ = showAccurateProgress_;
    // adopt takes over the reference that copy() returns, without a further retain.
    if (userInfo_) q->userInfo_ = Ref<NSDictionary>::adopt(static_cast<NSDictionary*>(userInfo_->copy()));
    return q;
}
