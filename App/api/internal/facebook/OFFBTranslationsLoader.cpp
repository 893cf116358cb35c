/*
 * Fetches the translations for one locale and serves lookups from them. A load maps the platform's
 * locale to the service's name and sends a request with the loader as its delegate; the reply or
 * failure then updates state_ before the caller's delegate is told. Lookups answer only in the
 * Loaded state. The mutex covers the shared instance and the locale map, not state_, translations_
 * or delegate_.
 */
#include "OFFBTranslationsLoader.h"

#include "Foundation/NSArray.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSException.h"
#include "Foundation/NSLocale.h"
#include "Foundation/NSString.h"
#include "OFFBRequest.h"

NS_IMPLEMENT_CLASS(OFFBTranslationsLoader, NSObject)

namespace {
std::mutex gTranslationsLoaderLock;
OFFBTranslationsLoader* gTranslationsLoader = nullptr;
Ref<NSDictionary> gLocaleMap;
bool gLocaleMapRead = false;

const char* const kNoLocale = "Locale was empty string, nil, not recognized, or could not be detected.";
const char* const kNotLoaded =
    "Translations have not been loaded yet. See      loadTranslations:, loadTranslationsForLocale:, and your      "
    "FBTranslationsLoaderDelegate implementation.";
}  // namespace

OFFBTranslationsLoader* OFFBTranslationsLoader::sharedInstance() {
    std::lock_guard<std::mutex> hold(gTranslationsLoaderLock);
    if (!gTranslationsLoader)
        gTranslationsLoader = NSMake<OFFBTranslationsLoader>([](OFFBTranslationsLoader* l) { return l->init(); });
    return gTranslationsLoader;
}

NSDictionary* OFFBTranslationsLoader::localeMap() {
    std::lock_guard<std::mutex> hold(gTranslationsLoaderLock);
    if (!gLocaleMapRead) {
        // Set even when the plist is missing, so that a failed read is not repeated on every
        // lookup until reloadLocaleMap clears the flag.
        gLocaleMapRead = true;
        std::string path = NSBundle::mainBundle()->pathForResource("AppleToFbLocales", "plist", "translations");
        gLocaleMap = path.empty() ? nullptr : NSDictionary::dictionaryWithContentsOfFile(path);
    }
    return gLocaleMap;
}

void OFFBTranslationsLoader::reloadLocaleMap() {
    std::lock_guard<std::mutex> hold(gTranslationsLoaderLock);
    gLocaleMapRead = false;
    gLocaleMap = nullptr;
}

std::string OFFBTranslationsLoader::getFbtLocaleFor(const std::string& locale) {
    NSDictionary* map = localeMap();
    NSDictionary* entry = map ? map->dictionaryForKey(locale) : nullptr;
    return entry ? entry->stringForKey("fbtLocale") : std::string();
}

bool OFFBTranslationsLoader::supportsLocale(const std::string& locale) {
    return !locale.empty() && !getFbtLocaleFor(locale).empty();
}

std::string OFFBTranslationsLoader::detectLocale() const { return NSLocale::currentLocale()->localeIdentifier(); }

void OFFBTranslationsLoader::loadTranslations(OFFBTranslationsLoaderDelegate* delegate) {
    loadTranslationsForLocale(detectLocale(), delegate);
}

void OFFBTranslationsLoader::loadTranslationsForLocale(const std::string& locale,
                                                       OFFBTranslationsLoaderDelegate* delegate) {
    std::string fbLocale = locale.empty() ? std::string() : getFbtLocaleFor(locale);
    // Raised before delegate_ and state_ change, so a refused locale leaves an earlier load as it
    // was.
    if (fbLocale.empty()) NSException::raise("NoLocaleException", kNoLocale);
    delegate_ = delegate;
    executeRequest(fbLocale);
}

void OFFBTranslationsLoader::executeRequest(const std::string& fbLocale) {
    // Set before the call, so that an answer arriving during it is not overwritten. From here
    // lookups raise, even if translations from an earlier load are still held.
    state_ = Loading;
    OFFBRequest::requestWithDelegate(this)->call(
        "facebook.intl.getTranslations",
        NSDictionary::dictionaryWithObject(NSString::stringWithString(fbLocale), "locale"));
}

// Storing and looking up both build their key here and must agree: "Play" with "button" gives
// "Play button".
std::string OFFBTranslationsLoader::getKeyForNativeString(const std::string& nativeText,
                                                          const std::string& description) {
    return nativeText + " " + description;
}

std::string OFFBTranslationsLoader::getTranslationFor(const std::string& nativeText,
                                                      const std::string& description) const {
    if (state_ != Loaded || !translations_) NSException::raise("TranslationsNotLoadedException", kNotLoaded);
    auto* found = NSCast<NSString>(translations_->objectForKey(getKeyForNativeString(nativeText, description)));
    return found ? found->string() : nativeText;
}

// A load under way stays Loading, and its reply still fills the translations.
void OFFBTranslationsLoader::releaseTranslations() {
    translations_ = nullptr;
    // Lookups raise instead of reading what is gone.
    if (state_ == Loaded) state_ = NotLoaded;
}

// The reply is an array whose first element holds "strings", a list of entries with a
// "native_string" and their "translations". For the native string "Play", an item with description
// "button" and translation "Jouer" stores "Jouer" under "Play button". Parts of another shape are
// passed over, so a reply without usable entries still ends as Loaded with an empty map, and
// lookups return the native text.
void OFFBTranslationsLoader::requestDidLoad(OFFBRequest*, NSObject* result) {
    Ref<NSMutableDictionary> translations = NSMutableDictionary::dictionary();
    auto* reply = NSCast<NSArray>(result);
    auto* first = reply && reply->count() ? NSCast<NSDictionary>(reply->objectAtIndex(0)) : nullptr;
    if (NSArray* strings = first ? first->arrayForKey("strings") : nullptr)
        for (NSObject* e : *strings) {
            auto* entry = NSCast<NSDictionary>(e);
            NSArray* items = entry ? entry->arrayForKey("translations") : nullptr;
            if (!items) continue;
            std::string native = entry->stringForKey("native_string");
            for (NSObject* i : *items) {
                auto* item = NSCast<NSDictionary>(i);
                if (!item) continue;
                translations->setObject(NSString::stringWithString(item->stringForKey("translation")),
                                        getKeyForNativeString(native, item->stringForKey("description")));
            }
        }
    translations_ = translations;
    state_ = Loaded;
    // The new map and state are in place first, so the delegate can look up texts from inside this
    // call.
    if (delegate_) delegate_->translationsDidLoad();
}

void OFFBTranslationsLoader::requestDidFailWithError(OFFBRequest*, NSError* error) {
    // Translations of an earlier load may still be held, but lookups raise until a load succeeds.
    state_ = NotLoaded;
    if (delegate_) delegate_->translationsDidFailWithError(error);
}
