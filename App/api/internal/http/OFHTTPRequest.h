#pragma once
// One HTTP exchange of the social client: URL, method, headers, body,
// credentials, proxy and download destination, run over libcurl on the
// thread that starts it and reported to a delegate, a network queue and
// progress delegates through selectors on the main thread.
//
// Underneath every attempt is one libcurl easy transfer driven by a multi
// handle: for an asynchronous request the request loop's (OFRequestLoop),
// one for all of them on its one thread, for a synchronous one the
// connection record's own, on the caller's thread. Redirects, authentication
// challenges, cookies, compression and the persistent-connection bookkeeping
// are ours; libcurl only moves bytes (and answers Digest and NTLM handshakes
// once we hand it credentials). Idle kept-alive sockets stay in the multi
// handle's pool, so the next request to the same host, scheme and port
// really goes over the same socket.
//
// Delegate selectors (all optional, tested with respondsToSelector):
// "requestStarted:", "requestReceivedResponseHeaders:", "requestFinished:",
// "requestFailed:", "request:didReceiveData:", "authenticationNeededForRequest:",
// "proxyAuthenticationNeededForRequest:". Progress delegates: "setProgress:"
// (double), "request:didReceiveBytes:", "request:didSendBytes:",
// "request:incrementDownloadSizeBy:", "request:incrementUploadSizeBy:"
// (request, signed 64-bit).
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <vector>
#include <memory>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>
#include <string>
#include <utility>

#include "Foundation/NSData.h"
#include "Foundation/NSDate.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSError.h"
#include "Foundation/NSMutableArray.h"
#include "Foundation/NSMutableData.h"
#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSNumber.h"
#include "Foundation/NSOperation.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/NSURL.h"
#include "Foundation/Ref.h"
#include "OFHTTPResponseHead.h"
#include "OFInputStream.h"

class NSHTTPCookie;
class OFConnectionRecord;
class OFRequestLoop;
struct OFHTTPAuthChallenge;

extern const char* const OFHTTPRequestErrorDomain;
enum OFHTTPRequestErrorType {
    OFConnectionFailureErrorType = 1,
    OFRequestTimedOutErrorType = 2,
    OFAuthenticationErrorType = 3,
    OFRequestCancelledErrorType = 4,
    OFUnableToCreateRequestErrorType = 5,
    OFInternalErrorWhileBuildingRequestType = 6,
    OFInternalErrorWhileApplyingCredentialsType = 7,
    OFFileManagementError = 8,
    OFTooMuchRedirectionErrorType = 9,
    OFUnhandledExceptionError = 10,
};

// String encodings the response can be read in (Foundation's numbers).
enum : unsigned { OFASCIIStringEncoding = 1, OFUTF8StringEncoding = 4, OFISOLatin1StringEncoding = 5,
                  OFWindowsCP1252StringEncoding = 12, OFUTF16StringEncoding = 10 };

// The bytes a response may inflate to in memory; beyond that the data counts
// as corrupt (a gzip bomb must not exhaust memory).
constexpr std::size_t OFMaxInflatedDataLength = 32u << 20;
// Body bytes held in memory at most (what a phone can spare); a longer reply
// fails the request. Larger replies go to a file (downloadDestinationPath).
constexpr std::size_t OFMaxResponseDataLength = 32u << 20;
// The default bound on a download file, as received and as inflated
// (setMaxDownloadFileLength), so that a server cannot fill the disk.
constexpr uint64_t OFDefaultMaxDownloadFileLength = 256ull << 20;

class OFHTTPRequest : public NSOperation {
    NS_CLASS(OFHTTPRequest, NSOperation)

public:
    static OFHTTPRequest* requestWithURL(NSURL* url);
    virtual bool initWithURL(NSURL* url);
    // Made and destroyed where the connection record's type is known.
    OFHTTPRequest();
    ~OFHTTPRequest() override;

