#pragma once
// Runs a group of requests, at most four at a time, reporting each one's
// start, headers, success and failure to one delegate through selectors (on
// the main thread), and the group's end when no request is left; adds up the
// progress of all of them for two progress delegates; by default cancels the
// rest as soon as one fails. It starts suspended: add requests, then `go`.
#include <atomic>
#include <cstdint>
#include <list>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Foundation/NSDictionary.h"
#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"

class OFHTTPRequest;

class OFNetworkQueue : public NSObject {
    NS_CLASS(OFNetworkQueue, NSObject)

    static OFNetworkQueue* queue();
    bool init() override;
    ~OFNetworkQueue() override;

    // Raises "AttemptToAddInvalidRequest" for anything but an OFHTTPRequest,
    // and "NSInvalidArgumentException" for a request still in a queue (this
    // one or another) as the platform's operation queue does; nothing changes then.
    void addOperation(NSObject* operation);
    void addHEADOperation(NSObject* operation);
    void go() { setSuspended(false); }
    void setSuspended(bool suspended);
    bool isSuspended() const;
    void cancelAllOperations();
    void reset();
    // Requests waiting or running.
    std::size_t operationCount() const;
    int maxConcurrentOperationCount() const { return 4; }

    // Request events (main thread).
    void requestStarted(NSObject* request);
    void requestReceivedResponseHeaders(NSObject* request);
    void requestFinished(NSObject* request);
    void requestFailed(NSObject* request);
    void authenticationNeededForRequest(NSObject* request);
    void proxyAuthenticationNeededForRequest(NSObject* request);
    // Whether the queue answers the question: only as far as its delegate does.
    bool answersAuthenticationQuestion(SEL question) const;

    // Progress events.
    void requestIncrementUploadSizeBy(NSObject* request, int64_t amount);
    void requestIncrementDownloadSizeBy(NSObject* request, int64_t amount);
    void requestDidSendBytes(NSObject* request, int64_t amount);
    void requestDidReceiveBytes(NSObject* request, int64_t amount);
    void resetProgressDelegate(NSObject* delegate);
    // Adds a request's sent (`download` false) or received bytes from any
    // thread when no progress delegate watches that count, and answers
    // true; false when one does (the delegate is the application's object,
    // told on the main thread only).
    bool addProgressUnwatched(bool download, int64_t amount);

    NSObject* delegate() const { return delegate_; }
    void setDelegate(NSObject* d) {
        delegate_ = d;
        noteWhatIsPassedOn();
    }
    SEL requestDidStartSelector() const { return requestDidStartSelector_; }
    void setRequestDidStartSelector(SEL s) {
        requestDidStartSelector_ = s;
        noteWhatIsPassedOn();
    }
    SEL requestDidReceiveResponseHeadersSelector() const { return requestDidReceiveResponseHeadersSelector_; }
    void setRequestDidReceiveResponseHeadersSelector(SEL s) {
        requestDidReceiveResponseHeadersSelector_ = s;
        noteWhatIsPassedOn();
    }
    // Whether a request's start or reply head would reach the delegate at all:
    // read on the request loop's thread, so that a call the queue would only
    // drop is not sent to the main thread.
    bool passesOnRequestStarted() const { return passesStarted_.load(std::memory_order_relaxed); }
    bool passesOnResponseHeaders() const { return passesHeaders_.load(std::memory_order_relaxed); }
    SEL requestDidFinishSelector() const { return requestDidFinishSelector_; }
    void setRequestDidFinishSelector(SEL s) { requestDidFinishSelector_ = s; }
    SEL requestDidFailSelector() const { return requestDidFailSelector_; }
    void setRequestDidFailSelector(SEL s) { requestDidFailSelector_ = s; }
    SEL queueDidFinishSelector() const { return queueDidFinishSelector_; }
    void setQueueDidFinishSelector(SEL s) { queueDidFinishSelector_ = s; }
    NSObject* uploadProgressDelegate() const {
        std::lock_guard<std::recursive_mutex> g(lock_);
        return uploadProgressDelegate_;
    }
    void setUploadProgressDelegate(NSObject* d);
    NSObject* downloadProgressDelegate() const {
        std::lock_guard<std::recursive_mutex> g(lock_);
        return downloadProgressDelegate_;
    }
    void setDownloadProgressDelegate(NSObject* d);
    // Counted on the request loop's thread as well: read under the queue's lock.
    uint64_t bytesUploadedSoFar() const { return locked(bytesUploadedSoFar_); }
    uint64_t totalBytesToUpload() const { return locked(totalBytesToUpload_); }
    uint64_t bytesDownloadedSoFar() const { return locked(bytesDownloadedSoFar_); }
    uint64_t totalBytesToDownload() const { return locked(totalBytesToDownload_); }
    bool shouldCancelAllRequestsOnFailure() const { return shouldCancelAllRequestsOnFailure_; }
    void setShouldCancelAllRequestsOnFailure(bool v) { shouldCancelAllRequestsOnFailure_ = v; }
    int requestsCount() const { return requestsCount_; }
    bool showAccurateProgress() const { return showAccurateProgress_; }
    void setShowAccurateProgress(bool v) { showAccurateProgress_ = v; }
    NSDictionary* userInfo() const { return userInfo_; }
    void setUserInfo(NSDictionary* d) { userInfo_ = d; }

