#include "GameEngineStorage.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <utility>
#include <vector>

#include "Foundation/NSDate.h"
#include "Foundation/NSFileIO.h"
#include "Foundation/NSFileManager.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSNumber.h"
#include "Foundation/NSPathUtilities.h"
#include "Foundation/NSPropertyListSerialization.h"
#include "Foundation/NSString.h"
#include "Foundation/NSValueConversions.h"

NS_IMPLEMENT_CLASS(GameEngineStorage, NSObject)

namespace {
const char* const kGameDataFile = "gamedata.plist";
const char* const kOnlineServiceKey = "OnlineService";

GameEngineStorage* g_sharedStorage = nullptr;

GameEngineStorage* makeShared() {
    return NSMake<GameEngineStorage>([](GameEngineStorage* s) { return s->initWithFile(kGameDataFile); });
}

// The kinds a store holds; anything else in a file means it is not ours.
bool isStoreValue(const NSObject* value) {
    return NSCast<NSNumber>(value) || NSCast<NSString>(value) || NSCast<NSDate>(value);
}

// `text` with every byte that is not UTF-8, and every character XML 1.0 cannot
// carry (NUL and the other control characters but tab, line feed and carriage
// return, U+FFFE, U+FFFF), replaced by U+FFFD.
std::string xmlCarriable(const std::string& text) {
    static const char kReplacement[] = "\xEF\xBF\xBD";
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::string out;
    out.reserve(n);
    for (std::size_t i = 0; i < n;) {
        const unsigned char c = s[i];
        std::size_t len = c < 0x80 ? 1 : c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
        uint32_t cp = len == 1 ? c : len == 2 ? c & 0x1F : len == 3 ? c & 0x0F : c & 0x07;
        bool ok = len > 0 && n - i >= len;
        for (std::size_t k = 1; ok && k < len; ++k) {
            ok = (s[i + k] & 0xC0) == 0x80;
            cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        ok = ok && !(len == 3 && cp < 0x800) && !(len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) &&
             !(cp >= 0xD800 && cp <= 0xDFFF) &&
             (cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp <= 0xD7FF) || (cp >= 0xE000 && cp <= 0xFFFD) ||
              cp >= 0x10000);
        if (ok) {
            out.append(text, i, len);
            i += len;
        } else {
            // One replacement per byte that does not start a good character.
            out += kReplacement;
            i += 1;
        }
    }
    return out;
}

// Numbers and numeric strings read as numbers; anything else as nothing.
const NSObject* numeric(const NSObject* value) {
    return NSCast<NSNumber>(value) || NSCast<NSString>(value) ? value : nullptr;
}
}  // namespace

GameEngineStorage* GameEngineStorage::Instance() {
    if (!g_sharedStorage) g_sharedStorage = makeShared();
    return g_sharedStorage;
}

void GameEngineStorage::reset() {
    NSLog("***** Remove settings...\n");
    NSFileManager::defaultManager()->removeItemAtPath(NSDocumentsDirectory() + "/" + kGameDataFile);
    const std::string backup = NSDocumentsDirectory() + "/" + kGameDataFile + ".backup";
    if (NSFileManager::defaultManager()->fileExistsAtPath(backup))
        NSFileManager::defaultManager()->removeItemAtPath(backup);
    if (g_sharedStorage) {
        GameEngineStorage* old = g_sharedStorage;
        g_sharedStorage = makeShared();
        old->release();
    }
}

bool GameEngineStorage::init() {
    preferences_ = NSMutableDictionary::dictionary();
    return true;
}

bool GameEngineStorage::initWithFile(const std::string& file) {
    serializable_ = true;
    storageFile_ = file;
    load();
    return true;
}

bool GameEngineStorage::initWithDictionary(NSMutableDictionary* dict) {
    serializable_ = false;
    storageFile_.clear();
    preferences_ = dict;
    return true;
}

std::string GameEngineStorage::dataFilePath() const { return NSDocumentsDirectory() + "/" + storageFile_; }

std::string GameEngineStorage::backupFilePath() const { return dataFilePath() + ".backup"; }

// The store in the file at `path`, nullptr (with the reason) when it is not one of ours.
static NSMutableDictionary* readStore(const std::string& path, std::string& error) {
    NSObject* root =
        NSPropertyListSerialization::propertyListWithContentsOfFile(path, &error, NSPropertyListMutableContainers);
    auto* dict = NSCast<NSMutableDictionary>(root);
    if (dict) {
        for (auto [key, value] : *dict) {
            if (!isStoreValue(value)) {
                error = "the value of \"" + key + "\" is not a number, string or date";
                return nullptr;
            }
        }
    } else if (root) {
        error = "its root is not a dictionary";
    }
    return dict;
}

