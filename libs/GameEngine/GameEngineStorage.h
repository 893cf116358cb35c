#pragma once
// The engine's persistent key/value store: one mutable dictionary of
// property-list values (booleans, integers, floats and doubles as NSNumber,
// strings, dates), read from and written to an XML property list in the
// Documents folder. The shared store (Instance) keeps the player's progress
// and settings in "gamedata.plist"; a store built over a dictionary is never
// written.
//
// The file is the player's progress, so nothing is ever silently lost: a file
// that cannot be read as a dictionary of the store's kinds is moved aside to
// "<name>.corrupt" (replacing an older one) with one log line, and the store
// starts from the last good save ("<name>.backup", the file as it was before
// the latest save replaced it) when there is one, else empty; a save that
// cannot be written logs once and keeps the values in memory for a later save.
// One value a file cannot carry never costs the others: a string is saved with
// the offending characters replaced by U+FFFD.
#include <string>

#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"

class NSDate;
class NSString;

class GameEngineStorage : public NSObject {
    NS_CLASS(GameEngineStorage, NSObject)

    // The shared store over "gamedata.plist", made on first use.
    static GameEngineStorage* Instance();
    // Deletes "gamedata.plist" and its backup and, when the shared store exists, replaces it
    // with a new, empty one.
    static void reset();

    // An empty store that is not written.
    bool init() override;
    // A store over Documents/file: its values when it holds a dictionary
    // (existed() true), else empty.
    bool initWithFile(const std::string& file);
    // A store over the caller's dictionary, changed in place and never written.
    bool initWithDictionary(NSMutableDictionary* dict);

    std::string dataFilePath() const;
    // The last good save, "gamedata.plist.backup" beside the file: written
    // before each replacement, read when the file itself is damaged.
    std::string backupFilePath() const;
    // Writes the values atomically (a temporary file renamed into place); only
    // a file-backed store writes. Answers whether the file was written.
    bool save();

    // --- typed reads: a missing key, or a value of another kind, gives the default
    bool getBoolValueForKey(const std::string& key) const;
    int getIntValueForKey(const std::string& key) const;
    int getIntValueForKey(const std::string& key, int defaultVal) const;
    float getFloatValueForKey(const std::string& key) const;
    double getDoubleValueForKey(const std::string& key) const;
    // A new string (autoreleased) with the stored text; nullptr when missing.
    NSString* getStringValueForKey(const std::string& key) const;
    // The stored date itself; nullptr when missing.
    NSDate* getDateValueForKey(const std::string& key) const;
    bool hasKey(const std::string& key) const;
    int getPreferredOnlineService() const;

    // --- typed writes (in memory; the file changes on save) ------------------
    void setValueForKey(const std::string& key, bool value);
    void setValueForKey(const std::string& key, int value);
    void setValueForKey(const std::string& key, float value);
    void setValueForKey(const std::string& key, double value);
    // nullptr removes the key.
    void setValueForKey(const std::string& key, NSString* value);
    void setValueForKey(const std::string& key, const std::string& value);
    void setValueForKey(const std::string& key, const char* value);
    void setValueForKey(const std::string& key, NSDate* value);
    void setPreferredOnlineService(int service);

    // Stores and answers the stored value plus the addend (missing counts as 0).
    int addToValueForKey(const std::string& key, int addend);
    float addToValueForKey(const std::string& key, float addend);
    // Stores the value only when it is greater than the stored one (missing
    // counts as 0); answers whether it did.
    bool updateValueIfGreaterForKey(const std::string& key, int value);
    bool updateValueIfGreaterForKey(const std::string& key, float value);

    // Stores the value only when the key is absent.
    void initValueForKey(const std::string& key, bool value);
    void initValueForKey(const std::string& key, int value);
    void initValueForKey(const std::string& key, float value);
    void initValueForKey(const std::string& key, const std::string& value);
    void initValueForKey(const std::string& key, const char* value);
    void initValueForKey(const std::string& key, NSString* value);

    bool existed() const { return existed_; }
    void setExisted(bool existed) { existed_ = existed; }
    // "" for a dictionary-backed store.
    const std::string& storageFile() const { return storageFile_; }
    void setStorageFile(const std::string& file) { storageFile_ = file; }
    NSMutableDictionary* preferences() const { return preferences_.get(); }
    void setPreferences(NSMutableDictionary* preferences) { preferences_ = preferences; }
    bool serializable() const { return serializable_; }

private:
    NSObject* valueForKey(const std::string& key) const;
    void put(const std::string& key, NSObject* value);
    // Reads the file; moves a damaged one aside.
    void load();
    void keepBackup() const;
    // Replaces what a file cannot carry before a save (see above).
    void makeWritable();

    Ref<NSMutableDictionary> preferences_;
    std::string storageFile_;
    bool existed_ = false;
    bool serializable_ = false;
    bool saveFailureLogged_ = false;
};