    // --- class-wide ---------------------------------------------------------
    static double defaultTimeOutSeconds();
    static void setDefaultTimeOutSeconds(double seconds);
    // The most bytes a download file may take, received (with what a resumed
    // download already had) or inflated; a larger one fails the request and
    // its file is removed. OFDefaultMaxDownloadFileLength until set.
    static uint64_t maxDownloadFileLength();
    static void setMaxDownloadFileLength(uint64_t bytes);
    static bool isiPhoneOS2() { return false; }
    static std::string defaultUserAgentString();
    // "" when no file exists at the path.
    static std::string mimeTypeForFileAtPath(const std::string& path);
    static std::string base64forData(const NSData* data);
    // The shared error objects (codes 2, 3, 4, 5, 9).
    static NSError* sharedError(long code);

    // --- description ----------------------------------------------------------
    NSURL* url() const { return url_; }
    void setURL(NSURL* url) { url_ = url; }
    NSURL* originalURL() const { return originalURL_; }
    const std::string& requestMethod() const { return requestMethod_; }
    void setRequestMethod(const std::string& m) { requestMethod_ = m; }
    NSMutableDictionary* requestHeaders() const { return requestHeaders_; }
    void setRequestHeaders(NSMutableDictionary* h) { requestHeaders_ = h; }
    void addRequestHeader(const std::string& name, const std::string& value);
    bool useHTTPVersionOne() const { return useHTTPVersionOne_; }
    void setUseHTTPVersionOne(bool v) { useHTTPVersionOne_ = v; }
    NSDictionary* userInfo() const { return userInfo_; }
    void setUserInfo(NSDictionary* d) { userInfo_ = d; }
    // nullptr until the request has started.
    NSNumber* requestID() const;
    double timeOutSeconds() const { return timeOutSeconds_; }
    void setTimeOutSeconds(double s) { timeOutSeconds_ = s; }
    int numberOfTimesToRetryOnTimeout() const { return numberOfTimesToRetryOnTimeout_; }
    void setNumberOfTimesToRetryOnTimeout(int n) { numberOfTimesToRetryOnTimeout_ = n; }
    int retryCount() const { return retryCount_; }
    bool shouldRedirect() const { return shouldRedirect_; }
    void setShouldRedirect(bool v) { shouldRedirect_ = v; }
    bool shouldUseRFC2616RedirectBehaviour() const { return shouldUseRFC2616RedirectBehaviour_; }
    void setShouldUseRFC2616RedirectBehaviour(bool v) { shouldUseRFC2616RedirectBehaviour_ = v; }
    int redirectCount() const { return redirectCount_; }
    bool needsRedirect() const { return needsRedirect_; }
    bool validatesSecureCertificate() const { return validatesSecureCertificate_; }
    void setValidatesSecureCertificate(bool v) { validatesSecureCertificate_ = v; }

    // --- body -----------------------------------------------------------------
    NSMutableData* postBody() const { return postBody_; }
    void setPostBody(NSMutableData* d) { postBody_ = d; }
    NSData* compressedPostBody() const { return compressedPostBody_; }
    bool shouldStreamPostDataFromDisk() const { return shouldStreamPostDataFromDisk_; }
    void setShouldStreamPostDataFromDisk(bool v) { shouldStreamPostDataFromDisk_ = v; }
    const std::string& postBodyFilePath() const { return seldom().postBodyFilePath; }
    void setPostBodyFilePath(const std::string& p) { seldomForWriting().postBodyFilePath = p; }
    const std::string& compressedPostBodyFilePath() const { return seldom().compressedPostBodyFilePath; }
    bool didCreateTemporaryPostDataFile() const { return didCreateTemporaryPostDataFile_; }
    bool shouldCompressRequestBody() const { return shouldCompressRequestBody_; }
    void setShouldCompressRequestBody(bool v) { shouldCompressRequestBody_ = v; }
    uint64_t postLength() const { return postLength_; }
    void setPostLength(uint64_t n) { postLength_ = n; }
    bool haveBuiltPostBody() const { return haveBuiltPostBody_; }
    void setHaveBuiltPostBody(bool v) { haveBuiltPostBody_ = v; }

