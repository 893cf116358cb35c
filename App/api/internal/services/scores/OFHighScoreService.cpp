/*
 * Records high scores locally, submits them in batches, moves their blobs to and from storage, and
 * reads score lists from the server. A new score goes to the local store first; if it is worth
 * sending, it waits in a queue until a short timer sends the batch. Its blob waits in a second
 * list until the reply brings upload parameters, then goes up in a form post, after which the row
 * is recorded again. Both lists belong to the shared instance, which the static methods look up.
 * The read methods build query parameters and share one request helper.
 */
#include "OFHighScoreService.h"
#include "CoreLocation/CLLocation.h"

#include "Foundation/NSData.h"
#include "Foundation/NSMutableArray.h"
#include "Foundation/NSStringFormat.h"
#include "Foundation/NSDate.h"
#include "OFClientCallRecord.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/NSTimer.h"
#include "OFHighScoreBatchEntry.h"
#include "OFLogging.h"
#include "OFNotification.h"
#include "OFNotificationData.h"
#include "OFPaginatedSeries.h"
#include "OFQueryStringWriter.h"
#include "OFUser.h"
#include "VuzoVedev.h"
#include "OFHighScore.h"
#include "OFInvocation.h"
#include "OFPendingBlob.h"
#include "OFGameCenterHighScore.h"
#include "OFSubmitHighScoreToGameCenterOnly.h"
#include "VuzoVedevGameCenter.h"
#include "OFAbridgedHighScore.h"
#include "OFCloudStorageService.h"
#include "OFInvocationForwarder.h"
#include "OFS3Response.h"
#include "OFRequestHandle.h"
#include "OFS3UploadParameters.h"
#include "Foundation/NSMutableData.h"

// These names must match the sel() strings used for the invocations below. Handlers that take a
// second argument receive the caller's own invocation there, so that they can continue the chain.
NS_IMPLEMENT_CLASS(OFHighScoreService, OFService,
    cls.method("_uploadBlobs:", &OFHighScoreService::_uploadBlobs);
    cls.method("onBlobUploaded:", &OFHighScoreService::onBlobUploaded);
    cls.method("onBlobUploadFailed:", &OFHighScoreService::onBlobUploadFailed);
    cls.method("onBlobDownloaded:", &OFHighScoreService::onBlobDownloaded);
    cls.method("onBlobDownloadFailed:", &OFHighScoreService::onBlobDownloadFailed);)
OF_IMPLEMENT_SERVICE(OFHighScoreService)

bool OFHighScoreService::init() {
    if (!OFService::init()) return false;
    // Both lists exist from here on; the blob helpers use theirs without a null check.
    mPendingBlobs = NSMutableArray::array();
    mPendingScores = NSMutableArray::array();
    return true;
}

// The resource types that replies to this service may contain. The upload parameters arrive nested
// in a high score, under its "blob_upload_parameters" key.
void OFHighScoreService::populateKnownResourceMap(OFResourceMap& map) {
    addKnownResource<OFHighScore>(map);
    addKnownResource<OFAbridgedHighScore>(map);
    addKnownResource<OFS3UploadParameters>(map);
}

