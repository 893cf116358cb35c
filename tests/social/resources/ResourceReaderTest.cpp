// Replies read into resources, resources written back out, pages merged.
#include <gtest/gtest.h>

#include <string>

#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSDate.h"
#include "Foundation/NSKeyedArchiver.h"
#include "Foundation/NSKeyedUnarchiver.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSMutableArray.h"
#include "Foundation/NSMutableDictionary.h"
#include "OFGameProfilePageInfo.h"
#include "OFLogging.h"
#include "OFNotification.h"
#include "OFPaginatedSeries.h"
#include "OFPaginatedSeriesHeader.h"
#include "OFResource.h"
#include "OFResourceField.h"
#include "OFService.h"
#include "OFTableSectionDescription.h"
#include "OFUser.h"
#include "OFXmlElement.h"
#include "OFXmlResourceWriter.h"

// A resource with every kind of field: text, a nested user and a list.
class TestBox : public OFResource {
    NS_CLASS(TestBox, OFResource)
public:
    static std::string getResourceName() { return "box"; }
    std::string resourceName() const override { return getResourceName(); }
    // Maps each element name to the selectors that read and write it. The reader calls the setters
    // and the writer calls the getters.
    NSDictionary* dataDictionary() const override {
        static NSMutableDictionary* map = [] {
            // The dictionary comes autoreleased, but the static pointer outlives the pool of
            // whichever test asks first. Without the retain, later tests would use a freed map.
            auto* m = static_cast<NSMutableDictionary*>(NSMutableDictionary::dictionary()->retain());
            m->setObject(OFResourceField::fieldSetter(sel("setLabel:"), sel("label")), "label");
            // No getter on purpose: the field can be read from a reply, but the writer has to skip
            // it and log that.
            m->setObject(OFResourceField::fieldSetter(sel("setSecret:")), "secret");
            // A nested field names its class, because its element is called "owner" and not
            // "user".
            m->setObject(OFResourceField::nestedResourceSetter(sel("setOwner:"), sel("owner"), OFUser::staticClass()),
                         "owner");
            // No class is given for a list. Its elements are looked up by their own names, so it
            // may hold more than one kind.
            m->setObject(OFResourceField::nestedResourceArraySetter(sel("setItems:"), sel("items")), "items");
            return m;
        }();
        return map;
    }
    const std::string& label() const { return label_; }
    // The flag records that the setter ran, which the value alone can't show when the text is
    // empty.
    void setLabel(const std::string& v) { label_ = v; labelSet = true; }
    void setSecret(const std::string& v) { secret = v; }
    OFUser* owner() const { return owner_; }
    void setOwner(OFUser* u) { owner_ = u; ownerSet = true; }
    NSMutableArray* items() const { return items_; }
    void setItems(NSMutableArray* a) { items_ = a; itemsSet = true; }

    std::string label_, secret;
    // Ref keeps the nested objects retained, so they last as long as the box does.
    Ref<OFUser> owner_;
    Ref<NSMutableArray> items_;
    bool labelSet = false, ownerSet = false, itemsSet = false;
};
// Registers the methods under the selector names used in dataDictionary(). The strings must match,
// colon included, and a new field needs an entry in both places.
NS_IMPLEMENT_CLASS(TestBox, OFResource, cls.method("setLabel:", &TestBox::setLabel);
                   cls.method("label", &TestBox::label); cls.method("setSecret:", &TestBox::setSecret);
                   cls.method("setOwner:", &TestBox::setOwner); cls.method("owner", &TestBox::owner);
                   cls.method("setItems:", &TestBox::setItems); cls.method("items", &TestBox::items);)

class TestBoxService : public OFService {
    NS_CLASS(TestBoxService, OFService)
    OF_SERVICE(TestBoxService)
    void populateKnownResourceMap(OFResourceMap& map) override {
        // The key comes from getResourceName(), so TestBox is found under "box".
        addKnownResource<TestBox>(map);
        addKnownResource<OFUser>(map);
    }
};
NS_IMPLEMENT_CLASS(TestBoxService, OFService)
OF_IMPLEMENT_SERVICE(TestBoxService)