    void setupPostBody();
    void appendPostData(const NSData* data);
    void appendPostDataFromFile(const std::string& path);
    virtual void buildPostBody();
    void removePostDataFile();

    // --- response -------------------------------------------------------------
    // Made from the reply's head when first asked for.
    NSDictionary* responseHeaders() const;
    // The value of a response header, names compared without case; "" when absent.
    std::string responseHeader(const std::string& name) const;
    int responseStatusCode() const { return responseStatusCode_; }
    const std::string& responseStatusMessage() const { return responseStatusMessage_; }
    // Empty when the reply set none.
    NSArray* responseCookies() const;
    unsigned responseEncoding() const { return responseEncoding_; }
    unsigned defaultResponseEncoding() const { return defaultResponseEncoding_; }
    void setDefaultResponseEncoding(unsigned e) { defaultResponseEncoding_ = e; }
    NSMutableData* rawResponseData() const { return rawResponseData_; }
    bool allowCompressedResponse() const { return allowCompressedResponse_; }
    void setAllowCompressedResponse(bool v) { allowCompressedResponse_ = v; }
    uint64_t contentLength() const { return contentLength_; }
    uint64_t totalBytesRead() const { return totalBytesRead_.load(); }
    NSError* error() const;
    bool complete() const { return complete_; }
    bool downloadComplete() const { return downloadComplete_; }
    bool isResponseCompressed() const;
    // Inflated anew on each call when compressed; nullptr when corrupt.
    NSData* responseData() const;
    // nullptr without data or when the bytes are not text in the encoding.
    NSString* responseString() const;

    // --- download to a file ------------------------------------------------------
    const std::string& downloadDestinationPath() const { return seldom().downloadDestinationPath; }
    void setDownloadDestinationPath(const std::string& p) { seldomForWriting().downloadDestinationPath = p; }
    const std::string& temporaryFileDownloadPath() const { return seldom().temporaryFileDownloadPath; }
    void setTemporaryFileDownloadPath(const std::string& p) { seldomForWriting().temporaryFileDownloadPath = p; }
    bool allowResumeForFileDownloads() const { return allowResumeForFileDownloads_; }
    void setAllowResumeForFileDownloads(bool v) { allowResumeForFileDownloads_ = v; }
    uint64_t partialDownloadSize() const { return partialDownloadSize_; }
    void removeTemporaryDownloadFile();