void OFHighScoreService::setHighScore(int64_t score, const std::string& displayText, const std::string& customData,
                                      NSData* blob, const std::string& leaderboardId, bool silently, bool deferred,
                                      OFInvocation* onSuccess, OFInvocation* onFailure) {
    // A player who has not approved the network still reaches Game Center.
    bool toGameCenterOnly = false;
    if (!VuzoVedev::hasUserApprovedRivor() && VuzoVedevGameCenter::isLoggedIntoGameCenter()) {
        NSMutableArray* one = NSMutableArray::array();
        // Only the leaderboard and the value are filled in; text, custom data, blob and date stay
        // empty.
        one->addObject(OFHighScoreBatchEntry::entry(leaderboardId, {}, {}, nullptr, nullptr, score));
        NSCreate<OFSubmitHighScoreToGameCenterOnly>()->submitToGameCenterOnlyWithScores(one);
        toGameCenterOnly = true;
    }
    // Starts as true and is handed to the local store by pointer, so that the store can report
    // that this score need not be submitted. The return value is separate: it says whether the
    // score was recorded, and decides which invocation runs at the end.
    bool shouldSubmit = true;
    const bool recorded = localSetHighScore(score, leaderboardId, VuzoVedev::lastLoggedInUserId(), displayText,
                                            customData, blob, nullptr, false, &shouldSubmit, true);
    OFHighScoreService* self = sharedInstance();
    if (shouldSubmit) {
        std::string banner;
        const bool online = VuzoVedev::isOnline();
        // Without the player's approval nothing goes to the network: the
        // score waits in the offline store (and Game Center has had it above).
        const bool sending = !deferred && online && self && VuzoVedev::hasUserApprovedRivor();
        // What a long run checks the server against: each player's best on
        // each board is owed to it. Player 0 is nobody logged in yet: the
        // store hands the score to the player who logs in next.
        if (VuzoVedev::hasUserApprovedRivor())
            NSLog("OFHighScoreService: high score %lld recorded for leaderboard %s by player %s",
                  static_cast<long long>(score), leaderboardId, VuzoVedev::lastLoggedInUserId());
        if (sending) {
            // A blob of exactly kMaxBlobSize is still accepted. It is parked by leaderboard and
            // score until the server's reply brings the form to upload it with.
            if (blob && blob->length() <= kMaxBlobSize) {
                setPendingBlob(blob, leaderboardId, score);
            } else {
                // This also runs when the new score has no blob, so that one left from an earlier
                // score on the same leaderboard does not linger.
                removePendingBlob(leaderboardId);
                if (blob)
                    OFLog(kOFLogRankDiagnostic,
                          "High score blob is too big (%d bytes) and will not be uploaded. Maximum size is %d bytes.",
                          static_cast<int>(blob->length()), static_cast<int>(kMaxBlobSize));
            }
            self->mPendingScores->addObject(
                OFHighScoreBatchEntry::entry(leaderboardId, displayText, customData, blob, nullptr, score));
            // Scores posted in quick succession leave in one batch.
            if (auto* timer = static_cast<NSTimer*>(self->mDispatchTimer.get())) timer->invalidate();
            // Any earlier timer was invalidated just before, so each new score restarts the wait.
            // If a second score comes halfway through the delay, both leave together one and a
            // half delays after the first. The callback looks the service up again instead of
            // holding on to it.
            NSTimer* timer = NSTimer::timerWithTimeInterval(kDispatchDelay, false, [](NSTimer*) {
                if (OFHighScoreService* service = sharedInstance()) service->dispatchPendingScores();
            });
            // The timer belongs to the run loop of the calling thread and fires only while that
            // loop is running.
            NSRunLoop::currentRunLoop()->addTimer(timer);
            self->mDispatchTimer = timer;
            banner = "New high score!";
        } else {
            banner = "New high score! Saving locally.";
        }
        if (!silently) {
            // The banner is built only for a score worth submitting, and its text already says
            // whether the score is being sent or just saved.
            OFNotificationData* notice = OFNotificationData::dataWithText(banner, 4);
            notice->setNotificationType(4);
            notice->setImageName("HighScoreNotificationIcon.png");
            // A score that is not sent now has no request to carry its banner: it shows at once.
            if (sending) OFNotification::sharedInstance()->setDefaultBackgroundNotice(notice);
            else OFNotification::sharedInstance()->showBackgroundNotice(notice);
        }
    }
    // Not better than the stored best: Game Center alone still hears of it.
    if (!shouldSubmit && !toGameCenterOnly && VuzoVedevGameCenter::isLoggedIntoGameCenter()) {
        // Unlike the entry for a player without approval, this one carries the text, custom data
        // and blob as well. The toGameCenterOnly check keeps the same score from being handed over
        // twice.
        NSMutableArray* one = NSMutableArray::array();
        one->addObject(OFHighScoreBatchEntry::entry(leaderboardId, displayText, customData, blob, nullptr, score));
        NSCreate<OFSubmitHighScoreToGameCenterOnly>()->submitToGameCenterOnlyWithScores(one);
    }
    // The caller is answered about the local record, before the batch has been sent. A later
    // network failure does not reach these invocations.
    if (recorded) {
        if (onSuccess) onSuccess->invoke();
    } else if (onFailure) {
        onFailure->invoke();
    }
}

