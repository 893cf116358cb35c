#pragma once
// Challenges sent, received, answered and listed, and the record of a
// received challenge kept in a file between runs.
// A service singleton: initializeService at start-up, shutdownService at shutdown.
#include <string>
#include <vector>

#include "OFService.h"

class NSData;
class NSString;
class OFChallengeToUser;
class OFPaginatedSeries;

class OFChallengeService : public OFService {
    NS_CLASS(OFChallengeService, OFService)
    OF_SERVICE(OFChallengeService)

    void populateKnownResourceMap(OFResourceMap& map) override;

    static void getSentChallengesForLocalUserAndLocalApplication(unsigned page, OFInvocation* onSuccess,
                                                                 OFInvocation* onFailure);
    static void getCompletedChallengesForLocalUserAndLocalApplication(unsigned page, OFInvocation* onSuccess,
                                                                      OFInvocation* onFailure);
    static void getPendingChallengesForLocalUserAndApplication(const std::string& applicationId, unsigned page,
                                                               const std::string& comparedToUserId,
                                                               OFInvocation* onSuccess, OFInvocation* onFailure);
    static void getPendingChallengesForLocalUserAndLocalApplication(unsigned page, OFInvocation* onSuccess,
                                                                    OFInvocation* onFailure);
    static void getUsersWhoReceivedChallengeWithId(const std::string& challengeId, const std::string& applicationId,
                                                   unsigned page, OFInvocation* onSuccess, OFInvocation* onFailure);
    static void getUsersToChallenge(const std::string& challengerUserId, unsigned page, OFInvocation* onSuccess,
                                    OFInvocation* onFailure);
    // An empty application id is left out; an empty compared user too.
    static void getChallengeHistoryForType(const std::string& definitionId, const std::string& applicationId,
                                           unsigned page, const std::string& comparedToUserId,
                                           OFInvocation* onSuccess, OFInvocation* onFailure);
    static void getChallengeHistoryAcrossAllTypes(unsigned page, OFInvocation* onSuccess, OFInvocation* onFailure);
    static void getChallengeToUserWithId(const std::string& id, OFInvocation* onSuccess, OFInvocation* onFailure);
    static OFRequestHandle* rejectChallenge(const std::string& challengeToUserId, OFInvocation* onSuccess,
                                            OFInvocation* onFailure);
    // An empty id fails at once, without a request.
    static OFRequestHandle* submitChallengeResult(const std::string& challengeToUserId, int result,
                                                  const std::string& resultDescription, OFInvocation* onSuccess,
                                                  OFInvocation* onFailure);
    // Empty user message and answered record are left out; the data is sent
    // serialized as a blob part. With `callerTellsFailure` an ordinary
    // refusal shows no error of the request layer: the caller says what went
    // wrong.
    static OFRequestHandle* sendChallenge(const std::string& definitionId, const std::string& text, NSData* data,
                                          const std::string& userMessage, const std::string& hiddenText,
                                          const std::vector<std::string>& userIds,
                                          const std::string& inResponseToChallengeId, OFInvocation* onSuccess,
                                          OFInvocation* onFailure, bool callerTellsFailure = false);

    // Fetches a challenge's game data by URL (absolute, or relative to the
    // server); success receives the unpacked bytes, any other outcome fails.
    static OFRequestHandle* downloadChallengeData(const std::string& url, OFInvocation* onSuccess,
                                                  OFInvocation* onFailure);

    // The send screen over the game: page "SendChallenge" titled "Challenge
    // Friends", as the dashboard's modal (logged when the screens cannot open it).
    static void displaySendChallengeModal(const std::string& definitionId, const std::string& text, NSData* data);
    // Marks the record completed (a multi-attempt one only when won) with the
    // description, then opens the re-challenge screen for a won multi-attempt
    // challenge, else the completed header as a screen by itself.
    static void displayChallengeCompletedModal(OFChallengeToUser* record, NSData* resultData,
                                               const std::string& resultDescription,
                                               const std::string& reChallengeDescription);

    // A received challenge's record (push payload id): shown as the challenge
    // banner, or the failure notice "Error downloading challenge.".
    static void getChallengeToUserAndShowNotification(const std::string& challengeToUserId);
    // A challenge that launched the application: its record fetched now when
    // online, else after the next bootstrap, then the dashboard on
    // "GameProfile" with "ChallengeList" and that challenge's "ChallengeDetail".
    static void getChallengeToUserAndShowDetailView(const std::string& challengeToUserId);
    // The ids come from push payloads and go into a request's path: letters,
    // digits, '-' and '_' only, at most 64.
    static bool isWellFormedChallengeToUserId(const std::string& id);

    // The replies of the two above (invocation targets).
    void _showReceivedChallengeNotice(OFPaginatedSeries* reply);
    void _receivedChallengeDownloadFailed();
    void _fetchChallengeToUserForDetailView(NSObject* delivered, NSString* challengeToUserId);
    void _showReceivedChallengeDetail(OFPaginatedSeries* reply);

    // The first resource of the file (nullptr when there is no file or none
    // in it); the file is untrusted and read by the bounded resource reader.
    static OFChallengeToUser* readChallengeToUserFromFile(const std::string& path);
    static OFChallengeToUser* readChallengeToUserFromData(NSData* data);
    static bool writeChallengeToUserToFile(const std::string& path, OFChallengeToUser* record);
};