    // --- credentials ----------------------------------------------------------------
    const std::string& username() const { return seldom().username; }
    void setUsername(const std::string& v) { seldomForWriting().username = v; }
    const std::string& password() const { return seldom().password; }
    void setPassword(const std::string& v) { seldomForWriting().password = v; }
    const std::string& domain() const { return seldom().domain; }
    void setDomain(const std::string& v) { seldomForWriting().domain = v; }
    const std::string& proxyUsername() const { return seldom().proxyUsername; }
    void setProxyUsername(const std::string& v) { seldomForWriting().proxyUsername = v; }
    const std::string& proxyPassword() const { return seldom().proxyPassword; }
    void setProxyPassword(const std::string& v) { seldomForWriting().proxyPassword = v; }
    const std::string& proxyDomain() const { return seldom().proxyDomain; }
    void setProxyDomain(const std::string& v) { seldomForWriting().proxyDomain = v; }
    bool useKeychainPersistence() const { return useKeychainPersistence_; }
    void setUseKeychainPersistence(bool v) { useKeychainPersistence_ = v; }
    bool useSessionPersistence() const { return useSessionPersistence_; }
    void setUseSessionPersistence(bool v) { useSessionPersistence_ = v; }
    bool useCookiePersistence() const { return useCookiePersistence_; }
    void setUseCookiePersistence(bool v) { useCookiePersistence_ = v; }
    // Made when first asked for.
    NSMutableArray* requestCookies() const;
    void setRequestCookies(NSMutableArray* a) { requestCookies_ = a; }
    bool shouldPresentCredentialsBeforeChallenge() const { return shouldPresentCredentialsBeforeChallenge_; }
    void setShouldPresentCredentialsBeforeChallenge(bool v) { shouldPresentCredentialsBeforeChallenge_ = v; }
    bool shouldPresentAuthenticationDialog() const { return shouldPresentAuthenticationDialog_; }
    void setShouldPresentAuthenticationDialog(bool v) { shouldPresentAuthenticationDialog_ = v; }
    bool shouldPresentProxyAuthenticationDialog() const { return shouldPresentProxyAuthenticationDialog_; }
    void setShouldPresentProxyAuthenticationDialog(bool v) { shouldPresentProxyAuthenticationDialog_ = v; }
    int authenticationNeeded() const { return authenticationNeeded_; }
    void setAuthenticationNeeded(int v) { authenticationNeeded_ = v; }
    const std::string& authenticationScheme() const { return seldom().authenticationScheme; }
    const std::string& authenticationRealm() const { return seldom().authenticationRealm; }
    const std::string& proxyAuthenticationScheme() const { return seldom().proxyAuthenticationScheme; }
    const std::string& proxyAuthenticationRealm() const { return seldom().proxyAuthenticationRealm; }
    NSDictionary* requestCredentials() const { return requestCredentials_; }
    NSDictionary* proxyCredentials() const { return proxyCredentials_; }
    int authenticationRetryCount() const { return authenticationRetryCount_; }
    int proxyAuthenticationRetryCount() const { return proxyAuthenticationRetryCount_; }

    // --- proxy ---------------------------------------------------------------------
    const std::string& proxyHost() const { return seldom().proxyHost; }
    void setProxyHost(const std::string& h) { seldomForWriting().proxyHost = h; }
    int proxyPort() const { return proxyPort_; }
    void setProxyPort(int p) { proxyPort_ = p; }
    NSURL* PACurl() const { return PACurl_; }
    void setPACurl(NSURL* u) { PACurl_ = u; }
    // The proxy settings handed to the transfer: "HTTPProxy"/"HTTPPort" or
    // "HTTPSProxy"/"HTTPSPort"; nullptr when going direct.
    NSDictionary* proxySettings() const { return proxySettings_; }

    // --- callbacks ------------------------------------------------------------------
    NSObject* delegate() const;
    void setDelegate(NSObject* d);
    NSObject* queue() const;
    void setQueue(NSObject* q);
    NSObject* uploadProgressDelegate() const { return uploadProgressDelegate_; }
    void setUploadProgressDelegate(NSObject* d);
    NSObject* downloadProgressDelegate() const { return downloadProgressDelegate_; }
    void setDownloadProgressDelegate(NSObject* d);
    SEL didStartSelector() const { return didStartSelector_; }
    void setDidStartSelector(SEL s) { didStartSelector_ = s; }
    SEL didReceiveResponseHeadersSelector() const { return didReceiveResponseHeadersSelector_; }
    void setDidReceiveResponseHeadersSelector(SEL s) { didReceiveResponseHeadersSelector_ = s; }
    SEL didFinishSelector() const { return didFinishSelector_; }
    void setDidFinishSelector(SEL s) { didFinishSelector_ = s; }
    SEL didFailSelector() const { return didFailSelector_; }
    void setDidFailSelector(SEL s) { didFailSelector_ = s; }
    SEL didReceiveDataSelector() const { return didReceiveDataSelector_; }
    void setDidReceiveDataSelector(SEL s) { didReceiveDataSelector_ = s; }