namespace {
// The same two names that TestBoxService registers. Elements such as "gizmo" and "thing" are left
// out so the tests can use them as unknown ones.
OFResourceMap boxMap() {
    return {{"box", TestBox::staticClass()}, {"user", OFUser::staticClass()}};
}
// Goes through the check for well-formed text first. Text that fails it ends as nullptr, just like
// a reply whose content is refused, so the tests see one kind of failure.
OFPaginatedSeries* read(const std::string& xml) {
    return OFResource::resourcesFromXml(OFXmlElement::wellFormedElementFromData(xml.data(), xml.size()), boxMap());
}
// The text goes in unescaped, so callers must pass ids and names without markup characters.
std::string readerUserXml(const std::string& id, const std::string& name) {
    return "<user><id>" + id + "</id><name>" + name + "</name></user>";
}
}  // namespace

TEST(ResourceReader, SectionedReplyGivesSectionsInOrderWithMetadata) {
    NSAutoreleasePool pool;
    // The metadata block sits between the two sections on purpose: it must neither count as a
    // section nor disturb their order.
    OFPaginatedSeries* series = read(
        "<resource_sections>"
        "<resource_section><name>Online Now</name><identifier>online</identifier><resources>" +
        readerUserXml("1", "Ann") +
        "</resources></resource_section>"
        "<table_meta_data><box><id>9</id><label>meta</label></box></table_meta_data>"
        "<resource_section><name>All</name><identifier>all</identifier><resources>" +
        readerUserXml("2", "Bob") + readerUserXml("3", "Cy") + "</resources></resource_section></resource_sections>");
    ASSERT_NE(series, nullptr);
    ASSERT_EQ(series->count(), 2u);
    // dynamic_cast checks that the entries really are sections; the static_casts further down rely
    // on the expected type and check nothing.
    auto* first = dynamic_cast<OFTableSectionDescription*>(series->objectAtIndex(0));
    auto* second = dynamic_cast<OFTableSectionDescription*>(series->objectAtIndex(1));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->title(), "Online Now");
    EXPECT_EQ(first->identifier(), "online");
    ASSERT_EQ(first->page()->count(), 1u);
    EXPECT_EQ(static_cast<OFUser*>(first->page()->objectAtIndex(0))->name(), "Ann");
    EXPECT_EQ(second->title(), "All");
    ASSERT_EQ(second->page()->count(), 2u);
    EXPECT_EQ(static_cast<OFUser*>(second->page()->objectAtIndex(1))->resourceId(), "3");
    // The metadata is kept in a list of its own beside the sections, and its elements are read
    // like other resources.
    ASSERT_NE(series->tableMetaDataObjects(), nullptr);
    ASSERT_EQ(series->tableMetaDataObjects()->count(), 1u);
    EXPECT_EQ(static_cast<TestBox*>(series->tableMetaDataObjects()->objectAtIndex(0))->label(), "meta");
}

TEST(ResourceReader, ListReplyKeepsKnownElementsInOrderWithTheHeader) {
    NSAutoreleasePool pool;
    NSLogCapture log;
    // Raised so that the message about the unknown element is logged and captured.
    OFLogging::setLoggingLevel(100);
    OFPaginatedSeries* series = read(
        "<users><pagination_header><current_page>2</current_page><total_pages>3</total_pages>"
        "<per_page>3</per_page><total_entries>9</total_entries><current_offset>3</current_offset>"
        "</pagination_header>" +
        readerUserXml("4", "a") + "<gizmo><id>1</id></gizmo>" + readerUserXml("5", "b") + readerUserXml("6", "c") +
        "</users>");
    // Put back before the assertions, since a failing ASSERT leaves the test at once and would
    // keep logging on for the tests after it.
    OFLogging::setLoggingLevel(0);
    ASSERT_NE(series, nullptr);
    // Four elements follow the header, but the gizmo is dropped and the users around it close up.
    ASSERT_EQ(series->count(), 3u);
    const char* ids[] = {"4", "5", "6"};
    for (unsigned i = 0; i < 3; ++i) EXPECT_EQ(static_cast<OFUser*>(series->objectAtIndex(i))->userId(), ids[i]);
    ASSERT_NE(series->header(), nullptr);
    EXPECT_EQ(series->header()->currentPage(), 2);
    EXPECT_EQ(series->header()->totalPages(), 3);
    EXPECT_EQ(series->header()->perPage(), 3);
    EXPECT_EQ(series->header()->totalObjects(), 9);
    EXPECT_EQ(series->header()->currentOffset(), 3);
    // Page 2 of 3, so there is more to load.
    EXPECT_FALSE(series->header()->isLastPageLoaded());
    // The XML holds no HTTP status, and -1 is what a series carries until one is set.
    EXPECT_EQ(series->httpResponseStatusCode(), -1);
    EXPECT_TRUE(log.contains("'OFResource' is attempting to read an unknown resource type: 'gizmo'"));
}

