// The translations loader and the native-string uploader against the
// loopback peer, with the bundle's locale map.
#include <gtest/gtest.h>

#include "FacebookTestSupport.h"
#include "Foundation/NSArray.h"
#include "Foundation/NSException.h"
#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSString.h"
#include "OFFBNativeStringUploader.h"
#include "OFFBTranslationsLoader.h"
#include "OFJsonCoder.h"

namespace {

// Checks fetching translations by locale and uploading native strings, both through a connected
// session that the fixture makes global, since neither class is handed one. The loader is a shared
// instance that refuses lookups until a load has finished and again after a failed load or a
// release, so the fixture empties it before each test. Loads answer later through a delegate while
// the main loop is spun; uploads return their result directly. The peer's canned replies decide
// what comes back, and its recorded calls show what was sent.
NSString* fbTranslationsStr(const std::string& s) { return NSString::stringWithString(s); }

// Returns the name of the NSException that f raises, or an empty string if it returns normally.
// Exceptions of other types pass through and fail the test.
std::string raisedName(const std::function<void()>& f) {
    try {
        f();
    } catch (const NSException& e) {
        return e.name();
    }
    return "";
}

// Records the outcome of each load in order. The tests keep one instance alive on the stack until
// the loop has delivered the events they wait for.
class Heard : public OFFBTranslationsLoaderDelegate {
public:
    void translationsDidLoad() override { events.push_back("loaded"); }
    void translationsDidFailWithError(NSError* e) override { events.push_back("failed " + std::to_string(e->code())); }
    std::vector<std::string> events;
};

// Holds one string with two translations, told apart by description, and one without any, so a
// single reply covers both a hit and the fallback to the native text.
const char* const kTranslations =
    "<intl_getTranslations_response list=\"true\"><locale_translations><strings list=\"true\">"
    "<string><native_string>Play</native_string><translations list=\"true\">"
    "<item><translation>Jouer</translation><description>button</description></item>"
    "<item><translation>Pièce</translation><description>theatre</description></item>"
    "</translations></string>"
    "<string><native_string>Untranslated</native_string></string>"
    "</strings></locale_translations></intl_getTranslations_response>";

class FacebookTranslations : public ::testing::Test {
protected:
    FacebookTranslations() {
        // The home is new for each test, so the locale map is read again before anything asks for
        // a locale.
        OFFBTranslationsLoader::reloadLocaleMap();
        session = OFFBSession::sessionForApplication("app-key", "app-secret", nullptr);
        OFFBSession::setSession(session.get());
        session->begin(5, "sess-key", "", nullptr);
        // Discards what an earlier test may have loaded into the shared instance. Otherwise the
        // check that lookups fail before the first load would depend on test order.
        loader()->releaseTranslations();
    }
    static OFFBTranslationsLoader* loader() { return OFFBTranslationsLoader::sharedInstance(); }