    // --- progress --------------------------------------------------------------------
    bool showAccurateProgress() const { return showAccurateProgress_; }
    void setShowAccurateProgress(bool v) { showAccurateProgress_ = v; }
    bool shouldResetUploadProgress() const { return shouldResetUploadProgress_; }
    void setShouldResetUploadProgress(bool v) { shouldResetUploadProgress_ = v; }
    bool shouldResetDownloadProgress() const { return shouldResetDownloadProgress_; }
    void setShouldResetDownloadProgress(bool v) { shouldResetDownloadProgress_ = v; }
    uint64_t totalBytesSent() const { return totalBytesSent_; }
    OFHTTPRequest* mainRequest() const { return mainRequest_; }
    void setMainRequest(OFHTTPRequest* r) { mainRequest_ = r; }
    void updateProgressIndicators();
    void updateUploadProgress();
    void updateDownloadProgress();
    void removeUploadProgressSoFar();
    void incrementUploadSizeBy(int64_t amount);
    void incrementDownloadSizeBy(int64_t amount);
    static void updateProgressIndicator(NSObject* indicator, uint64_t progress, uint64_t total);
    // Tells the request's queue a progress amount (`selector` one of its
    // "request:...:" progress calls).
    void tellQueue(SEL selector, int64_t amount);
    // Calls `selector` (object, amount) on the target on the main thread when it answers it.
    static void performSelector(SEL selector, NSObject* target, NSObject* object, int64_t amount);
    static void performSelector(SEL selector, NSObject* target, NSObject* object, double amount);

    // --- connection -------------------------------------------------------------------
    bool shouldAttemptPersistentConnection() const { return shouldAttemptPersistentConnection_; }
    void setShouldAttemptPersistentConnection(bool v) { shouldAttemptPersistentConnection_ = v; }
    double persistentConnectionTimeoutSeconds() const { return persistentConnectionTimeoutSeconds_; }
    void setPersistentConnectionTimeoutSeconds(double s) { persistentConnectionTimeoutSeconds_ = s; }
    bool connectionCanBeReused() const { return connectionCanBeReused_; }
    // The connection record in use ("id", "host", "port", "scheme", and
    // "request", "stream" and "expires" when set), as it stands; nullptr without one.
    NSMutableDictionary* connectionInfo() const;
    // The "id" of the connection record in use; 0 without one.
    int connectionID() const;
    bool isSynchronous() const { return isSynchronous_; }
    bool inProgress() const { return inProgress_; }
    // The number of connection records kept by the class.
    static std::size_t persistentConnectionCount();
    static void expirePersistentConnections();

    // --- running ------------------------------------------------------------------------
    void start();
    virtual void startAsynchronous();
    void startSynchronous();
    void main() override;
    void cancel();
    bool isExecuting() const { return inProgress_; }
    bool isFinished() const { return complete_; }
    bool isConcurrent() const { return true; }
    virtual void requestStarted();
    virtual void requestReceivedResponseHeaders();
    virtual void requestFinished();
    virtual void failWithError(NSError* error);

    // --- authentication, redirects, cookies -------------------------------------------------
    void buildRequestHeaders();
    void applyCookieHeader();
    void applyAuthorizationHeader();
    void addBasicAuthenticationHeader(const std::string& username, const std::string& password);
    NSMutableDictionary* findSessionAuthenticationCredentials();
    NSMutableDictionary* findSessionProxyAuthenticationCredentials();
    NSMutableDictionary* findCredentials();
    NSMutableDictionary* findProxyCredentials();
    bool applyCredentials(NSDictionary* credentials);
    bool applyProxyCredentials(NSDictionary* credentials);
    void attemptToApplyCredentialsAndResume();
    void attemptToApplyProxyCredentialsAndResume();
    bool askDelegateForCredentials();
    bool askDelegateForProxyCredentials();
    bool showAuthenticationDialog();
    bool showProxyAuthenticationDialog();
    // From any thread: the request resumes on its own thread.
    void retryUsingSuppliedCredentials();
    void cancelAuthentication();

