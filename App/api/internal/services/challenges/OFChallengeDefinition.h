/*
 * Carries the data of one challenge type and declares the calls by which a game downloads such
 * types. List and single downloads start from static calls, while the icon is asked for on a
 * definition that already exists. The underscore handlers come in success and failure pairs that
 * mirror the delegate's callbacks: definitions arrive as a paginated series, the icon as an image.
 */
#pragma once
// A challenge type the game declares on the server ("challenge_definition").
#include <string>

#include "OFResource.h"

class NSArray;
class OFChallengeDefinition;
class OFPaginatedSeries;
class OFRequestHandle;
class UIImage;

// All callbacks have empty bodies, so a game overrides just those it needs. The two definition
// failures carry no argument, so the receiver has to remember what it asked for; the icon
// callbacks do name their definition.
class OFChallengeDefinitionDelegate {
public:
    virtual ~OFChallengeDefinitionDelegate() = default;
    virtual void didDownloadAllChallengeDefinitions(NSArray*) {}
    virtual void didFailDownloadChallengeDefinitions() {}
    virtual void didDownloadChallengeDefinition(OFChallengeDefinition*) {}
    virtual void didFailDownloadChallengeDefinition() {}
    virtual void didGetIcon(UIImage*, OFChallengeDefinition*) {}
    virtual void didFailGetIcon(OFChallengeDefinition*) {}
};

class OFChallengeDefinition : public OFResource {
    NS_CLASS(OFChallengeDefinition, OFResource)

    static std::string getResourceName() { return "challenge_definition"; }
    std::string resourceName() const override { return getResourceName(); }
    std::string resourceDiscoveredNotification() const override { return "vuzovedev_challenge_definition_discovered"; }
    OFService* service() const override;
    NSDictionary* dataDictionary() const override;

    const std::string& title() const { return mTitle; }
    void setTitle(const std::string& v) { mTitle = v; }
    const std::string& clientApplicationId() const { return mClientApplicationId; }
    void setClientApplicationId(const std::string& v) { mClientApplicationId = v; }
    const std::string& iconUrl() const { return mIconUrl; }
    void setIconUrl(const std::string& v) { mIconUrl = v; }
    bool multiAttempt() const { return mMultiAttempt; }
    // Text form of the setter below. Both write the same flag, so the later call wins.
    void setMultiAttemptFromString(const std::string& v) { mMultiAttempt = boolFromString(v); }
    void setMultiAttempt(bool v) { mMultiAttempt = v; }
    std::string getMultiAttemptAsString() const { return mMultiAttempt ? "1" : "0"; }

    // --- the game's side: one delegate for the process; clearing it cancels
    // the class's requests. A reply without definitions is a failure. ------
    static OFRequestHandle* downloadAllChallengeDefinitions();
    static OFRequestHandle* downloadChallengeDefinitionWithId(const std::string& id);
    // The definition's icon, downloaded through the client's image cache.
    OFRequestHandle* getIcon();
    static void setDelegate(OFChallengeDefinitionDelegate* delegate);
    static OFChallengeDefinitionDelegate* delegate();
    void _downloadAllSuccess(OFPaginatedSeries* series);
    void _downloadAllFailure();
    void _downloadOneSuccess(OFPaginatedSeries* series);
    void _downloadOneFailure();
    void _getIconSuccess(UIImage* image);
    void _getIconFailure();

private:
    std::string mTitle, mClientApplicationId, mIconUrl;
    // False until a setter runs, so a definition without this field counts as single attempt.
    // OFChallengeService::displayChallengeCompletedModal then marks a record completed even if the
    // recipient lost.
    bool mMultiAttempt = false;
};