TEST(ResourceReader, ServerNotificationIsShownAsPlainTextAndNotCounted) {
    NSAutoreleasePool pool;
    // The instance is shared by the whole program, so texts left by an earlier test would spoil
    // the comparison.
    OFNotification::sharedInstance()->clearShownTexts();
    // The service's map does not know "server_notification".
    OFPaginatedSeries* series =
        read("<users>" + readerUserXml("1", "a") +
             "<server_notification><text>&lt;b&gt;Double points&lt;/b&gt; today</text><score>12</score>"
             "</server_notification></users>");
    ASSERT_NE(series, nullptr);
    // The notification is a child of the list like the user, yet it doesn't become an entry.
    EXPECT_EQ(series->count(), 1u);
    // The entities are decoded once and the resulting tags stay as characters. The score is no
    // part of what is shown.
    EXPECT_EQ(OFNotification::sharedInstance()->shownTexts(), std::vector<std::string>{"<b>Double points</b> today"});

    // A refused reply shows nothing of what it carried.
    OFNotification::sharedInstance()->clearShownTexts();
    // The notification comes before the bad number, so nothing may be shown until the whole reply
    // has been read.
    EXPECT_EQ(read("<users><server_notification><text>hi</text></server_notification>"
                   "<user><gamer_score>12abc</gamer_score></user></users>"),
              nullptr);
    EXPECT_TRUE(OFNotification::sharedInstance()->shownTexts().empty());
}

TEST(ResourceReader, FieldsNestedResourcesArraysAndUnknownChildren) {
    NSAutoreleasePool pool;
    // Three boxes: one with every field filled, one with an empty list, and one whose children are
    // all unknown.
    OFPaginatedSeries* series = read(
        "<list><box><id>7</id><label>L</label><owner><id>12</id><name>Own</name><lat>1.5</lat></owner>"
        "<items>" + readerUserXml("1", "x") + "<thing/>" + readerUserXml("2", "y") + "</items></box>"
        "<box><items/></box>"
        "<box><colour>red</colour><size>3</size></box></list>");
    ASSERT_NE(series, nullptr);
    ASSERT_EQ(series->count(), 3u);
    auto* full = static_cast<TestBox*>(series->objectAtIndex(0));
    EXPECT_EQ(full->resourceId(), "7");
    EXPECT_EQ(full->label(), "L");
    ASSERT_NE(full->owner(), nullptr);
    EXPECT_EQ(full->owner()->resourceId(), "12");
    EXPECT_DOUBLE_EQ(full->owner()->latitude(), 1.5);
    ASSERT_NE(full->items(), nullptr);
    ASSERT_EQ(full->items()->count(), 2u);  // the unknown "thing" is dropped
    // Index 1 is the user after the dropped element, so the list has no gap.
    EXPECT_EQ(static_cast<OFUser*>(full->items()->objectAtIndex(1))->name(), "y");

    auto* empty = static_cast<TestBox*>(series->objectAtIndex(1));
    // An empty element still calls the setter, unlike a missing one, as the third box shows.
    EXPECT_TRUE(empty->itemsSet);
    ASSERT_NE(empty->items(), nullptr);  // an empty array, not nil
    EXPECT_EQ(empty->items()->count(), 0u);

    auto* unknown = static_cast<TestBox*>(series->objectAtIndex(2));
    // An unknown child doesn't make a reply bad. The box is kept, with an empty id because none
    // was sent.
    EXPECT_EQ(unknown->resourceId(), "");
    EXPECT_FALSE(unknown->labelSet || unknown->ownerSet || unknown->itemsSet);
}