void OFHighScoreService::setHighScore(int64_t score, const std::string& displayText, const std::string& leaderboardId,
                                      bool silently, OFInvocation* onSuccess, OFInvocation* onFailure) {
    // The call record is how the game's tests see what the game asked for.
    OFClientCallRecord::record(
        "setHighScore:withDisplayText:forLeaderboard:silently:onSuccessInvocation:onFailureInvocation:",
        {NSFormat("%lld", static_cast<long long>(score)), displayText, leaderboardId, silently ? "YES" : "NO",
         onSuccess ? "invocation" : "nil", onFailure ? "invocation" : "nil"});
    // The short form has no custom data and no blob, and it does not defer sending.
    setHighScore(score, displayText, {}, nullptr, leaderboardId, silently, false, onSuccess, onFailure);
}

// Counts the scores still waiting for the timer; the count drops to 0 as soon as a batch is taken,
// before the server has replied.
std::size_t OFHighScoreService::pendingScoreCount() const { return mPendingScores ? mPendingScores->count() : 0; }

void OFHighScoreService::dispatchPendingScores() {
    // The timer does not repeat, so it is finished once this runs; dropping it leaves no stale
    // timer for the next score to invalidate.
    mDispatchTimer = nullptr;
    if (!mPendingScores || mPendingScores->count() == 0) return;
    // The queue is copied and replaced before submitting, so a score added while the submission
    // runs joins the next batch and is neither lost nor sent twice.
    NSMutableArray* entries = NSMutableArray::arrayWithArray(mPendingScores.get());
    mPendingScores = NSMutableArray::array();
    // Silent and without invocations, because setHighScore has already shown its notice and
    // answered its callers.
    submitHighScoreBatch(entries, true, nullptr, nullptr, {});
}

OFRequestHandle* OFHighScoreService::batchSetHighScores(NSArray* entries, bool silently, OFInvocation* onSuccess,
                                                        OFInvocation* onFailure, const std::string& message,
                                                        bool fromSynch) {
    if (!VuzoVedev::hasUserApprovedRivor() && VuzoVedevGameCenter::isLoggedIntoGameCenter())
        NSCreate<OFSubmitHighScoreToGameCenterOnly>()->submitToGameCenterOnlyWithScores(entries);
    bool outcome = true;
    for (unsigned i = 0; entries && i < entries->count(); ++i) {
        auto* e = static_cast<OFHighScoreBatchEntry*>(entries->objectAtIndex(i));
        // Reset for each entry, so one score's answer does not carry over to the next. With
        // fromSynch set the local store is not consulted, and the flag stays true.
        bool submit = true;
        if (!fromSynch)
            outcome = localSetHighScore(e->score, e->leaderboardId, VuzoVedev::lastLoggedInUserId(), e->displayText,
                                        e->customData, e->blob.get(), nullptr, false, &submit, true);
        // Blobs wait for the entries that are sent (the flag is handed on).
        if (!submit) continue;
        if (e->blob && e->blob->length() > 0 && e->blob->length() <= kMaxBlobSize)
            setPendingBlob(e->blob.get(), e->leaderboardId, e->score);
        else
            removePendingBlob(e->leaderboardId);
    }
    if (!outcome) {
        if (onFailure) onFailure->invoke();
        return nullptr;
    }
    return submitHighScoreBatch(entries, silently, onSuccess, onFailure,
                                message.empty() ? std::string("Submitted High Scores") : message);
}

