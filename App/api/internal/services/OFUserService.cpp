/*
 * Stores players in the offline users table and reads them back as OFUser objects.
 * setupOfflineSupport has to run first, since the other two calls assume the table exists. Both
 * use a prepared statement on the calling thread's connection and reset it when done.
 */
#include "OFUserService.h"

#include "OFOfflineService.h"
#include "OFOfflineStore.h"
#include "OFSqlQuery.h"
#include "OFUser.h"

NS_IMPLEMENT_CLASS(OFUserService, OFService)
OF_IMPLEMENT_SERVICE(OFUserService)

void OFUserService::populateKnownResourceMap(OFResourceMap& map) {
    addKnownResource<OFUser>(map);
}

void OFUserService::setupOfflineSupport(bool dropTables) {
    sqlite3* db = OFOfflineStore::generalConnection();
    // Dropping loses all stored players; SQLite removes the table's index with it, so both are
    // created again below.
    if (dropTables) OFOfflineStore::execute(db, "DROP TABLE IF EXISTS users");
    OFOfflineStore::execute(db,
                            "CREATE TABLE IF NOT EXISTS users(id INTEGER NOT NULL,name TEXT DEFAULT "
                            "NULL,profile_picture_url TEXT DEFAULT NULL)");
    // REPLACE relies on this unique index: writing id 42 twice leaves one row with the newer name,
    // where without the index there would be two.
    OFOfflineStore::execute(db, "CREATE UNIQUE INDEX IF NOT EXISTS users_index ON users (id)");
    OFOfflineService::setTableVersion("users", 1);
}

bool OFUserService::createLocalUser(const std::string& userId, const std::string& userName,
                                    const std::string& profilePictureUrl) {
    return OFOfflineStore::guarded("createLocalUser", false, [&] {
        OFSqlQuery* q = OFOfflineStore::statement(
            OFOfflineStore::connectionForThread(),
            "REPLACE INTO users (id, name, profile_picture_url) VALUES (:id, :name, :profile_picture_url)");
        // An empty id becomes NULL, which the NOT NULL column refuses, so no player without an id
        // is stored.
        if (userId.empty()) q->bindNull("id");
        else q->bind("id", userId);
        q->bind("name", userName);
        q->bind("profile_picture_url", profilePictureUrl);
        q->execute();
        // The outcome is taken before reset() so that it describes the write itself.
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
        // Without a matching row no object is created and the result stays null.
        if (q->execute()) {
            user = NSCreate<OFUser>();
            user->setResourceId(q->stringValue("id"));
            user->setName(q->stringValue("name"));
            user->setProfilePictureUrl(q->stringValue("profile_picture_url"));
        }
        q->reset();
        return user;
    });
}