TEST(ResourceReader, UserFieldsFollowTheirElements) {
    NSAutoreleasePool pool;
    // Mixes the spellings a server may use for a boolean (true, 1, 0, yes) and both forms of an
    // empty element, which must read alike.
    OFPaginatedSeries* series = read(
        "<users><user><id>42</id><name>Zed</name><profile_picture_url></profile_picture_url>"
        "<profile_picture_source/><uses_facebook_profile_picture>true</uses_facebook_profile_picture>"
        "<last_played_game_id>77</last_played_game_id><last_played_game_name>Bird</last_played_game_name>"
        "<gamer_score>1250</gamer_score><following_local_user>1</following_local_user>"
        "<followed_by_local_user>0</followed_by_local_user><online>yes</online><lat>-33.5</lat><lng>151.25</lng>"
        "</user></users>");
    ASSERT_NE(series, nullptr);
    ASSERT_EQ(series->count(), 1u);
    auto* u = static_cast<OFUser*>(series->objectAtIndex(0));
    EXPECT_EQ(u->name(), "Zed");
    // An empty element gives empty text, whether written as a pair of tags or as one closed tag.
    EXPECT_EQ(u->profilePictureUrl(), "");
    EXPECT_EQ(u->profilePictureSource(), "");
    EXPECT_TRUE(u->usesFacebookProfilePicture());
    EXPECT_EQ(u->lastPlayedGameId(), "77");
    EXPECT_EQ(u->gamerScore(), 1250);
    EXPECT_TRUE(u->followsLocalUser());
    EXPECT_FALSE(u->followedByLocalUser());
    EXPECT_TRUE(u->storedOnline());
    EXPECT_DOUBLE_EQ(u->longitude(), 151.25);
    // Written with six decimals whatever the reply held, so -33.5 does not come back as it was
    // sent.
    EXPECT_EQ(u->getLatitudeAsString(), "-33.500000");
    EXPECT_EQ(u->getFollowsLocalUserAsString(), "1");
}

TEST(ResourceReader, UntrustedRepliesAreRefusedWhole) {
    NSAutoreleasePool pool;
    std::string deep;
    // Each round opens two elements, so the innermost lies 6000 levels below the list.
    for (int i = 0; i < 3000; ++i) deep += "<box><items>";
    for (int i = 0; i < 3000; ++i) deep += "</items></box>";
    // Every entry must give nullptr as a whole, even where only one field is wrong. The long name
    // is 2 << 20, that is 2,097,152 characters, and the huge page count is far above the
    // 2,147,483,647 an int can hold.
    const struct {
        const char* what;
        std::string xml;
    } cases[] = {
        {"not well-formed", "<users><user><id>1</id></users"},
        {"no element at all", ""},
        {"nested thousands deep", "<list>" + deep + "</list>"},
        {"a text of megabytes", "<users><user><name>" + std::string(2 << 20, 'x') + "</name></user></users>"},
        {"a number field holding letters", "<users><user><gamer_score>twelve</gamer_score></user></users>"},
        {"a coordinate holding letters", "<users><user><lat>north</lat></user></users>"},
        {"sections without a section", "<resource_sections><table_meta_data/></resource_sections>"},
        {"a negative page", "<users><pagination_header><current_page>-1</current_page></pagination_header></users>"},
        {"a huge page count",
         "<users><pagination_header><total_pages>99999999999</total_pages></pagination_header></users>"},
        {"a page holding letters",
         "<users><pagination_header><per_page>ten</per_page></pagination_header></users>"},
    };
    for (const auto& c : cases) {
        // The label is printed on failure, since the XML itself may be megabytes long.
        EXPECT_EQ(read(c.xml), nullptr) << c.what;
    }
    // The reader's state does not leak into the next reply.
    EXPECT_NE(read("<users>" + readerUserXml("1", "a") + "</users>"), nullptr);
}