OFRequestHandle* OFHighScoreService::submitHighScoreBatch(NSArray* entries, bool silently, OFInvocation* onSuccess,
                                                          OFInvocation* onFailure, const std::string& message) {
    OFHighScoreService* self = sharedInstance();
    OFGameCenterHighScore* batch =
        NSMakeAutoreleased<OFGameCenterHighScore>([&](OFGameCenterHighScore* b) { return b->initWithSeries(entries); });
    // The flag and the message are set before submit, which starts the work and takes no such
    // arguments itself.
    batch->setSilently(silently);
    batch->setMessage(message);
    return batch->submit(onSuccess, onFailure,
                         self ? OFInvocation::invocationForTarget(self, sel("_uploadBlobs:")) : nullptr);
}

OFRequestHandle* OFHighScoreService::submitHighScoreBatchArray(NSArray* entries,
                                                               const std::map<std::string, double>& gameCenterDates,
                                                               const std::string& message, bool silently,
                                                               OFInvocation* onSuccess, OFInvocation* onFailure) {
    OFHighScoreService* self = sharedInstance();
    // Entries are filtered into a new array, so the caller's array keeps its contents. Objects of
    // another type and entries without a leaderboard id are dropped.
    NSMutableArray* kept = NSMutableArray::array();
    for (unsigned i = 0; entries && i < entries->count(); ++i) {
        auto* e = dynamic_cast<OFHighScoreBatchEntry*>(entries->objectAtIndex(i));
        if (!e || e->leaderboardId.empty()) continue;
        // Dates are looked up by leaderboard id, so several entries of one board receive the same
        // date. The date is written into the caller's entry object and replaces any date it had;
        // entries whose board is not in the map keep theirs.
        auto date = gameCenterDates.find(e->leaderboardId);
        if (date != gameCenterDates.end()) e->gameCenterDate = NSDate::dateWithTimeIntervalSince1970(date->second);
        kept->addObject(e);
    }
    // With nothing left to send, the failure is reported at once and no request is made.
    if (!self || kept->count() == 0) {
        if (onFailure) onFailure->invoke();
        return nullptr;
    }
    OFQueryStringWriter* params = OFQueryStringWriter::writer();
    params->serializeArrayToKey("high_scores", "entry", kept);
    // Where the player is, when known, so that the scores can be found by place.
    if (CLLocation* here = VuzoVedev::getUserLocation()) {
        // Both coordinates are written together or not at all, so a request never has a latitude
        // without a longitude.
        params->ioDoubleToKey("lat", here->coordinate().latitude);
        params->ioDoubleToKey("lng", here->coordinate().longitude);
    }
    return highScoresAction("POST", params, silently, message, onSuccess, onFailure);
}

void OFHighScoreService::_uploadBlobs(NSObject* reply, OFInvocation* next) {
    // A reply that is not a series counts as empty: no blob is handled, but the next invocation
    // still runs with that reply.
    auto* series = dynamic_cast<OFPaginatedSeries*>(reply);
    const unsigned count = series ? series->count() : 0;
    for (unsigned i = 0; i < count; ++i) {
        auto* score = dynamic_cast<OFHighScore*>(series->objectAtIndex(i));
        if (!score) continue;
        // Both the leaderboard and the value must match. If 500 is parked for a board and the
        // reply lists 450, nothing is found, so the blob is not attached to the wrong score.
        NSData* blob = getPendingBlob(score->leaderboardId, score->score);
        if (blob && score->blobUploadParameters) {
            // The upload settles the row when it arrives.
            uploadBlob(blob, score);
        } else {
            if (blob) OFLog(kOFLogRankDiagnostic, "Failed to upload blob for high score");
            // A reply may list a score without its player; it is then recorded for the last
            // logged-in one.
            const std::string userId = score->user ? score->user->resourceId() : VuzoVedev::lastLoggedInUserId();
            localSetHighScore(score->score, score->leaderboardId, userId, score->displayText(), score->customData,
                              blob, NSDate::date(), false, nullptr, true);
        }
        // This comes last because the blob pointer above is borrowed from the pending list. During
        // an upload the bytes stay alive, since uploadBlob has already stored them in the score.
        removePendingBlob(score->leaderboardId);
    }
    // The caller's invocation continues after the uploads have been started, not after they have
    // finished.
    if (next) next->invokeWith(reply);
}