void GameEngineStorage::load() {
    existed_ = false;
    preferences_ = NSMutableDictionary::dictionary();
    const std::string path = dataFilePath();
    if (!NSFileManager::defaultManager()->fileExistsAtPath(path)) return;

    std::string error;
    if (NSMutableDictionary* dict = readStore(path, error)) {
        preferences_ = dict;
        existed_ = true;
        return;
    }
    // The save before the last one, kept beside the file for this.
    std::string backupError;
    NSMutableDictionary* backup = NSFileManager::defaultManager()->fileExistsAtPath(backupFilePath())
                                      ? readStore(backupFilePath(), backupError)
                                      : nullptr;
    const std::string start = backup ? "starting from the last good save " + backupFilePath() : "starting empty";
    if (backup) {
        preferences_ = backup;
        existed_ = true;
    }
    // Kept for the player (or a developer) to recover; the next save writes a new file.
    const std::string aside = path + ".corrupt";
    if (std::rename(path.c_str(), aside.c_str()) == 0)
        NSLog("GameEngineStorage: %s is damaged (%s); moved to %s, %s", path, error, aside, start);
    else
        NSLog("GameEngineStorage: %s is damaged (%s) and cannot be moved aside; %s, saving disabled", path, error,
              start);
    // A damaged file that cannot be moved is never overwritten.
    if (NSFileManager::defaultManager()->fileExistsAtPath(path)) serializable_ = false;
}

// The file about to be replaced becomes the backup: a second name for it,
// put in place by a rename, so the backup is always one whole save.
void GameEngineStorage::keepBackup() const {
    const std::string path = dataFilePath(), backup = backupFilePath(), staged = backup + ".new";
    std::remove(staged.c_str());
    if (link(path.c_str(), staged.c_str()) != 0) {
        // A file system without hard links: a copy.
        std::string bytes;
        if (!NSReadWholeFile(path, bytes) || !NSWriteFile(staged, bytes.data(), bytes.size())) {
            std::remove(staged.c_str());
            return;
        }
    }
    if (std::rename(staged.c_str(), backup.c_str()) != 0) std::remove(staged.c_str());
}

void GameEngineStorage::makeWritable() {
    // A string XML cannot carry, or a date the file cannot hold, would refuse
    // the whole save, and every later one: the string is stored with those
    // characters replaced, the date left out, each with one log line.
    std::vector<std::pair<std::string, Ref<NSObject>>> entries;
    bool changed = false;
    for (auto [key, value] : *preferences_) {
        std::string k = xmlCarriable(key);
        Ref<NSObject> v(value);
        if (auto* str = NSCast<NSString>(value)) {
            std::string text = xmlCarriable(str->string());
            if (text != str->string()) v = NSString::stringWithString(text);
        }
        if (!NSPropertyListSerialization::propertyListIsValid(v.get())) {
            NSLog("GameEngineStorage: the value of \"%s\" cannot be saved; left out", k);
            changed = true;
            continue;
        }
        if (k != key || v.get() != value) {
            NSLog("GameEngineStorage: the %s of \"%s\" holds characters a save cannot carry; saved with them replaced",
                  k != key ? "key" : "text", k);
            changed = true;
        }
        entries.emplace_back(std::move(k), std::move(v));
    }
    if (!changed) return;
    preferences_->removeAllObjects();
    for (auto& [key, value] : entries) preferences_->setObject(value.get(), key);
}

bool GameEngineStorage::save() {
    if (!serializable_ || !preferences_) return false;
    makeWritable();
    std::string error;
    const std::string path = dataFilePath();
    // The file there now was read whole at load or written by this run: a
    // damaged one was moved aside (or saving is off).
    if (NSFileManager::defaultManager()->fileExistsAtPath(path)) keepBackup();
    if (NSPropertyListSerialization::writePropertyListToFile(preferences_.get(), path, true, &error)) {
        saveFailureLogged_ = false;
        return true;
    }
    // Once per run of failures: a read-only home would otherwise log at every pause.
    if (!saveFailureLogged_) {
        // The error names the file and the system's reason (a full disk, a folder that cannot be written).
        NSLog("GameEngineStorage: %s; the game goes on without saving",
              error.empty() ? "cannot write " + path : error);
        saveFailureLogged_ = true;
    }
    return false;
}