TEST(ResourceWriter, ShapeEscapingAndRoundTrip) {
    NSAutoreleasePool pool;
    NSLogCapture log;
    OFLogging::setLoggingLevel(100);
    TestBox* box = NSMakeAutoreleased<TestBox>([](TestBox* b) { return b->initWithId("5"); });
    // Holds all five characters that XML has entities for, so one comparison covers every escape.
    box->setLabel("a<b & 'c' \"d\" >");
    box->setSecret("never written");
    OFUser* owner = NSMakeAutoreleased<OFUser>([](OFUser* u) { return u->initWithId("8"); });
    owner->setName("Öwn");
    box->setOwner(owner);
    // The user that stands for nobody logged in has id 0 and fixed texts, which makes it easy to
    // recognise in the output.
    box->setItems(NSMutableArray::arrayWithObject(OFUser::invalidUser()));
    std::string xml = box->toResourceArrayXml();
    OFLogging::setLoggingLevel(0);
    // Only the start is compared in full. The rest is searched piece by piece, so the order of the
    // remaining fields is left open.
    const std::string start = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><resources><box><id>5</id>";
    EXPECT_EQ(xml.substr(0, start.size()), start) << xml;
    EXPECT_NE(xml.find("<label>a&lt;b &amp; &apos;c&apos; &quot;d&quot; &gt;</label>"), std::string::npos) << xml;
    // A field without a getter must leave no trace of its value in the output; the log line is the
    // only sign of it.
    EXPECT_EQ(xml.find("never written"), std::string::npos);
    EXPECT_TRUE(log.contains("Trying to serialize out resource without a getter (secret)"));
    // A nested resource is written under the name of its field, and the reader gets its class from
    // the field entry.
    EXPECT_NE(xml.find("<owner><id>8</id><name>Öwn</name>"), std::string::npos) << xml;
    // A list entry is written under its own resource name instead, because the reader has nothing
    // else to find its class by.
    EXPECT_NE(xml.find("<items><user><id>0</id><name>Not Logged In</name>"), std::string::npos) << xml;

    // The written text goes through the same reader and map as a server's reply, so the two sides
    // must agree on names and escapes.
    OFPaginatedSeries* back = read(xml);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->count(), 1u);
    auto* again = static_cast<TestBox*>(back->objectAtIndex(0));
    EXPECT_EQ(again->label(), "a<b & 'c' \"d\" >");
    EXPECT_EQ(again->owner()->name(), "Öwn");
    ASSERT_EQ(again->items()->count(), 1u);
    EXPECT_EQ(static_cast<OFUser*>(again->items()->objectAtIndex(0))->lastPlayedGameName(), "VuzoVedev Game");

    // Plain values are written as they stand.
    OFUser* plain = NSMakeAutoreleased<OFUser>([](OFUser* u) { return u->initWithId("3"); });
    plain->setName("Plain name 1");
    EXPECT_NE(plain->toResourceArrayXml().find("<name>Plain name 1</name>"), std::string::npos);
}

TEST(ResourceArchive, UserAndGameProfileSurviveArchiving) {
    NSAutoreleasePool pool;
    OFUser* user = NSMakeAutoreleased<OFUser>([](OFUser* u) { return u->initWithId("31"); });
    user->setName("Kim");
    // Of the three flags only the second is set, and it decides the picture source checked after
    // the round trip.
    user->changeProfilePictureUrl("http://pic", false, true, false);
    user->setGamerScore(900);
    user->setFollowedByLocalUser(true);
    user->setLatitude(12.25);
    // dynamic_cast gives nullptr both when nothing was unarchived and when the object has another
    // class, so one assertion covers both.
    auto* back = dynamic_cast<OFUser*>(NSKeyedUnarchiver::unarchiveObjectWithData(
        NSKeyedArchiver::archivedDataWithRootObject(user)));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->userId(), "31");
    EXPECT_EQ(back->name(), "Kim");
    EXPECT_EQ(back->profilePictureSource(), "TwitterCredential");
    EXPECT_EQ(back->gamerScore(), 900);
    EXPECT_TRUE(back->followedByLocalUser());
    EXPECT_DOUBLE_EQ(back->latitude(), 12.25);

    OFGameProfilePageInfo* info = OFGameProfilePageInfo::defaultInfo("Bird Game", "Bird");
    EXPECT_TRUE(info->ownedByLocalPlayer());
    EXPECT_EQ(info->suggestionsForumId(), "0");
    // Only this flag is changed. The one for challenges must come back false, which would show up
    // two flags being mixed up in the archive.
    info->setHasLeaderboards(true);
    auto* infoBack = dynamic_cast<OFGameProfilePageInfo*>(NSKeyedUnarchiver::unarchiveObjectWithData(
        NSKeyedArchiver::archivedDataWithRootObject(info)));
    ASSERT_NE(infoBack, nullptr);
    EXPECT_EQ(infoBack->name(), "Bird Game");
    EXPECT_EQ(infoBack->shortName(), "Bird");
    EXPECT_TRUE(infoBack->hasLeaderboards());
    EXPECT_FALSE(infoBack->hasChallenges());
    EXPECT_TRUE(infoBack->ownedByLocalPlayer());
}