namespace {
// The storage form post: the form fields, then the file part, to the form's
// "action" address, outside the signed interface. A stand-in until the cloud
// storage service carries the storage transfers itself.
void postStorageForm(NSData* blob, OFS3UploadParameters* form, NSObject* userData, OFInvocation* onSuccess,
                     OFInvocation* onFailure) {
    if (form->action().empty()) {
        OFLog(kOFLogRankDiagnostic, "Trying to upload a blob without a upload url");
        return;
    }
    // If compression yields nothing, the original bytes are sent. Only the local pointer changes,
    // so the score keeps the uncompressed blob.
    if (OFCloudStorageService::isCompressionEnabled())
        if (NSData* packed = OFCloudStorageService::compressBlob(blob)) blob = packed;
    OFBlobInvocationForwarder* request =
        OFBlobInvocationForwarder::blobForwarderWithString(form->action(), onSuccess, onFailure, userData, true);
    // Method, body and header are set before the request starts.
    request->setRequestMethod("POST");
    request->setPostBody(NSMutableData::dataWithData(form->createS3HttpBodyForBlob(blob)));
    // In a multipart post the boundary named in the header has to be the one that separates the
    // parts of the body, or the receiver cannot split it.
    request->addRequestHeader("Content-Type", "multipart/form-data;boundary=" + OFS3UploadParameters::getMultiPartBoundary());
    request->startAsynchronous();
}
}  // namespace

void OFHighScoreService::uploadBlob(NSData* blob, OFHighScore* score) {
    OFHighScoreService* self = sharedInstance();
    // Without upload parameters there is no form address to post to, so the request is given up
    // before the score is changed.
    if (!score || !score->blobUploadParameters) {
        OFLog(kOFLogRankDiagnostic, "Trying to upload a blob for a high score that doesn't have any upload parameters");
        return;
    }
    if (!blob) {
        OFLog(kOFLogRankDiagnostic, "Trying to upload a nil high score blob");
        return;
    }
    if (!self) return;
    // The score takes hold of the blob for the length of the upload. onBlobUploaded reads it from
    // there, and by then the pending entry has been removed.
    score->_setBlob(blob);
    // The score travels with the request as its user data and comes back to the handlers as
    // userParam().
    postStorageForm(blob, score->blobUploadParameters.get(), score,
                    OFInvocation::invocationForTarget(self, sel("onBlobUploaded:")),
                    OFInvocation::invocationForTarget(self, sel("onBlobUploadFailed:")));
}

void OFHighScoreService::onBlobUploaded(NSObject* response) {
    auto* s3 = dynamic_cast<OFS3Response*>(response);
    // The score that started the upload is recovered from the response. Without it there is no row
    // to record, so the handler stops.
    auto* score = s3 ? dynamic_cast<OFHighScore*>(s3->userParam()) : nullptr;
    if (!score) return;
    const std::string userId = score->user ? score->user->resourceId() : VuzoVedev::lastLoggedInUserId();
    // The row is recorded only now, with the blob and the current time; a score whose reply had no
    // upload parameters is recorded directly in _uploadBlobs instead.
    localSetHighScore(score->score, score->leaderboardId, userId, score->displayText(), score->customData,
                      score->blob.get(), NSDate::date(), false, nullptr, true);
}

void OFHighScoreService::onBlobUploadFailed(NSObject*) {
    // A failed upload is logged and goes no further: the row is not recorded again from here, and
    // the caller's invocation already ran in _uploadBlobs.
    OFLog(kOFLogRankDiagnostic, "Failed to upload high score blob");
}