    // Declared before the session and so built first: the addresses point at the peer before the
    // constructor body creates a session.
    fbtest::Home home;
    Ref<OFFBSession> session;
};

TEST_F(FacebookTranslations, LocalesComeFromTheBundlesMap) {
    EXPECT_EQ(OFFBTranslationsLoader::getFbtLocaleFor("zh_Hans"), "zh_CN");
    EXPECT_TRUE(OFFBTranslationsLoader::supportsLocale("fr_FR"));
    for (std::string locale : {"", "xx_YY"}) {
        SCOPED_TRACE(locale);
        EXPECT_FALSE(OFFBTranslationsLoader::supportsLocale(locale));
        Heard heard;
        // An empty or unknown locale is refused by an exception before anything is sent, which the
        // call count of 0 confirms at the end.
        EXPECT_EQ(raisedName([&] { loader()->loadTranslationsForLocale(locale, &heard); }), "NoLocaleException");
    }
    EXPECT_EQ(home.peer.callCount(), 0);
}

TEST_F(FacebookTranslations, LoadedTranslationsAnswerLookupsUntilReleased) {
    Heard heard;
    EXPECT_EQ(raisedName([&] { loader()->getTranslationFor("Play", "button"); }), "TranslationsNotLoadedException");
    home.peer.reply("facebook.intl.getTranslations", kTranslations);
    loader()->loadTranslationsForLocale("fr_FR", &heard);
    // The load returns at once with the reply still to come. Until it arrives, lookups raise as if
    // nothing had been requested.
    EXPECT_EQ(loader()->state(), OFFBTranslationsLoader::Loading);
    EXPECT_EQ(raisedName([&] { loader()->getTranslationFor("Play", "button"); }), "TranslationsNotLoadedException");
    ASSERT_TRUE(fbtest::spinUntil([&] { return !heard.events.empty(); }));
    EXPECT_EQ(heard.events, std::vector<std::string>{"loaded"});
    EXPECT_EQ(home.peer.calls().back().param("locale"), "fr_FR");
    EXPECT_TRUE(home.peer.calls().back().signatureValid);
    // Text and description together select the translation: "Play" gives "Jouer" for "button" and
    // "Pièce" for "theatre". An unknown description, or a string without translations, gives back
    // the native text.
    EXPECT_EQ(loader()->getTranslationFor("Play", "button"), "Jouer");
    EXPECT_EQ(loader()->stringWithString("Play", "theatre"), "Pièce");
    EXPECT_EQ(loader()->getTranslationFor("Play", "menu"), "Play");
    EXPECT_EQ(loader()->getTranslationFor("Untranslated", ""), "Untranslated");
    EXPECT_EQ(loader()->translationCount(), 2u);

    // A failed reload leaves nothing to look up; so does a release.
    home.peer.reply("facebook.intl.getTranslations", "<r><broken></r>");
    // The reply's inner tag is never closed, so parsing fails. The translations of the earlier
    // successful load must not survive that.
    loader()->loadTranslationsForLocale("fr_FR", &heard);
    ASSERT_TRUE(fbtest::spinUntil([&] { return heard.events.size() == 2; }));
    EXPECT_EQ(heard.events[1].rfind("failed", 0), 0u);
    EXPECT_EQ(raisedName([&] { loader()->getTranslationFor("Play", "button"); }), "TranslationsNotLoadedException");
    // Loads successfully once more, so that the release below has translations to drop and the
    // exception after it can't be left over from the failure.
    home.peer.reply("facebook.intl.getTranslations", kTranslations);
    loader()->loadTranslationsForLocale("fr_FR", &heard);
    ASSERT_TRUE(fbtest::spinUntil([&] { return heard.events.size() == 3; }));
    loader()->releaseTranslations();
    EXPECT_EQ(raisedName([&] { loader()->getTranslationFor("Play", "button"); }), "TranslationsNotLoadedException");
}

TEST_F(FacebookTranslations, NativeStringsUploadAsOneJSONArray) {
    home.peer.reply("facebook.intl.uploadNativeStrings", "<intl_uploadNativeStrings_response>3</intl_uploadNativeStrings_response>");
    auto set = [](std::initializer_list<std::pair<std::string, std::string>> entries) {
        NSMutableDictionary* d = NSMutableDictionary::dictionary();
        // The native text is the key and the description the value, so an entry {"Play", "button"}
        // is stored under "Play".
        for (auto& [text, description] : entries) d->setObject(fbTranslationsStr(description), text);
        return d;
    };
    struct Case {
        const char* name;
        NSDictionary* strings;
        // Number of "}, {" sequences expected in the JSON, one fewer than the entries: three
        // strings give 2, while one string or none gives 0.
        int separators;
    };
    const Case cases[] = {
        {"empty", set({}), 0},
        {"one", set({{"Play", "button"}}), 0},
        {"three", set({{"Play", "button"}, {"Quit", "menu"}, {"Score", "label"}}), 2},
        {"quotes and backslashes", set({{"say \"hi\" \\o/", "a \"quoted\"\tword"}}), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts as a non-null marker that is never dereferenced here. The null check after the
        // call then proves that a successful upload resets the caller's error.
        NSError* error = reinterpret_cast<NSError*>(1);
        // The 3 comes from the peer's canned reply and not from the size of the set, so the same
        // answer is expected for the empty set too.
        EXPECT_EQ(OFFBNativeStringUploader::uploadStringSet(c.strings, &error), 3);
        EXPECT_EQ(error, nullptr);
        auto call = home.peer.calls().back();
        EXPECT_EQ(call.param("method"), "facebook.intl.uploadNativeStrings");
        EXPECT_TRUE(call.signatureValid);
        std::string text = call.param("native_strings");
        EXPECT_EQ(text.front(), '[');
        EXPECT_EQ(text.back(), ']');
        size_t separators = 0;
        for (size_t at = text.find("}, {"); at != std::string::npos; at = text.find("}, {", at + 1)) ++separators;
        EXPECT_EQ(separators, static_cast<size_t>(c.separators));
        if (!c.strings->count()) {
            EXPECT_EQ(text, "[]");
        }
        // Decodes the text again instead of comparing it literally, so that quotes, backslashes
        // and the tab are checked by surviving the round trip.
        auto* decoded = NSCast<NSArray>(OFJsonCoder::decodeJson(text));
        ASSERT_NE(decoded, nullptr) << text;
        ASSERT_EQ(decoded->count(), c.strings->count());
        unsigned i = 0;
        // Compares by position, which relies on the uploader writing its entries in the order in
        // which the dictionary enumerates them.
        for (auto [native, description] : *c.strings) {
            auto* entry = NSCast<NSDictionary>(decoded->objectAtIndex(i++));
            ASSERT_NE(entry, nullptr);
            EXPECT_EQ(entry->stringForKey("text"), native);
            EXPECT_EQ(entry->stringForKey("description"), description->description());
        }
    }
    EXPECT_EQ(raisedName([] { OFFBNativeStringUploader::uploadStringSet(nullptr, nullptr); }), "NilDictionaryException");
}

TEST_F(FacebookTranslations, AFailedUploadAnswersMinusOneWithTheError) {
    NSError* error = nullptr;
    // This test registers no reply for the method, so the peer answers with an error. The result
    // is -1 and the cause arrives through the error pointer.
    EXPECT_EQ(OFFBNativeStringUploader::uploadStringSet(NSDictionary::dictionaryWithObject(fbTranslationsStr("d"), "t"),
                                                        &error),
              -1);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->code(), 3);  // the peer does not know the method yet
}

}  // namespace
