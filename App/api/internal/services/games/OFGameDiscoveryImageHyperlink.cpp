/*
 * Describes a clickable discovery image to the resource layer: its picture, how long it is shown,
 * where it is placed and what it leads to. Accessors are registered by selector name, then
 * dataDictionary links them to XML keys. Its target can be given as an application's purchase id
 * or as a discovery page, and the mapping carries both without choosing between them.
 */
#include "OFGameDiscoveryImageHyperlink.h"

#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSStringFormat.h"
#include "OFResourceField.h"
#include "OFGameDiscoveryService.h"

// A name that differs between this list and the sel() calls below would leave an XML field
// pointing at an accessor that was not registered.
NS_IMPLEMENT_CLASS(OFGameDiscoveryImageHyperlink, OFResource,
    cls.method("setSecondsToDisplayFromString:", &OFGameDiscoveryImageHyperlink::setSecondsToDisplayFromString);
    cls.method("getSecondsToDisplayAsString", &OFGameDiscoveryImageHyperlink::getSecondsToDisplayAsString);
    cls.method("setImageUrl:", &OFGameDiscoveryImageHyperlink::setImageUrl);
    cls.method("imageUrl", &OFGameDiscoveryImageHyperlink::imageUrl);
    cls.method("setTargetApplicationIPurchaseId:", &OFGameDiscoveryImageHyperlink::setTargetApplicationIPurchaseId);
    cls.method("targetApplicationIPurchaseId", &OFGameDiscoveryImageHyperlink::targetApplicationIPurchaseId);
    cls.method("setTargetDiscoveryPageTitle:", &OFGameDiscoveryImageHyperlink::setTargetDiscoveryPageTitle);
    cls.method("targetDiscoveryPageTitle", &OFGameDiscoveryImageHyperlink::targetDiscoveryPageTitle);
    cls.method("setTargetDiscoveryActionName:", &OFGameDiscoveryImageHyperlink::setTargetDiscoveryActionName);
    cls.method("targetDiscoveryActionName", &OFGameDiscoveryImageHyperlink::targetDiscoveryActionName);
    cls.method("setAppBannerPlacement:", &OFGameDiscoveryImageHyperlink::setAppBannerPlacement);
    cls.method("appBannerPlacement", &OFGameDiscoveryImageHyperlink::appBannerPlacement);)

OFService* OFGameDiscoveryImageHyperlink::service() const { return OFGameDiscoveryService::sharedInstance(); }

NSDictionary* OFGameDiscoveryImageHyperlink::dataDictionary() const {
    // Initialised on first use, with C++ guarding against two threads building it at once.
    static NSMutableDictionary* map = [] {
        // The reference taken by retain is held for the rest of the process, matching the lifetime
        // of the static pointer.
        auto* m = static_cast<NSMutableDictionary*>(NSMutableDictionary::dictionary()->retain());
        // Uses the FromString and AsString pair where the other five fields use plain property
        // accessors, so the number of seconds passes through here as text.
        m->setObject(OFResourceField::fieldSetter(sel("setSecondsToDisplayFromString:"), sel("getSecondsToDisplayAsString")), "seconds_to_display");
        m->setObject(OFResourceField::fieldSetter(sel("setImageUrl:"), sel("imageUrl")), "image_url");
        // The key writes "ipurchase" as one word although the property has a capital P; splitting
        // it as "i_purchase" would no longer match the XML.
        m->setObject(OFResourceField::fieldSetter(sel("setTargetApplicationIPurchaseId:"), sel("targetApplicationIPurchaseId")), "target_application_ipurchase_id");
        m->setObject(OFResourceField::fieldSetter(sel("setTargetDiscoveryPageTitle:"), sel("targetDiscoveryPageTitle")), "target_discovery_page_title");
        m->setObject(OFResourceField::fieldSetter(sel("setTargetDiscoveryActionName:"), sel("targetDiscoveryActionName")), "target_discovery_action_name");
        m->setObject(OFResourceField::fieldSetter(sel("setAppBannerPlacement:"), sel("appBannerPlacement")), "app_banner_placement");
        return m;
    }();
    return map;
}