OFRequestHandle* OFHighScoreService::reportMissingBlobForHighScore(OFHighScore* score) {
    if (!score) {
        OFLog(kOFLogRankDiagnostic, "Reporting missing blob for nil high score");
        return nullptr;
    }
    OFHighScoreService* self = sharedInstance();
    if (!self) return nullptr;
    // Sent without invocations, so its result is not reported to anyone; the caller only gets the
    // handle.
    return self->postAction(NSFormat("high_scores/%s/invalidate_blob.xml", score->resourceId().c_str()), nullptr,
                            nullptr, nullptr, 0, nullptr);
}

OFRequestHandle* OFHighScoreService::downloadBlobForHighScore(OFHighScore* score, OFInvocation* onSuccess,
                                                              OFInvocation* onFailure) {
    OFHighScoreService* self = sharedInstance();
    // hasBlob() accepts either loaded bytes or an address; with neither, the failure is reported
    // before this returns and the handle is null.
    if (!score || !score->hasBlob()) {
        OFLog(kOFLogRankDiagnostic,
              "Trying to download the blob for a high score that doesn't have a blob attached to it.");
        if (onFailure) onFailure->invoke();
        return nullptr;
    }
    // Bytes already in memory are answered at once without a request. Past this point the blob is
    // missing or empty, so the earlier check guarantees that blobUrl is not empty.
    if (score->blob && score->blob->length() > 0) {
        if (onSuccess) onSuccess->invokeWith(score);
        return nullptr;
    }
    if (!self) {
        if (onFailure) onFailure->invoke();
        return nullptr;
    }
    // The caller's invocations are attached as the next step, so the service's own handlers run
    // first and store the bytes or report the missing blob. The score rides along as user data.
    OFBlobInvocationForwarder* request = OFBlobInvocationForwarder::blobForwarderWithString(
        score->blobUrl, OFInvocation::invocationForTarget(self, sel("onBlobDownloaded:"), onSuccess),
        OFInvocation::invocationForTarget(self, sel("onBlobDownloadFailed:"), onFailure), score, true);
    request->startAsynchronous();
    return OFRequestHandle::requestHandle(request);
}

void OFHighScoreService::onBlobDownloaded(NSObject* response, OFInvocation* next) {
    auto* s3 = dynamic_cast<OFS3Response*>(response);
    auto* score = s3 ? dynamic_cast<OFHighScore*>(s3->userParam()) : nullptr;
    if (!score) {
        if (next) next->invoke();
        return;
    }
    // Data that does not uncompress is kept as it was received, so a failed unpacking does not
    // discard the download.
    NSData* data = s3->data();
    if (data && OFCloudStorageService::isCompressionEnabled())
        if (NSData* plain = OFCloudStorageService::uncompressBlob(data)) data = plain;
    // Once non-empty bytes are stored here, another download of the same score object is answered
    // from memory.
    score->_setBlob(data);
    if (next) next->invokeWith(score);
}

void OFHighScoreService::onBlobDownloadFailed(NSObject* response, OFInvocation* next) {
    auto* s3 = dynamic_cast<OFS3Response*>(response);
    // The server lists a blob that storage no longer holds.
    if (s3 && s3->statusCode() == 404) reportMissingBlobForHighScore(dynamic_cast<OFHighScore*>(s3->userParam()));
    // The caller's failure invocation receives the score that was asked for, or null when the
    // response is of another type.
    if (next) next->invokeWith(s3 ? s3->userParam() : nullptr);
}

