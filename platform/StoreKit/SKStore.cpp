#include "StoreKit/SKStore.h"

#include <cstdlib>

#include "Foundation/NSArray.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSClock.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSFileIO.h"
#include "Foundation/NSFileManager.h"
#include "Foundation/NSLocale.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSMutableArray.h"
#include "Foundation/NSPathUtilities.h"
#include "Foundation/NSPropertyListSerialization.h"
#include "Foundation/NSString.h"
#include "StoreKit/SKProduct.h"

NS_IMPLEMENT_CLASS(SKStore, NSObject)

namespace {
constexpr const char* kPurchasesFile = "purchases.plist";

// A price as the catalogue writes it: a number, or a decimal string such as "2.99".
NSNumber* parsePrice(NSObject* value) {
    if (auto* n = NSCast<NSNumber>(value)) return n->isBoolean() ? nullptr : n;
    auto* s = NSCast<NSString>(value);
    if (!s || s->string().empty()) return nullptr;
    const std::string& text = s->string();
    if (text.find_first_not_of("0123456789.") != std::string::npos) return nullptr;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (!end || *end != '\0') return nullptr;
    return NSNumber::numberWithDouble(v);
}

std::string purchasesPath() { return SKStore::storeDirectory() + "/" + kPurchasesFile; }

bool isPurchaseRecord(NSObject* value) {
    auto* entry = NSCast<NSDictionary>(value);
    return entry && !entry->stringForKey("productIdentifier").empty() &&
           !entry->stringForKey("transactionIdentifier").empty();
}

// The records of a file that cannot be read as a whole: each "<dict>...</dict>"
// that still reads as a purchase (a file cut short keeps all but its last).
NSMutableArray* salvagePurchases(const std::string& text) {
    NSMutableArray* list = NSMutableArray::array();
    for (std::size_t at = text.find("<dict>"); at != std::string::npos; at = text.find("<dict>", at + 6)) {
        const std::size_t end = text.find("</dict>", at);
        if (end == std::string::npos) break;
        const std::string one = text.substr(at, end + 7 - at);
        NSObject* value = NSPropertyListSerialization::propertyListWithData(one.data(), one.size(), nullptr);
        if (isPurchaseRecord(value)) list->addObject(value);
    }
    return list;
}
}  // namespace

SKStore* SKStore::defaultStore() {
    static SKStore* store = new SKStore();
    return store;
}

std::string SKStore::storeDirectory() { return NSLibraryDirectory() + "/StoreKit"; }

NSError* SKStore::error(long code, const std::string& description) {
    return NSError::errorWithDomain(
        SKErrorDomain, code,
        NSDictionary::dictionaryWithObject(NSString::stringWithString(description), NSLocalizedDescriptionKey));
}

NSError* SKStore::unreachableError() {
    const Outcome o = Outcome::unreachable();
    return error(o.code, o.description);
}

void SKStore::setConfigurationPath(const std::string& path) {
    configurationPath_ = path;
    loaded_ = false;
}

void SKStore::load() {
    const std::string path =
        configurationPath_.empty() ? NSBundle::mainBundle()->pathForResource("InAppProducts", "plist")
                                   : configurationPath_;
    const std::string key = path.empty() ? NSBundle::mainBundle()->resourcePath() : path;
    if (loaded_ && loadedPath_ == key) return;
    loaded_ = true;
    loadedPath_ = key;
    products_.clear();
    paymentsEnabled_ = true;
    unreachable_.clear();
    if (path.empty()) {
        unreachable_ = "the store's catalogue InAppProducts.plist is missing";
    } else {
        std::string error;
        NSObject* plist = NSPropertyListSerialization::propertyListWithContentsOfFile(path, &error);
        auto* root = NSCast<NSDictionary>(plist);
        NSArray* list = root ? root->arrayForKey("Products") : nullptr;
        if (!plist) unreachable_ = "the store's catalogue " + path + " cannot be read: " + error;
        else if (!root) unreachable_ = "the store's catalogue " + path + " is not a dictionary";
        else if (!list) unreachable_ = "the store's catalogue " + path + " has no \"Products\" list";
        if (root && root->containsKey("PaymentsEnabled")) paymentsEnabled_ = root->boolForKey("PaymentsEnabled");
        unsigned index = 0;
        if (list)
            for (NSObject* value : *list) {
                auto* entry = NSCast<NSDictionary>(value);
                Product p;
                if (entry) {
                    p.identifier = entry->stringForKey("ProductIdentifier");
                    p.title = entry->stringForKey("LocalizedTitle");
                    p.description = entry->stringForKey("LocalizedDescription");
                    p.priceLocale = entry->stringForKey("PriceLocale");
                    p.price = parsePrice(entry->objectForKey("Price"));
                    p.consumable = entry->boolForKey("Consumable");
                }
                if (p.identifier.empty() || !p.price)
                    NSLog("SKStore: product %u of %s has no identifier or no price, left out", index, path);
                else
                    products_.push_back(std::move(p));
                ++index;
            }
    }
    if (!unreachable_.empty()) NSLog("SKStore: cannot connect: %s", unreachable_);
}