TEST(ServiceLife, SingletonLivesFromInitializeToShutdownAndReportsHolders) {
    NSAutoreleasePool pool;
    // Holds only while no earlier test leaves this service running, so a test that starts it must
    // also shut it down.
    EXPECT_EQ(TestBoxService::sharedInstance(), nullptr);
    TestBoxService::initializeService();
    TestBoxService* first = TestBoxService::sharedInstance();
    ASSERT_NE(first, nullptr);
    // A second start keeps the running instance; a new one would leave callers holding a stale
    // pointer.
    TestBoxService::initializeService();
    EXPECT_EQ(TestBoxService::sharedInstance(), first);
    EXPECT_EQ(first->knownResources().at("box"), TestBox::staticClass());
    EXPECT_EQ(first->knownResources().at("user"), OFUser::staticClass());

    // A reference from outside, which makes the shutdown below find a holder and report it.
    Ref<TestBoxService> holder = first;
    NSLogCapture log;
    OFLogging::setLoggingLevel(100);
    TestBoxService::shutdownService();
    EXPECT_TRUE(log.contains("TestBoxService has outstanding references during shutdown!"));
    EXPECT_EQ(TestBoxService::sharedInstance(), nullptr);
    // Shutdown gives up the service's own reference but can't destroy what others hold, so the
    // holder's is the one left.
    EXPECT_EQ(holder->retainCount(), 1u);
    // Drops the last reference. The plain pointer "first" must not be used from here on.
    holder = nullptr;

    TestBoxService::initializeService();
    // The warning from the first shutdown is still in the capture and would make the next check
    // fail.
    log.clear();
    TestBoxService::shutdownService();
    EXPECT_FALSE(log.contains("outstanding references"));
    OFLogging::setLoggingLevel(0);
    TestBoxService::shutdownService();  // twice is harmless
}

TEST(ServiceLife, MissingOverridesAreReported) {
    NSAutoreleasePool pool;
    OFResource* bare = NSCreate<OFResource>();
    // Caught by hand and not with EXPECT_THROW, because the text of the exception is checked as
    // well.
    try {
        bare->dataDictionary();
        FAIL() << "no assertion";
    } catch (const NSException& e) {
        EXPECT_NE(e.reason().find("Controller 'OFResource' forgot to override 'dataDictionary'"), std::string::npos);
    }
    // A service without its override fails as soon as it is created, while the bare resource above
    // could be made and failed only when its fields were asked for.
    EXPECT_THROW(NSCreate<OFService>(), NSException);
}

// --- series and merging ----------------------------------------------------------------

namespace {
// Makes users that have nothing but an id, in the order given, which is all the merging tests
// compare.
OFPaginatedSeries* usersWithIds(std::initializer_list<const char*> ids) {
    OFPaginatedSeries* s = OFPaginatedSeries::paginatedSeries();
    for (const char* id : ids) s->addObject(NSMakeAutoreleased<OFUser>([&](OFUser* u) { return u->initWithId(id); }));
    return s;
}
// Joins the ids with commas, such as "1,2", so order and content fit in one comparison. The cast
// is unchecked, so the series may hold resources only.
std::string readerIdsOf(OFPaginatedSeries* s) {
    std::string out;
    for (NSObject* o : *s->objects()) out += (out.empty() ? "" : ",") + static_cast<OFResource*>(o)->resourceId();
    return out;
}
}  // namespace

