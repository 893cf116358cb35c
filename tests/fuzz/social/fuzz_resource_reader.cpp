// Server replies read into resources through the services' maps of every
// resource class: whatever the bytes, the reader answers a series or refuses, and the
// resources it builds write out as well-formed XML again.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSMutableArray.h"
#include "OFGameProfilePageInfo.h"
#include "OFAnnouncement.h"
#include "OFChallenge.h"
#include "OFChallengeDefinition.h"
#include "OFChallengeDefinitionStats.h"
#include "OFChallengeToUser.h"
#include "OFChatMessage.h"
#include "OFChatRoomDefinition.h"
#include "OFChatRoomInstance.h"
#include "OFCloudStorageBlob.h"
#include "OFConversation.h"
#include "OFForumPost.h"
#include "OFForumThread.h"
#include "OFForumTopic.h"
#include "OFGameDiscoveryCategory.h"
#include "OFGameDiscoveryImageHyperlink.h"
#include "OFGameDiscoveryNewsItem.h"
#include "OFGamePlayer.h"
#include "OFHttpBasicCredential.h"
#include "OFImageUrl.h"
#include "OFInvite.h"
#include "OFInviteDefinition.h"
#include "OFNewsletterSubscription.h"
#include "OFPlayedGame.h"
#include "OFS3UploadParameters.h"
#include "OFSubscription.h"
#include "OFTicker.h"
#include "OFTimeStamp.h"
#include "OFUserGameStat.h"
#include "OFUserSetting.h"
#include "OFUserSettingPushController.h"
#include "OFUsersCredential.h"
#include "OFPaginatedSeries.h"
#include "OFResource.h"
#include "OFServerNotification.h"
#include "OFTableSectionDescription.h"
#include "OFUser.h"
#include "OFXmlElement.h"
#include "OFXmlResourceWriter.h"

