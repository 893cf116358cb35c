#pragma once
// The feed's configuration file ("gamefeed/ios/config.json" in the web-UI
// cache): how each item type looks ("game_feed_config": type -> variants),
// the named layout fragments ("game_feed_layouts") and the default
// customization. The file comes from the server, so every part is checked
// for its kind and anything else is left out.
//
// Of a type's variants only those of the newest "min_client_version" the
// client satisfies are kept (unversioned ones only while no versioned one
// qualifies), each with only the layouts ("nib") the resource bundle has;
// a variant left without layouts is dropped, and a type left without
// variants too.
#include <set>
#include <string>

#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"

class NSBundle;
class NSDictionary;
class NSMutableDictionary;

class OFGameFeedConfiguration : public NSObject {
    NS_CLASS(OFGameFeedConfiguration, NSObject)

    // The decoded file (anything; what is not an object gives an empty
    // configuration), the layout names there are and the client's version.
    bool initWithJson(NSObject* root, const std::set<std::string>& validNibNames, const std::string& clientVersion);

    // Type -> kept variants (copies of the file's, their "nib" filtered).
    NSDictionary* configuration() const { return configuration_; }
    NSDictionary* layouts() const { return layouts_; }
    // nullptr when the file has none.
    NSDictionary* defaultCustomization() const { return defaultCustomization_; }
    // At least one item type has a variant.
    bool ready() const;

    // Autoreleased.
    static NSMutableDictionary* configWithValidNibs(const NSDictionary* config, const std::set<std::string>& validNibNames,
                                                    const std::string& clientVersion);
    // Layout files ("NAME.nib" or "NAME.xib") of the bundle whose name,
    // up to its first ".", begins with "OFGBI".
    static std::set<std::string> validNibNames(const NSBundle* resourceBundle);

private:
    Ref<NSDictionary> configuration_;
    Ref<NSDictionary> layouts_;
    Ref<NSDictionary> defaultCustomization_;
};
