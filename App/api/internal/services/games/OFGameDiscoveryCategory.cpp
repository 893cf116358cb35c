/*
 * Maps a game-discovery category between XML and its accessors. The macro registers the accessors
 * under selector names, and dataDictionary pairs those names with the XML keys, so a renamed
 * accessor has to be changed in both places. The service it reports is the one for game discovery.
 */
#include "OFGameDiscoveryCategory.h"

#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSStringFormat.h"
#include "OFResourceField.h"
#include "OFGameDiscoveryService.h"

// Each property is registered as a setter and getter pair; the field table below looks for both
// names.
NS_IMPLEMENT_CLASS(OFGameDiscoveryCategory, OFResource,
    cls.method("setIconUrl:", &OFGameDiscoveryCategory::setIconUrl);
    cls.method("iconUrl", &OFGameDiscoveryCategory::iconUrl);
    cls.method("setName:", &OFGameDiscoveryCategory::setName);
    cls.method("name", &OFGameDiscoveryCategory::name);
    cls.method("setSubtext:", &OFGameDiscoveryCategory::setSubtext);
    cls.method("subtext", &OFGameDiscoveryCategory::subtext);
    cls.method("setSecondaryText:", &OFGameDiscoveryCategory::setSecondaryText);
    cls.method("secondaryText", &OFGameDiscoveryCategory::secondaryText);
    cls.method("setTargetDiscoveryActionName:", &OFGameDiscoveryCategory::setTargetDiscoveryActionName);
    cls.method("targetDiscoveryActionName", &OFGameDiscoveryCategory::targetDiscoveryActionName);
    cls.method("setTargetDiscoveryPageTitle:", &OFGameDiscoveryCategory::setTargetDiscoveryPageTitle);
    cls.method("targetDiscoveryPageTitle", &OFGameDiscoveryCategory::targetDiscoveryPageTitle);)

OFService* OFGameDiscoveryCategory::service() const { return OFGameDiscoveryService::sharedInstance(); }

NSDictionary* OFGameDiscoveryCategory::dataDictionary() const {
    // Filled once and then shared by all categories, so the table describes the type and holds no
    // values of a particular category.
    static NSMutableDictionary* map = [] {
        // Without the retain nothing here would own the dictionary, though the static pointer is
        // used again on later calls.
        auto* m = static_cast<NSMutableDictionary*>(NSMutableDictionary::dictionary()->retain());
        m->setObject(OFResourceField::fieldSetter(sel("setIconUrl:"), sel("iconUrl")), "icon_url");
        m->setObject(OFResourceField::fieldSetter(sel("setName:"), sel("name")), "name");
        m->setObject(OFResourceField::fieldSetter(sel("setSubtext:"), sel("subtext")), "subtext");
        m->setObject(OFResourceField::fieldSetter(sel("setSecondaryText:"), sel("secondaryText")), "secondary_text");
        // This field and the next describe the page the category opens: the action to ask for and
        // the title to show.
        m->setObject(OFResourceField::fieldSetter(sel("setTargetDiscoveryActionName:"), sel("targetDiscoveryActionName")), "target_discovery_action_name");
        m->setObject(OFResourceField::fieldSetter(sel("setTargetDiscoveryPageTitle:"), sel("targetDiscoveryPageTitle")), "target_discovery_page_title");
        return m;
    }();
    return map;
}
