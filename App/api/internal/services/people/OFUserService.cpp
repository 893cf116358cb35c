/*
 * Looks players up and answers through success and failure invocations, from memory, from the
 * offline users table or from the server. getUser chooses between the three, while the searches,
 * the email lookup and the location update go straight to the server through the shared service
 * instance. createLocalUser and getLocalUser work on the users table, so setupOfflineSupport has
 * to have created it first.
 */
#include "OFUserService.h"

#include "Foundation/NSMutableArray.h"
#include "Foundation/NSStringFormat.h"
#include "OFActionRequest.h"
#include "OFHttpBasicCredential.h"
#include "OFInvocation.h"
#include "OFOfflineService.h"
#include "OFPaginatedSeries.h"
#include "OFQueryStringWriter.h"
#include "UIKit/UIDevice.h"
#include "VuzoVedev.h"
#include "OFOfflineStore.h"
#include "OFSqlQuery.h"
#include "OFUser.h"

NS_IMPLEMENT_CLASS(OFUserService, OFService)
OF_IMPLEMENT_SERVICE(OFUserService)

void OFUserService::populateKnownResourceMap(OFResourceMap& map) {
    // The two resource types this service expects in replies: players, and the credentials that
    // getEmailForUser asks for.
    addKnownResource<OFUser>(map);
    addKnownResource<OFHttpBasicCredential>(map);
}

void OFUserService::setupOfflineSupport(bool dropTables) {
    sqlite3* db = OFOfflineStore::generalConnection();
    // The drop has to come before the create. Without it, IF NOT EXISTS leaves an existing table
    // and its rows as they are, so the setup can run repeatedly.
    if (dropTables) OFOfflineStore::execute(db, "DROP TABLE IF EXISTS users");
    OFOfflineStore::execute(db,
                            "CREATE TABLE IF NOT EXISTS users(id INTEGER NOT NULL,name TEXT DEFAULT "
                            "NULL,profile_picture_url TEXT DEFAULT NULL)");
    // The table has no primary key, so this unique index is what lets REPLACE in createLocalUser
    // overwrite a row. Saving id 7 twice leaves one row, with the second name and picture.
    OFOfflineStore::execute(db, "CREATE UNIQUE INDEX IF NOT EXISTS users_index ON users (id)");
    OFOfflineService::setTableVersion("users", 1);
}

bool OFUserService::createLocalUser(const std::string& userId, const std::string& userName,
                                    const std::string& profilePictureUrl) {
    return OFOfflineStore::guarded("createLocalUser", false, [&] {
        OFSqlQuery* q = OFOfflineStore::statement(
            OFOfflineStore::connectionForThread(),
            "REPLACE INTO users (id, name, profile_picture_url) VALUES (:id, :name, :profile_picture_url)");
        // An empty id is bound as NULL, which the NOT NULL column refuses even under REPLACE
        // because it has no default. No row without an id gets stored.
        if (userId.empty()) q->bindNull("id");
        else q->bind("id", userId);
        q->bind("name", userName);
        q->bind("profile_picture_url", profilePictureUrl);
        q->execute();
        // Taken before the reset, so that the result belongs to this write.
        const bool written = q->lastStepResult() == 0;
        q->reset();
        return written;
    });
}

OFUser* OFUserService::getLocalUser(const std::string& userId) {
    return OFOfflineStore::guarded("getLocalUser", static_cast<OFUser*>(nullptr), [&] {
        OFSqlQuery* q = OFOfflineStore::statement(OFOfflineStore::connectionForThread(),
                                                  "SELECT * FROM users WHERE id = :id");
        q->bind("id", userId);
        OFUser* user = nullptr;
        // initWithLocalSQL reads the statement's current row, so the user must be built before the
        // reset below.
        if (q->execute()) user = NSMakeAutoreleased<OFUser>([&](OFUser* u) { return u->initWithLocalSQL(q); });
        q->reset();
        return user;
    });
}

void OFUserService::getLocalUser(const std::string& userId, OFInvocation* onSuccess, OFInvocation* onFailure) {
    // The lookup and the invocation both happen before this returns, and at most one of the two
    // invocations is called.
    if (OFUser* user = getLocalUser(userId)) {
        if (onSuccess) onSuccess->invokeWith(NSMutableArray::arrayWithObject(user));
    } else if (onFailure) {
        onFailure->invoke();
    }
}