    static NSMutableArray* sessionCredentialsStore();
    static NSMutableArray* sessionProxyCredentialsStore();
    static void storeAuthenticationCredentialsInSessionStore(NSMutableDictionary* record);
    static void storeProxyAuthenticationCredentialsInSessionStore(NSMutableDictionary* record);
    static void removeAuthenticationCredentialsFromSessionStore(NSDictionary* credentials);
    static void removeProxyAuthenticationCredentialsFromSessionStore(NSDictionary* credentials);
    static void clearSession();
    static NSMutableArray* sessionCookies();
    static void setSessionCookies(NSArray* cookies);
    static void addSessionCookie(NSHTTPCookie* cookie);
    // Saved credentials (the platform credential storage) per protection space.
    static void saveCredentials(NSDictionary* credentials, const std::string& host, int port,
                                const std::string& protocol, const std::string& realm);
    static NSDictionary* savedCredentials(const std::string& host, int port, const std::string& protocol,
                                          const std::string& realm);
    static void removeCredentials(const std::string& host, int port, const std::string& protocol,
                                  const std::string& realm);

    // --- compression --------------------------------------------------------------------------
    static NSData* compressData(const NSData* data);
    static NSData* uncompressZippedData(const NSData* data);
    static int compressDataFromFile(const std::string& source, const std::string& destination);
    static int uncompressZippedDataFromFile(const std::string& source, const std::string& destination);
    static int compressDataFromSource(FILE* source, FILE* destination);
    static int uncompressZippedDataFromSource(FILE* source, FILE* destination);

    // --- bandwidth ----------------------------------------------------------------------------
    static void setMaxBandwidthPerSecond(unsigned long bytes);
    static unsigned long maxBandwidthPerSecond();
    static bool isBandwidthThrottled();
    static void throttleBandwidthForWWANUsingLimit(unsigned long limit);
    static void setShouldThrottleBandwidthForWWAN(bool throttle);
    static void incrementBandwidthUsedInLastSecond(unsigned long bytes);
    static unsigned long averageBandwidthUsedPerSecond();
    static void recordBandwidthUsage();
    static void measureBandwidthUsage();
    static unsigned long maxUploadReadLength();
    // Test access to the meter: the bytes of the current window, its end and
    // the wake-up time (reference-date seconds, 0 when unset).
    static unsigned long bandwidthUsedInLastSecond();
    static void setBandwidthWindow(double windowEnd, unsigned long used);
    static double throttleWakeUpTime();
    void performThrottling();
    // How much libcurl may read at once: less under throttling.
    static long throttledReadLength();
    bool readStreamIsScheduled() const { return readStreamIsScheduled_; }

    // Told once, on the request's thread, when the request has ended (the
    // network queue's bookkeeping).
    void setFinishedHook(std::function<void(OFHTTPRequest*)> hook);
    // Sets the hook unless one is waiting to be told (the request belongs to
    // someone's bookkeeping already): false then, and nothing changes.
    bool setFinishedHookIfNone(std::function<void(OFHTTPRequest*)> hook);

    // A new request of the same class for the same URL, method "HEAD", main request the receiver.
    OFHTTPRequest* HEADRequest();
    NSObject* copyWithZone(void* zone) const override;

