/*
 * Turns the decoded feed configuration into dictionaries the feed can use without checking them
 * again for a missing file. The item types go through configWithValidNibs, which picks variants by
 * client version and by the layouts at hand; the layout fragments and the default customization
 * are taken over as they stand. The set of layout names comes from the caller, normally by way of
 * validNibNames, which reads it from the resource bundle's folder.
 */
#include "OFGameFeedConfiguration.h"

#include "Foundation/NSArray.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSFileManager.h"
#include "Foundation/NSMutableArray.h"
#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSString.h"
#include "Foundation/NSStringUtilities.h"
#include "NSString+VuzoVedev.h"

NS_IMPLEMENT_CLASS(OFGameFeedConfiguration, NSObject)

bool OFGameFeedConfiguration::initWithJson(NSObject* root, const std::set<std::string>& validNibNames,
                                           const std::string& clientVersion) {
    if (!NSObject::init()) return false;
    const NSDictionary* file = dynamic_cast<const NSDictionary*>(root);
    const NSDictionary* config = file ? file->dictionaryForKey("game_feed_config") : nullptr;
    // A missing or malformed part becomes an empty dictionary, not nullptr, so ready() answers
    // false and readers of the configuration and layouts need no null check. Only the default
    // customization may stay nullptr.
    configuration_ = config ? configWithValidNibs(config, validNibNames, clientVersion) : NSDictionary::dictionary();
    NSDictionary* layouts = file ? file->dictionaryForKey("game_feed_layouts") : nullptr;
    layouts_ = layouts ? layouts : NSDictionary::dictionary();
    defaultCustomization_ = file ? file->dictionaryForKey("default_customization") : nullptr;
    return true;
}

bool OFGameFeedConfiguration::ready() const { return configuration_ && configuration_->count() > 0; }

NSMutableDictionary* OFGameFeedConfiguration::configWithValidNibs(const NSDictionary* config,
                                                                  const std::set<std::string>& validNibNames,
                                                                  const std::string& clientVersion) {
    NSMutableDictionary* result = NSMutableDictionary::dictionary();
    if (!config) return result;
    for (auto [type, value] : *config) {
        const NSArray* variants = dynamic_cast<const NSArray*>(value);
        if (!variants) continue;
        // The newest version the client satisfies.
        std::string best;
        bool haveBest = false;
        for (NSObject* v : *variants) {
            const NSDictionary* variant = dynamic_cast<const NSDictionary*>(v);
            const NSString* version = variant ? variant->stringObjectForKey("min_client_version") : nullptr;
            if (!version) continue;
            // A result of 1 means the first version is the later one. With variants for 1.0, 1.2
            // and 2.0 and a client at 1.5, 1.0 is taken first, 1.2 replaces it, and 2.0 is refused
            // because it is later than the client.
            if ((!haveBest || OFCompareVersionString(version->string(), best) == 1) &&
                OFCompareVersionString(version->string(), clientVersion) != 1) {
                best = version->string();
                haveBest = true;
            }
        }
        NSMutableArray* kept = NSMutableArray::array();
        for (NSObject* v : *variants) {
            const NSDictionary* variant = dynamic_cast<const NSDictionary*>(v);
            if (!variant) continue;
            const NSString* version = variant->stringObjectForKey("min_client_version");
            // Several variants may share the chosen version, and those are kept together. With no
            // version chosen the key must be absent altogether: a variant that needs a newer
            // client, or whose version is not a string, does not count as unversioned.
            bool wanted = haveBest ? version && version->string() == best : !variant->containsKey("min_client_version");
            if (!wanted) continue;
            NSMutableArray* nibs = NSMutableArray::array();
            if (const NSArray* named = variant->arrayForKey("nib"))
                for (NSObject* n : *named)
                    if (const NSString* name = dynamic_cast<const NSString*>(n); name && validNibNames.count(name->string()))
                        nibs->addObject(NSString::stringWithString(name->string()));
            if (nibs->count() == 0) continue;
            // The filtered list goes into a copy, so the decoded file keeps its own "nib" array.
            NSMutableDictionary* copy = NSMutableDictionary::dictionaryWithDictionary(variant);
            copy->setObject(nibs, "nib");
            kept->addObject(copy);
        }
        if (kept->count() > 0) result->setObject(kept, type);
    }
    return result;
}

std::set<std::string> OFGameFeedConfiguration::validNibNames(const NSBundle* resourceBundle) {
    std::set<std::string> names;
    if (!resourceBundle) return names;
    for (const std::string& file : NSFileManager::defaultManager()->contentsOfDirectoryAtPath(resourceBundle->resourcePath())) {
        std::string extension = NSStr::pathExtension(file);
        if (extension != "nib" && extension != "xib") continue;
        // The set merges both kinds of file: "OFGBIRow.nib" and "OFGBIRow.xib" give the single
        // name "OFGBIRow", which is the form the configuration's "nib" lists are compared with.
        std::string name = file.substr(0, file.find('.'));
        if (name.rfind("OFGBI", 0) == 0) names.insert(name);
    }
    return names;
}