OFRequestHandle* OFHighScoreService::highScoresAction(const std::string& httpMethod, OFQueryStringWriter* params,
                                                      bool silently, const std::string& noticeText,
                                                      OFInvocation* onSuccess, OFInvocation* onFailure) {
    // Without a service instance the result is null and neither invocation is called.
    OFHighScoreService* self = sharedInstance();
    if (!self) return nullptr;
    // A submission shows as one (type 1), a read as a download (type 2).
    const int shownType = httpMethod == "POST" ? 1 : 2;
    OFNotificationData* notice = nullptr;
    // An empty text means no notice object at all, so a read can go without a message even when it
    // is not silent.
    if (!noticeText.empty()) {
        notice = OFNotificationData::dataWithText(noticeText, 4);
        notice->setNotificationType(shownType);
    }
    // Silence replaces the shown type with 0; the notice is still handed on if there is one. A
    // normal POST passes 1 and a normal GET passes 2.
    return self->_performAction("client_applications/@me/high_scores.xml",
                                params->getQueryParametersAsOFURLRequestParameters(), httpMethod, onSuccess, onFailure,
                                silently ? 0 : shownType, notice, true);
}

OFRequestHandle* OFHighScoreService::getPage(int page, int pageSize, const std::string& leaderboardId,
                                             const std::string& comparedToUserId, bool friendsOnly, bool silently,
                                             int timeScope, OFInvocation* onSuccess, OFInvocation* onFailure) {
    OFQueryStringWriter* params = OFQueryStringWriter::writer();
    params->ioNSStringToKey("leaderboard_id", leaderboardId);
    params->ioIntToKey("page", page);
    params->ioIntToKey("page_size", pageSize);
    // A scope of 0 leaves the key out, so the request then names no interval.
    if (timeScope != 0) params->ioIntToKey("interval", timeScope);
    // The friends filter needs both keys: one selects the friends list and the other says whose
    // friends are meant, with "me" as the logged-in player.
    if (friendsOnly) {
        params->ioNSStringToKey("friends_leaderboard", "1");
        params->ioNSStringToKey("follower_id", "me");
    }
    if (!comparedToUserId.empty()) params->ioNSStringToKey("compared_user_id", comparedToUserId);
    params->ioNSStringToKey("uses_gc", VuzoVedevGameCenter::isLoggedIntoGameCenter() ? "1" : "0");
    return highScoresAction("GET", params, silently, "Downloaded High Scores", onSuccess, onFailure);
}

OFRequestHandle* OFHighScoreService::getPageWithLoggedInUserWithPageSize(int pageSize, const std::string& leaderboardId,
                                                                        bool silently, OFInvocation* onSuccess,
                                                                        OFInvocation* onFailure) {
    OFQueryStringWriter* params = OFQueryStringWriter::writer();
    params->ioNSStringToKey("leaderboard_id", leaderboardId);
    // No page number is sent here; the position is given by the logged-in player instead.
    params->ioNSStringToKey("near_user_id", "me");
    params->ioIntToKey("page_size", pageSize);
    return highScoresAction("GET", params, silently, "Downloaded High Scores", onSuccess, onFailure);
}

OFRequestHandle* OFHighScoreService::getHighScoreNearCurrentUserForLeaderboard(const std::string& leaderboardId,
                                                                              int betterCount, int worseCount,
                                                                              OFInvocation* onSuccess,
                                                                              OFInvocation* onFailure) {
    OFQueryStringWriter* params = OFQueryStringWriter::writer();
    params->ioNSStringToKey("leaderboard_id", leaderboardId);
    params->ioNSStringToKey("near_user_id", "me");
    // The counts limit the two sides separately: 3 and 5 ask for up to three better and five worse
    // scores around the player.
    params->ioIntToKey("better_count", betterCount);
    params->ioIntToKey("worse_count", worseCount);
    // Silent and without a notice text, unlike the page reads above; the outcome is heard only
    // through the invocations.
    return highScoresAction("GET", params, true, {}, onSuccess, onFailure);
}