namespace {
// Calls onFailure itself when there is no service instance. Callers just return on nullptr;
// invoking onFailure there as well would report the failure twice.
OFUserService* runningUserService(OFInvocation* onFailure) {
    OFUserService* s = OFUserService::sharedInstance();
    if (!s && onFailure) onFailure->invoke();
    return s;
}
}  // namespace

OFRequestHandle* OFUserService::getUser(const std::string& userId, OFInvocation* onSuccess, OFInvocation* onFailure) {
    OFUser* me = VuzoVedev::localUser();
    // Falls back to the stored player, so a player's own id is still recognised when localUser()
    // gives nothing.
    if (!me) me = VuzoVedev::storedLocalUser();
    if (userId.empty() || (me && userId == me->resourceId())) {
        // The signed-in player is known here: no request, also offline.
        if (onSuccess) onSuccess->invokeWith(OFPaginatedSeries::paginatedSeriesWithObject(me));
        return nullptr;
    }
    // The offline answer arrives as a plain one-element array, not as the paginated series used
    // above, so the receiver of onSuccess has to accept both.
    if (!VuzoVedev::isOnline()) {
        getLocalUser(userId, onSuccess, onFailure);
        return nullptr;
    }
    auto* s = runningUserService(onFailure);
    // Id "42" requests "users/42/". A nullptr result here can also mean that no service was
    // running, in which case onFailure has already been told.
    return s ? s->getAction("users/" + userId + "/", nullptr, onSuccess, onFailure, 0, nullptr) : nullptr;
}

void OFUserService::findUsersByName(const std::string& name, int page, OFInvocation* onSuccess,
                                    OFInvocation* onFailure) {
    auto* s = runningUserService(onFailure);
    if (!s) return;
    OFQueryStringWriter* w = OFQueryStringWriter::writer();
    w->ioNSStringToKey("name", name);
    w->ioIntToKey("page", page);
    s->getAction("users.xml", w->getQueryParametersAsOFURLRequestParameters(), onSuccess, onFailure, 0, nullptr);
}

void OFUserService::findUsersForLocalDevice(OFInvocation* onSuccess, OFInvocation* onFailure) {
    auto* s = runningUserService(onFailure);
    if (!s) return;
    OFQueryStringWriter* w = OFQueryStringWriter::writer();
    w->ioNSStringToKey("udid", UIDevice::currentDevice()->uniqueIdentifier());
    // Calls _performAction directly, unlike the other lookups, in order to pass the final false
    // for a request that must work without a signed-in player.
    s->_performAction("users/for_device.xml", w->getQueryParametersAsOFURLRequestParameters(), "GET", onSuccess,
                      onFailure, 0, nullptr, false);
}

void OFUserService::getEmailForUser(const std::string& userId, OFInvocation* onSuccess, OFInvocation* onFailure) {
    if (auto* s = runningUserService(onFailure))
        s->getAction("http_basic_credentials/" + (userId.empty() ? std::string("@me") : userId) + ".xml", nullptr,
                     onSuccess, onFailure, 0, nullptr);
}

void OFUserService::setUserLocation(const std::string& userId, double latitude, double longitude, bool allowed,
                                    OFInvocation* onSuccess, OFInvocation* onFailure, bool callerTellsFailure) {
    auto* s = runningUserService(onFailure);
    if (!s) return;
    OFQueryStringWriter* w = OFQueryStringWriter::writer();
    // "%f" writes six decimals, so 51.5 is sent as "51.500000".
    w->addStringParameter("lat", NSFormat("%f", latitude));
    w->addStringParameter("lng", NSFormat("%f", longitude));
    // A refusal is expressed by leaving the parameter out; "0" is not sent.
    if (allowed) w->addStringParameter("allowed", "1");
    // An empty id gives "users/@me/set_location.xml". The request is marked silent, and
    // callerTellsFailure is handed on to the request layer unchanged.
    s->postAction("users/" + (userId.empty() ? std::string("@me") : userId) + "/set_location.xml",
                  w->getQueryParametersAsOFURLRequestParameters(), onSuccess, onFailure, OFActionRequestSilent, nullptr,
                  callerTellsFailure);
}