NSObject* GameEngineStorage::valueForKey(const std::string& key) const {
    return preferences_ ? preferences_->objectForKey(key) : nullptr;
}

void GameEngineStorage::put(const std::string& key, NSObject* value) {
    if (!preferences_) return;
    preferences_->removeObjectForKey(key);
    if (value) preferences_->setObject(value, key);
}

// --- reads ---------------------------------------------------------------------------

bool GameEngineStorage::getBoolValueForKey(const std::string& key) const { return NSBoolValue(numeric(valueForKey(key))); }

int GameEngineStorage::getIntValueForKey(const std::string& key) const { return NSIntValue(numeric(valueForKey(key))); }

int GameEngineStorage::getIntValueForKey(const std::string& key, int defaultVal) const {
    return hasKey(key) ? getIntValueForKey(key) : defaultVal;
}

float GameEngineStorage::getFloatValueForKey(const std::string& key) const {
    return NSFloatValue(numeric(valueForKey(key)));
}

double GameEngineStorage::getDoubleValueForKey(const std::string& key) const {
    return NSDoubleValue(numeric(valueForKey(key)));
}

NSString* GameEngineStorage::getStringValueForKey(const std::string& key) const {
    auto* s = NSCast<NSString>(valueForKey(key));
    return s ? NSString::stringWithString(s->string()) : nullptr;
}

NSDate* GameEngineStorage::getDateValueForKey(const std::string& key) const { return NSCast<NSDate>(valueForKey(key)); }

bool GameEngineStorage::hasKey(const std::string& key) const { return valueForKey(key) != nullptr; }

int GameEngineStorage::getPreferredOnlineService() const { return getIntValueForKey(kOnlineServiceKey); }

// --- writes --------------------------------------------------------------------------

void GameEngineStorage::setValueForKey(const std::string& key, bool value) { put(key, NSNumber::numberWithBool(value)); }
void GameEngineStorage::setValueForKey(const std::string& key, int value) { put(key, NSNumber::numberWithInt(value)); }
void GameEngineStorage::setValueForKey(const std::string& key, float value) {
    put(key, NSNumber::numberWithFloat(value));
}
void GameEngineStorage::setValueForKey(const std::string& key, double value) {
    put(key, NSNumber::numberWithDouble(value));
}
void GameEngineStorage::setValueForKey(const std::string& key, NSString* value) { put(key, value); }
void GameEngineStorage::setValueForKey(const std::string& key, const std::string& value) {
    put(key, NSString::stringWithString(value));
}
void GameEngineStorage::setValueForKey(const std::string& key, const char* value) {
    put(key, value ? NSString::stringWithString(value) : nullptr);
}
void GameEngineStorage::setValueForKey(const std::string& key, NSDate* value) { put(key, value); }

void GameEngineStorage::setPreferredOnlineService(int service) { setValueForKey(kOnlineServiceKey, service); }

int GameEngineStorage::addToValueForKey(const std::string& key, int addend) {
    const int value = getIntValueForKey(key) + addend;
    setValueForKey(key, value);
    return value;
}

float GameEngineStorage::addToValueForKey(const std::string& key, float addend) {
    const float value = getFloatValueForKey(key) + addend;
    setValueForKey(key, value);
    return value;
}

bool GameEngineStorage::updateValueIfGreaterForKey(const std::string& key, int value) {
    if (getIntValueForKey(key) >= value) return false;
    setValueForKey(key, value);
    return true;
}

bool GameEngineStorage::updateValueIfGreaterForKey(const std::string& key, float value) {
    if (!(getFloatValueForKey(key) < value)) return false;
    setValueForKey(key, value);
    return true;
}

void GameEngineStorage::initValueForKey(const std::string& key, bool value) {
    if (!hasKey(key)) setValueForKey(key, value);
}
void GameEngineStorage::initValueForKey(const std::string& key, int value) {
    if (!hasKey(key)) setValueForKey(key, value);
}
void GameEngineStorage::initValueForKey(const std::string& key, float value) {
    if (!hasKey(key)) setValueForKey(key, value);
}
void GameEngineStorage::initValueForKey(const std::string& key, const std::string& value) {
    if (!hasKey(key)) setValueForKey(key, value);
}
void GameEngineStorage::initValueForKey(const std::string& key, const char* value) {
    if (value && !hasKey(key)) setValueForKey(key, value);
}
void GameEngineStorage::initValueForKey(const std::string& key, NSString* value) {
    if (value && !hasKey(key)) setValueForKey(key, value);
}