TEST(PaginatedSeries, FreshSeriesHeaderRulesAndSetObjects) {
    NSAutoreleasePool pool;
    OFPaginatedSeries* fresh = OFPaginatedSeries::paginatedSeries();
    EXPECT_EQ(fresh->httpResponseStatusCode(), -1);
    EXPECT_EQ(fresh->count(), 0u);
    EXPECT_EQ(fresh->header(), nullptr);
    EXPECT_EQ(fresh->tableMetaDataObjects(), nullptr);

    auto header = [](const char* xml) {
        return OFPaginatedSeriesHeader::paginationHeaderWithXml(OFXmlElement::elementWithString(xml));
    };
    EXPECT_TRUE(header("<pagination_header><current_page>3</current_page><total_pages>3</total_pages>"
                       "</pagination_header>")->isLastPageLoaded());
    EXPECT_FALSE(header("<pagination_header><current_page>2</current_page><total_pages>3</total_pages>"
                        "</pagination_header>")->isLastPageLoaded());
    // With no numbers at all the page counts as the last one, so nothing more would be loaded.
    EXPECT_TRUE(header("<pagination_header/>")->isLastPageLoaded());

    OFPaginatedSeries* s = usersWithIds({"1", "2"});
    s->setHeader(header("<pagination_header><total_pages>4</total_pages></pagination_header>"));
    s->setHttpResponseStatusCode(200);
    OFPaginatedSeries* copy = OFPaginatedSeries::paginatedSeriesFromSeries(s);
    // The copy takes over the objects in their order.
    EXPECT_EQ(readerIdsOf(copy), "1,2");
    ASSERT_NE(copy->header(), nullptr);
    // The header is copied into an object of its own, with the same numbers, and not shared with
    // the source.
    EXPECT_NE(copy->header(), s->header());
    EXPECT_EQ(copy->header()->totalPages(), 4);
    // The status 200 belongs to the reply the source came from and isn't carried over.
    EXPECT_EQ(copy->httpResponseStatusCode(), -1);
    s->prependObject(OFUser::invalidUser());
    EXPECT_EQ(readerIdsOf(s), "0,1,2");
    s->setObjects(NSMutableArray::array());
    // Replacing the objects drops the header too, since its page numbers described the old ones.
    EXPECT_EQ(s->header(), nullptr);
}

TEST(PaginatedSeries, MergingDropsWhatTheSectionAlreadyShows) {
    NSAutoreleasePool pool;
    // Merges "incoming" into "shown". "added" is the number the call must return, and "result"
    // lists the ids shown afterwards.
    struct Case {
        const char* what;
        std::initializer_list<const char*> shown, incoming;
        bool descending, prepend;
        unsigned added;
        const char* result;
    };
    // In the first case 5 is new and is appended, 20 is already shown and ends the merge, and 30
    // is never looked at: one added, "10,20,5". In the second, 70 and 60 go in front in their own
    // order and 50 stops it, so 45 is left out. In the third, the first 0 is taken, 1 stops the
    // merge, and the last 0 is not reached.
    const Case cases[] = {
        {"second already shown stops the merge, even before a new third", {"10", "20"}, {"5", "20", "30"}, false,
         false, 1, "10,20,5"},
        {"descending: a newer first page is taken until a shown id", {"50", "40"}, {"70", "60", "50", "45"}, true,
         true, 2, "70,60,50,40"},
        {"resources without id are always added", {"1"}, {"0", "1", "0"}, false, false, 1, "1,0"},
        {"nothing new leaves the page alone", {"1", "2"}, {"1"}, false, false, 0, "1,2"},
    };
    for (const Case& c : cases) {
        OFTableSectionDescription* shown = OFTableSectionDescription::sectionWithTitle("s", usersWithIds(c.shown));
        OFPaginatedSeries* page = usersWithIds(c.incoming);
        // The shown section starts without a header, so finding page 2 there later proves that it
        // came from the incoming page.
        page->setHeader(OFPaginatedSeriesHeader::paginationHeaderWithXml(
            OFXmlElement::elementWithString("<pagination_header><current_page>2</current_page></pagination_header>")));
        OFTableSectionDescription* incoming = OFTableSectionDescription::sectionWithTitle("s", page);
        EXPECT_EQ(shown->addContentsOfSectionWhereUnique(incoming, c.descending, c.prepend), c.added) << c.what;
        EXPECT_EQ(readerIdsOf(shown->page()), c.result) << c.what;
        // The header moves over only together with new entries. When nothing was added, the
        // section keeps the one it had, here none.
        if (c.added) {
            ASSERT_NE(shown->page()->header(), nullptr) << c.what;
            EXPECT_EQ(shown->page()->header()->currentPage(), 2) << c.what;
        } else {
            EXPECT_EQ(shown->page()->header(), nullptr) << c.what;
        }
    }
    // An empty section takes the new page as it is.
    OFTableSectionDescription* empty = NSCreate<OFTableSectionDescription>();
    // Both entries with id 3 are counted: new ones are compared with what was shown before, not
    // with each other.
    EXPECT_EQ(empty->addContentsOfSectionWhereUnique(
                  OFTableSectionDescription::sectionWithTitle("s", usersWithIds({"3", "3"})), false, false),
              2u);
}