    struct Transfer;

protected:
    // The subclass's own fields after the base's copy.
    virtual void copyInto(OFHTTPRequest* copy) const;

private:
    friend struct Transfer;
    friend class OFRequestLoop;
    // Driven by the request loop: started on it (false when the request ended
    // or never got as far as a transfer), and stepped when due (false once it
    // has ended).
    bool beginOnLoop();
    bool stepOnLoop();
    bool hasLoopTasks();
    // The loop's multi handle ended the request's transfer on this easy handle.
    void transferEndedOnLoop(void* easy, int result);
    void transferEnded(Transfer* t, int result);
    bool addTransfer(Transfer* t);
    void startRequest();
    void readResponseHeaders();
    void handleBytes(const char* bytes, std::size_t length);
    void handleStreamComplete();
    void handleStreamError(int curlCode, const std::string& text);
    void handleTunnelRefused();
    void afterNetworkEvent();
    bool retryUsingNewConnection();
    void checkRequestStatus();
    bool shouldTimeOut();
    void markAsFinished();
    void cancelLoad();
    void destroyReadStream(bool forceClose = false);
    void scheduleReadStream();
    void unscheduleReadStream();
    void performRedirect();
    // Whether the request is signed for the social server (X-OF-* headers).
    bool isSigned() const;
    void runLoopUntilComplete();
    void pump(int waitMs);
    void writeToDownloadFile(const char* bytes, std::size_t length);
    void finishDownloadFile(NSError** fileError);
    void deliver(NSObject* target, SEL selector, NSObject* argument, NSObject* second = nullptr);
    std::pair<NSObject*, NSObject*> delegateAndQueue() const;
    void failWith(long code, const std::string& description, NSError* underlying = nullptr);
    void updateResponseEncoding();
    void forgetResponseHead();
    bool canAnswerChallenge(bool proxy);
    void resumeOnOwnThread(void (OFHTTPRequest::*step)());
    void attemptToApplyAndResume(bool proxy);
    void failWithAuthenticationError() { failWithError(sharedError(OFAuthenticationErrorType)); }
    bool applySessionRecord(NSMutableDictionary* record, bool proxy);
    void fileError(const std::string& description, int errnum);

    // What a plain request never sets: files, credentials, authentication
    // and the proxy's host, made when first written, so that the request
    // itself stays small (a plain GET is made and let go of in the thousands).
    struct Seldom {
        std::string postBodyFilePath, compressedPostBodyFilePath;
        std::string downloadDestinationPath, temporaryFileDownloadPath;
        std::string username, password, domain, proxyUsername, proxyPassword, proxyDomain;
        std::string authenticationScheme, authenticationRealm, proxyAuthenticationScheme, proxyAuthenticationRealm;
        // Credentials libcurl answers a Digest or NTLM handshake with.
        std::string curlAuthScheme, curlUserPwd, curlProxyAuthScheme, curlProxyUserPwd;
        std::string proxyHost;
    };
    static const Seldom& noSeldom();
    const Seldom& seldom() const {
        const Seldom* s = seldom_.load(std::memory_order_acquire);
        return s ? *s : noSeldom();
    }
    Seldom& seldomForWriting();
    std::atomic<Seldom*> seldom_{nullptr};

    Ref<NSURL> url_, originalURL_, PACurl_;
    std::string requestMethod_ = "GET";
    Ref<NSMutableDictionary> requestHeaders_;
    bool useHTTPVersionOne_ = false;
    Ref<NSDictionary> userInfo_;
    // The class's number for the request, given when it first starts (0 before).
    unsigned requestNumber_ = 0;
    mutable Ref<NSNumber> requestID_;
    double timeOutSeconds_ = 10.0;
    int numberOfTimesToRetryOnTimeout_ = 0;
    int retryCount_ = 0;
    bool shouldRedirect_ = true;
    bool shouldUseRFC2616RedirectBehaviour_ = false;
    int redirectCount_ = 0;
    bool needsRedirect_ = false;
    bool validatesSecureCertificate_ = true;

    Ref<NSMutableData> postBody_;
    Ref<NSData> compressedPostBody_;
    bool shouldStreamPostDataFromDisk_ = false;
    bool didCreateTemporaryPostDataFile_ = false;
    FILE* postBodyWriteStream_ = nullptr;
    Ref<OFInputStream> postBodyReadStream_;
    bool shouldCompressRequestBody_ = false;
    uint64_t postLength_ = 0;
    bool haveBuiltPostBody_ = false;