OFRequestHandle* OFHighScoreService::getHighScoresFromLocation(CLLocation* origin, int radius, int pageIndex,
                                                              const std::string& leaderboardId,
                                                              const std::string& userMapMode, OFInvocation* onSuccess,
                                                              OFInvocation* onFailure) {
    OFQueryStringWriter* params = OFQueryStringWriter::writer();
    params->ioNSStringToKey("geolocation", "1");
    params->ioIntToKey("page", pageIndex);
    params->ioNSStringToKey("leaderboard_id", leaderboardId);
    // A radius of 0 and a null origin are left out of the request instead of being sent as zeros,
    // which would read as a real place.
    if (radius != 0) params->ioIntToKey("radius", radius);
    if (origin) {
        params->ioDoubleToKey("lat", origin->coordinate().latitude);
        params->ioDoubleToKey("lng", origin->coordinate().longitude);
    }
    if (!userMapMode.empty()) params->ioNSStringToKey("map_me", userMapMode);
    return highScoresAction("GET", params, false, {}, onSuccess, onFailure);
}

OFRequestHandle* OFHighScoreService::getAllHighScoresForLoggedInUser(OFInvocation* onSuccess, OFInvocation* onFailure,
                                                                    const std::string& optionalMessage) {
    OFQueryStringWriter* params = OFQueryStringWriter::writer();
    // No leaderboard id is sent, because the request covers the player's scores across
    // leaderboards.
    params->ioNSStringToKey("across_leaderboards", "1");
    params->ioNSStringToKey("user_id", "me");
    return highScoresAction("GET", params, false, optionalMessage.empty() ? "Downloaded High Scores" : optionalMessage,
                            onSuccess, onFailure);
}

OFRequestHandle* OFHighScoreService::getDistributedHighScoresAtPage(int page, int pageSize, int scoreDelta,
                                                                   int startScore, const std::string& leaderboardId,
                                                                   OFInvocation* onSuccess, OFInvocation* onFailure) {
    OFHighScoreService* self = sharedInstance();
    if (!self) return nullptr;
    // The path takes the start score before the delta, the reverse of this method's parameters.
    // For leaderboard "7", start 1000, delta 50, page 1 and size 20 it ends in
    // range/1000/50/1/20.xml.
    return self->getAction(NSFormat("leaderboards/%s/high_scores/range/%d/%d/%d/%d.xml", leaderboardId.c_str(),
                                    startScore, scoreDelta, page, pageSize),
                           nullptr, onSuccess, onFailure, 0, nullptr);
}

NSMutableArray* OFHighScoreService::pendingBlobs() { return mPendingBlobs.get(); }

void OFHighScoreService::setPendingBlob(NSData* blob, const std::string& leaderboardId, int64_t score) {
    OFHighScoreService* self = sharedInstance();
    if (!self) return;
    // Removing the old entry first keeps at most one pending blob for each leaderboard, so the
    // latest one replaces the earlier.
    removePendingBlob(leaderboardId);
    self->pendingBlobs()->addObject(
        NSMakeAutoreleased<OFPendingBlob>([&](OFPendingBlob* p) { return p->initWithLeaderboardId(leaderboardId, score, blob); }));
}

NSData* OFHighScoreService::getPendingBlob(const std::string& leaderboardId, int64_t score) {
    OFHighScoreService* self = sharedInstance();
    if (!self) return nullptr;
    for (NSObject* o : *self->pendingBlobs()) {
        auto* p = static_cast<OFPendingBlob*>(o);
        // The returned pointer is borrowed from the pending entry. A caller that needs the bytes
        // after removePendingBlob must keep its own reference.
        if (p->score == score && p->leaderboardId == leaderboardId) return p->blob.get();
    }
    return nullptr;
}

void OFHighScoreService::removePendingBlob(const std::string& leaderboardId) {
    OFHighScoreService* self = sharedInstance();
    if (!self) return;
    NSMutableArray* blobs = self->pendingBlobs();
    for (unsigned i = 0; i < blobs->count(); ++i)
        if (static_cast<OFPendingBlob*>(blobs->objectAtIndex(i))->leaderboardId == leaderboardId) {
            // Stopping at the first match is enough because setPendingBlob leaves no duplicates.
            // Returning at once also means that the shifted indexes are not used again.
            blobs->removeObjectAtIndex(i);
            return;
        }
}