TEST(ResourceText, DateBooleanAndNumberRules) {
    NSAutoreleasePool pool;
    OFResource* r = NSCreate<OFResource>();
    NSDate* server = r->dateFromString("2026-03-04T05:06:07Z");
    ASSERT_NE(server, nullptr);
    // Midnight of that day in UTC is 1772582400, and 05:06:07 adds 18367 seconds.
    EXPECT_DOUBLE_EQ(server->timeIntervalSince1970(), 1772600767.0);
    EXPECT_EQ(OFResource::stringFromDate(server), "2026-03-04T05:06:07Z");
    // Plain seconds are accepted as well as the written form, and spaces around them are ignored.
    NSDate* seconds = r->dateFromString(" 1772600767 ");
    ASSERT_NE(seconds, nullptr);
    EXPECT_DOUBLE_EQ(seconds->timeIntervalSince1970(), 1772600767.0);
    // Empty text means no date and is no error; only text that can't be read as a date marks the
    // resource.
    EXPECT_EQ(r->dateFromString(""), nullptr);
    EXPECT_FALSE(r->isMalformed());
    EXPECT_EQ(r->dateFromString("yesterday"), nullptr);
    EXPECT_TRUE(r->isMalformed());

    // Spaces and zeros in front are skipped, so "007" is decided by its 7, while "0" and "-0" have
    // nothing left to make them true.
    for (const char* yes : {"1", "true", "YES", "yes", "t", "007", " 1"}) EXPECT_TRUE(OFResource::boolFromString(yes)) << yes;
    for (const char* no : {"0", "false", "no", "", "nil", "-0"}) EXPECT_FALSE(OFResource::boolFromString(no)) << no;

    // A new object, because the one above is already marked malformed and would hide whether the
    // numbers below set the mark.
    OFResource* n = NSCreate<OFResource>();
    EXPECT_EQ(n->intFromString(" 42 "), 42);
    EXPECT_EQ(n->intFromString("-7"), -7);
    // A value too large is cut to the limit and is not an error here, whereas a page header
    // holding the same number makes the whole reply refused.
    EXPECT_EQ(n->intFromString("99999999999"), INT32_MAX);
    EXPECT_EQ(n->longLongFromString("99999999999"), 99999999999LL);
    EXPECT_DOUBLE_EQ(n->doubleFromString("-33.5"), -33.5);
    EXPECT_EQ(n->intFromString(""), 0);
    EXPECT_FALSE(n->isMalformed());
    // Digits followed by letters give 0, not 12, and set the mark. This is the same text that gets
    // a reply refused in the notification test.
    EXPECT_EQ(n->intFromString("12abc"), 0);
    EXPECT_TRUE(n->isMalformed());
}