    // The reply's head as read (complete once there is one); the dictionary
    // is made from it on demand.
    OFHTTPResponseHead responseHead_;
    mutable Ref<NSDictionary> responseHeaders_;
    int responseStatusCode_ = 0;
    std::string responseStatusMessage_;
    Ref<NSArray> responseCookies_;
    unsigned responseEncoding_ = OFISOLatin1StringEncoding;
    unsigned defaultResponseEncoding_ = OFISOLatin1StringEncoding;
    Ref<NSMutableData> rawResponseData_;
    bool allowCompressedResponse_ = true;
    uint64_t contentLength_ = 0;
    // Read by progress and queue code on other threads.
    std::atomic<uint64_t> totalBytesRead_{0};
    Ref<NSError> error_;
    std::atomic<bool> complete_{false};
    bool downloadComplete_ = false;

    FILE* fileDownloadOutputStream_ = nullptr;
    bool allowResumeForFileDownloads_ = false;
    uint64_t partialDownloadSize_ = 0;

    bool useKeychainPersistence_ = false;
    bool useSessionPersistence_ = true;
    bool useCookiePersistence_ = true;
    mutable Ref<NSMutableArray> requestCookies_;
    bool shouldPresentCredentialsBeforeChallenge_ = true;
    bool shouldPresentAuthenticationDialog_ = false;
    bool shouldPresentProxyAuthenticationDialog_ = true;
    int authenticationNeeded_ = 0;
    Ref<NSDictionary> requestCredentials_, proxyCredentials_;
    int authenticationRetryCount_ = 0, proxyAuthenticationRetryCount_ = 0;
    std::shared_ptr<OFHTTPAuthChallenge> requestAuthentication_, proxyAuthentication_;

    int proxyPort_ = 0;
    Ref<NSDictionary> proxySettings_;

    NSObject* delegate_ = nullptr;
    NSObject* queue_ = nullptr;
    NSObject* uploadProgressDelegate_ = nullptr;
    NSObject* downloadProgressDelegate_ = nullptr;
    SEL didStartSelector_ = nullptr, didReceiveResponseHeadersSelector_ = nullptr, didFinishSelector_ = nullptr,
        didFailSelector_ = nullptr, didReceiveDataSelector_ = nullptr;

    bool showAccurateProgress_ = true;
    bool shouldResetUploadProgress_ = true, shouldResetDownloadProgress_ = true;
    bool updatedProgress_ = false;
    uint64_t totalBytesSent_ = 0, lastBytesSent_ = 0, lastBytesRead_ = 0, uploadBufferSize_ = 0;
    OFHTTPRequest* mainRequest_ = nullptr;

    std::shared_ptr<Transfer> readStream_;
    // Unscheduled by a cancel on another thread while the owner reads it.
    std::atomic<bool> readStreamIsScheduled_{false};
    bool shouldAttemptPersistentConnection_ = true;
    double persistentConnectionTimeoutSeconds_ = 60.0;
    bool connectionCanBeReused_ = false;
    Ref<OFConnectionRecord> connectionInfo_;
    double lastStatusCheck_ = 0;
    bool isSynchronous_ = false;
    std::atomic<bool> inProgress_{false};
    double lastActivityTime_ = 0;  // reference-date seconds; 0 when unset
    bool haveBuiltRequestHeaders_ = false;
    mutable std::recursive_mutex cancelledLock_;
    Ref<NSRunLoop> ownLoop_;
    Ref<NSObject> pumpTimer_;
    bool pumpDriven_ = false;
    bool reachedPump_ = false;
    bool waitingForCredentials_ = false;
    bool inCurlCallback_ = false;
    // The thread that runs the request, and work handed to it from others.
    std::atomic<std::thread::id> ownThread_{};
    std::mutex tasksLock_;
    std::condition_variable tasksReady_;
    std::vector<std::function<void()>> tasks_;
    std::function<void(OFHTTPRequest*)> finishedHook_;
    bool finishedReported_ = false;
};