    bool isNetworkActive() const;
    void updateNetworkActivityIndicator();
    // The indicator's last value (the application's network activity indicator).
    static bool networkActivityIndicatorVisible();

    NSObject* copyWithZone(void* zone) const override;

private:
    struct Entry {
        Ref<OFHTTPRequest> request;
        int priority = 0;
        Ref<OFHTTPRequest> dependency;
        bool started = false;
    };
    // Marks the request as this queue's, or raises when it is another's.
    static void claim(OFHTTPRequest* request);
    void enqueue(OFHTTPRequest* request, int priority, OFHTTPRequest* dependency);
    void schedule();
    void dropWaiting(int priority);
    void operationEnded(std::list<Entry>::iterator entry);
    void perform(SEL selector, NSObject* argument);
    // A request finished or failed: the count, the indicator, the delegate, and the queue's end.
    void requestEnded(SEL selector, NSObject* request);
    void addProgress(uint64_t& soFar, const uint64_t& total, NSObject* indicator, int64_t amount);
    void noteWhatIsPassedOn();
    uint64_t locked(const uint64_t& count) const {
        std::lock_guard<std::recursive_mutex> g(lock_);
        return count;
    }

    mutable std::recursive_mutex lock_;
    // In the order added (each request's end hook holds its place), and the
    // priorities of those not started yet, so that a queue of thousands picks
    // and drops in constant time. The queue holds itself while it has any.
    std::list<Entry> entries_;
    // Priority to the number of requests waiting with it (few distinct priorities: no node per request).
    std::map<int, std::size_t> waitingPriorities_;
    std::vector<Ref<OFHTTPRequest>> finished_;
    bool suspended_ = true;
    int running_ = 0;

    NSObject* delegate_ = nullptr;
    SEL requestDidStartSelector_ = nullptr, requestDidReceiveResponseHeadersSelector_ = nullptr,
        requestDidFinishSelector_ = nullptr, requestDidFailSelector_ = nullptr, queueDidFinishSelector_ = nullptr;
    std::atomic<bool> passesStarted_{false}, passesHeaders_{false};
    NSObject* uploadProgressDelegate_ = nullptr;
    NSObject* downloadProgressDelegate_ = nullptr;
    uint64_t bytesUploadedSoFar_ = 0, totalBytesToUpload_ = 0, bytesDownloadedSoFar_ = 0, totalBytesToDownload_ = 0;
    bool shouldCancelAllRequestsOnFailure_ = true;
    // The thread cancelling every request, while it does.
    std::thread::id cancellingAllOn_;
    int requestsCount_ = 0;
    bool showAccurateProgress_ = false;
    Ref<NSDictionary> userInfo_;
};