bool SKStore::isReachable() {
    load();
    return unreachable_.empty();
}

bool SKStore::paymentsEnabled() {
    load();
    return paymentsEnabled_;
}

const std::vector<SKStore::Product>& SKStore::products() {
    load();
    return products_;
}

const SKStore::Product* SKStore::productWithIdentifier(const std::string& identifier) {
    for (const Product& p : products())
        if (p.identifier == identifier) return &p;
    return nullptr;
}

SKProduct* SKStore::makeProduct(const Product& p) {
    return SKProduct::productWithIdentifier(p.identifier, p.title, p.description, p.price,
                                            NSLocale::localeWithLocaleIdentifier(p.priceLocale));
}

void SKStore::setOutcomeForProduct(const std::string& identifier, const Outcome& outcome) {
    for (auto& [id, o] : outcomes_)
        if (id == identifier) {
            o = outcome;
            return;
        }
    outcomes_.emplace_back(identifier, outcome);
}

SKStore::Outcome SKStore::outcomeForProduct(const std::string& identifier) const {
    for (const auto& [id, o] : outcomes_)
        if (id == identifier) return o;
    return Outcome::purchased();
}

void SKStore::resetScript() {
    outcomes_.clear();
    productsRequestError_ = nullptr;
    restoreError_ = nullptr;
    restorable_.reset();
    configurationPath_.clear();
    loaded_ = false;
}

NSArray* SKStore::purchases() {
    const std::string path = purchasesPath();
    NSFileManager* files = NSFileManager::defaultManager();
    if (!files->fileExistsAtPath(path)) return NSArray::array();
    std::string error;
    NSObject* plist = NSPropertyListSerialization::propertyListWithContentsOfFile(path, &error);
    if (auto* list = NSCast<NSArray>(plist)) {
        NSMutableArray* good = NSMutableArray::array();
        for (NSObject* value : *list)
            if (isPurchaseRecord(value)) good->addObject(value);
        if (good->count() != list->count()) NSLog("SKStore: %u damaged purchases in %s left out", list->count() - good->count(), path);
        return good;
    }
    // A damaged file is kept aside, and the purchases that can still be read
    // from it are kept: losing them would lose non-consumables for good.
    std::string text;
    NSReadWholeFile(path, text);
    NSMutableArray* salvaged = salvagePurchases(text);
    NSLog("SKStore: %s cannot be read (%s), moved to %s.corrupt; %u purchases recovered", path,
          plist ? "not a list" : error, path, salvaged->count());
    files->removeItemAtPath(path + ".corrupt");
    files->moveItemAtPath(path, path + ".corrupt");
    if (salvaged->count() > 0 && !NSPropertyListSerialization::writePropertyListToFile(salvaged, path, true, &error))
        NSLog("SKStore: cannot write the recovered purchases to %s: %s", path, error);
    return salvaged;
}

bool SKStore::recordPurchase(const std::string& productIdentifier, const std::string& transactionIdentifier) {
    NSArray* old = purchases();
    // Recorded once: a payment settled again after a launch that was killed
    // between this file and the transactions file is already here.
    for (NSObject* value : *old)
        if (NSCast<NSDictionary>(value)->stringForKey("transactionIdentifier") == transactionIdentifier) return true;
    NSMutableArray* list = NSMutableArray::array();
    list->addObjectsFromArray(old);
    list->addObject(NSDictionary::dictionaryWithEntries({
        {"productIdentifier", NSString::stringWithString(productIdentifier)},
        {"transactionIdentifier", NSString::stringWithString(transactionIdentifier)},
    }));
    NSFileManager::defaultManager()->createDirectoryAtPath(storeDirectory(), true);
    std::string error;
    if (NSPropertyListSerialization::writePropertyListToFile(list, purchasesPath(), true, &error)) return true;
    NSLog("SKStore: cannot record the purchase of %s: %s", productIdentifier, error);
    return false;
}

std::vector<std::pair<std::string, std::string>> SKStore::restorableProducts() {
    std::vector<std::pair<std::string, std::string>> out;
    if (restorable_) {
        for (const std::string& id : *restorable_) out.emplace_back(id, nextTransactionIdentifier());
        return out;
    }
    for (NSObject* value : *purchases()) {
        auto* entry = NSCast<NSDictionary>(value);
        if (!entry) continue;
        const std::string id = entry->stringForKey("productIdentifier");
        const Product* p = productWithIdentifier(id);
        if (!p || p->consumable) continue;
        bool seen = false;
        for (const auto& o : out) seen = seen || o.first == id;
        if (!seen) out.emplace_back(id, entry->stringForKey("transactionIdentifier"));
    }
    return out;
}

std::string SKStore::nextTransactionIdentifier() {
    // Milliseconds of the wall clock and a serial number of this run.
    return NSFormat("%lld.%u", static_cast<long long>(NSClock::now() * 1000), ++serial_);
}