namespace {
// Reads the input into one strict and one lenient XML tree and runs both through three class maps,
// which gives up to six series for writeBack. That function gathers a series' resources, writes
// them as one XML text and traps if the strict parser refuses it. Sections are not gathered: their
// pages go through writeBack again and become texts of their own. The maps are built once per
// process, each later one from the one before it, so their order of definition matters.
void writeBack(OFPaginatedSeries* series, int depth) {
    // A refused reply and a section without a page both arrive here as null. The reply's own
    // series has depth 0, its sections' pages depth 1 and the pages of sections inside those depth
    // 2; anything nested deeper is skipped, which bounds the recursion.
    if (!series || depth > 2) return;
    NSMutableArray* resources = NSMutableArray::array();
    for (NSObject* o : *series->objects()) {
        // Sections are tested first, so one never reaches the resource list, even if its class is
        // a resource too.
        if (auto* section = dynamic_cast<OFTableSectionDescription*>(o)) writeBack(section->page(), depth + 1);
        else if (dynamic_cast<OFResource*>(o)) resources->addObject(o);
    }
    // The list may be empty, for a reply of sections alone for instance; the text written for it
    // must still be well formed.
    std::string xml = OFXmlResourceWriter::xmlStringFromResources(resources);
    if (!OFXmlElement::wellFormedElementFromData(xml.data(), xml.size())) __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    NSAutoreleasePool pool;
    // The keys come from the classes themselves, so a renamed resource needs no change here.
    static const OFResourceMap map{
        {OFUser::getResourceName(), OFUser::staticClass()},
        {OFGameProfilePageInfo::getResourceName(), OFGameProfilePageInfo::staticClass()},
        {OFServerNotification::getResourceName(), OFServerNotification::staticClass()},
    };
    // The services' resources; "discussion" is a thread or, for the
    // announcement service, an announcement.
    static const OFResourceMap services = [] {
        // The last two entries spell their names out. The first of them gives the user setting
        // class under "setting" in addition to the name the class reports.
        OFResourceMap m{
            {OFSubscription::getResourceName(), OFSubscription::staticClass()},
            {OFConversation::getResourceName(), OFConversation::staticClass()},
            {OFForumTopic::getResourceName(), OFForumTopic::staticClass()},
            {OFForumPost::getResourceName(), OFForumPost::staticClass()},
            {OFGameDiscoveryCategory::getResourceName(), OFGameDiscoveryCategory::staticClass()},
            {OFGameDiscoveryImageHyperlink::getResourceName(), OFGameDiscoveryImageHyperlink::staticClass()},
            {OFGameDiscoveryNewsItem::getResourceName(), OFGameDiscoveryNewsItem::staticClass()},
            {OFPlayedGame::getResourceName(), OFPlayedGame::staticClass()},
            {OFUserGameStat::getResourceName(), OFUserGameStat::staticClass()},
            {OFGamePlayer::getResourceName(), OFGamePlayer::staticClass()},
            {OFUserSetting::getResourceName(), OFUserSetting::staticClass()},
            {OFUserSettingPushController::getResourceName(), OFUserSettingPushController::staticClass()},
            {OFNewsletterSubscription::getResourceName(), OFNewsletterSubscription::staticClass()},
            {OFImageUrl::getResourceName(), OFImageUrl::staticClass()},
            {OFChatMessage::getResourceName(), OFChatMessage::staticClass()},
            {OFChatRoomDefinition::getResourceName(), OFChatRoomDefinition::staticClass()},
            {OFChatRoomInstance::getResourceName(), OFChatRoomInstance::staticClass()},
            {OFInvite::getResourceName(), OFInvite::staticClass()},
            {OFInviteDefinition::getResourceName(), OFInviteDefinition::staticClass()},
            {OFChallenge::getResourceName(), OFChallenge::staticClass()},
            {OFChallengeToUser::getResourceName(), OFChallengeToUser::staticClass()},
            {OFChallengeDefinition::getResourceName(), OFChallengeDefinition::staticClass()},
            {OFChallengeDefinitionStats::getResourceName(), OFChallengeDefinitionStats::staticClass()},
            {OFCloudStorageBlob::getResourceName(), OFCloudStorageBlob::staticClass()},
            {OFS3UploadParameters::getResourceName(), OFS3UploadParameters::staticClass()},
            {OFTimeStamp::getResourceName(), OFTimeStamp::staticClass()},
            {OFTicker::getResourceName(), OFTicker::staticClass()},
            {OFUsersCredential::getResourceName(), OFUsersCredential::staticClass()},
            {OFHttpBasicCredential::getResourceName(), OFHttpBasicCredential::staticClass()},
            {"setting", OFUserSetting::staticClass()},
            {"discussion", OFForumThread::staticClass()},
        };
        // Inserting a range leaves names that are already present alone, so on a clash the entry
        // listed above wins over the one from the smaller map.
        m.insert(map.begin(), map.end());
        return m;
    }();
    // Copies the finished services map, so it has to stay below it.
    static const OFResourceMap announcements = [] {
        OFResourceMap m = services;
        // Assignment by key replaces the thread class that came with the copy. An insert would
        // leave it there, and this map would then read the same as services.
        m["discussion"] = OFAnnouncement::staticClass();
        return m;
    }();
    // As the services read replies (whole documents only), and leniently.
    OFXmlElement* strict = OFXmlElement::wellFormedElementFromData(data, size);
    OFXmlElement* lenient = OFXmlElement::parseElementsFromData(data, size);
    for (const OFResourceMap* m : {&map, &services, &announcements}) {
        // The strict tree is null when the bytes are not well formed and is passed on all the
        // same, so the resource reader has to cope with a null root. The lenient tree is still
        // tried for such input.
        writeBack(OFResource::resourcesFromXml(strict, *m), 0);
        writeBack(OFResource::resourcesFromXml(lenient, *m), 0);
    }
    return 0;
}
