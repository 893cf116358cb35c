#include "OFOAuthKeychain.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>

#include "Foundation/NSData.h"
#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSNumber.h"
#include "Foundation/NSPathUtilities.h"
#include "Foundation/NSPropertyListSerialization.h"
#include "Foundation/NSString.h"

namespace {
// The item type: the four characters "oaut" as one big-endian number.
constexpr long kItemType = 1868658036;

std::mutex& fileLock() {
    static std::mutex* lock = new std::mutex();
    return *lock;
}

std::string itemKey(const std::string& domain, const std::string& server, const std::string& account) {
    return "inet\n" + domain + "\n" + server + "\n" + account;
}

NSMutableDictionary* load() {
    NSMutableDictionary* items = NSMutableDictionary::dictionaryWithContentsOfFile(OFOAuthKeychain::path());
    return items ? items : NSMutableDictionary::dictionary();
}

bool save(NSMutableDictionary* items) {
    std::string path = OFOAuthKeychain::path();
    std::string temp = path + ".new";
    NSData* data = NSPropertyListSerialization::dataWithPropertyList(items, nullptr);
    if (!data) return false;
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    ::fchmod(fd, 0600);
    const char* p = static_cast<const char*>(data->bytes());
    size_t left = data->length();
    bool ok = true;
    while (left && ok) {
        ssize_t n = ::write(fd, p, left);
        ok = n > 0;
        if (ok) {
            p += n;
            left -= static_cast<size_t>(n);
        }
    }
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    if (!ok || ::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}
}  // namespace

std::string OFOAuthKeychain::path() { return NSLibraryDirectory() + "/OFOAuthKeychain.plist"; }

std::string OFOAuthKeychain::find(const std::string& domain, const std::string& server, const std::string& account) {
    std::lock_guard<std::mutex> g(fileLock());
    auto* item = NSCast<NSDictionary>(load()->objectForKey(itemKey(domain, server, account)));
    return item ? item->stringForKey("value") : "";
}

bool OFOAuthKeychain::add(const std::string& domain, const std::string& server, const std::string& account,
                          const std::string& value) {
    std::lock_guard<std::mutex> g(fileLock());
    NSMutableDictionary* items = load();
    items->setObject(NSDictionary::dictionaryWithEntries({{"value", NSString::stringWithString(value)},
                                                          {"type", NSNumber::numberWithLongLong(kItemType)}}),
                     itemKey(domain, server, account));
    return save(items);
}

void OFOAuthKeychain::remove(const std::string& domain, const std::string& server, const std::string& account) {
    std::lock_guard<std::mutex> g(fileLock());
    NSMutableDictionary* items = load();
    std::string key = itemKey(domain, server, account);
    if (!items->objectForKey(key)) return;
    items->removeObjectForKey(key);
    save(items);
}

bool OFOAuthKeychain::set(const std::string& domain, const std::string& server,
                          const std::vector<std::pair<std::string, std::string>>& accountsAndValues) {
    std::lock_guard<std::mutex> g(fileLock());
    NSMutableDictionary* items = load();
    for (const auto& [account, value] : accountsAndValues) {
        const std::string key = itemKey(domain, server, account);
        if (value.empty()) items->removeObjectForKey(key);
        else
            items->setObject(NSDictionary::dictionaryWithEntries({{"value", NSString::stringWithString(value)},
                                                                  {"type", NSNumber::numberWithLongLong(kItemType)}}),
                             key);
    }
    return save(items);
}
