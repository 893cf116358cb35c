#pragma once
// Downloads the social network's translations of the application's native
// strings for one locale ("facebook.intl.getTranslations" on the global
// session) and answers lookups by native text and description. The map from
// the platform's locale identifiers to the service's locale names is the
// bundle's "translations/AppleToFbLocales.plist", read on first use.
// One shared loader, used on the main thread.
#include <mutex>
#include <string>

#include "Foundation/NSDictionary.h"
#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"
#include "OFFBRequestDelegate.h"
#include "OFFBTranslationsLoaderDelegate.h"

class OFFBTranslationsLoader : public NSObject, public OFFBRequestDelegate {
    NS_CLASS(OFFBTranslationsLoader, NSObject)

    enum State { NotLoaded = 0, Loading = 1, Loaded = 2 };

    static OFFBTranslationsLoader* sharedInstance();
    static bool supportsLocale(const std::string& locale);
    // The service's locale name, "" when the map has none.
    static std::string getFbtLocaleFor(const std::string& locale);
    // Reads the locale map again (after the bundle changed).
    static void reloadLocaleMap();

    // For the current locale; raises "NoLocaleException" when it is not in the map.
    void loadTranslations(OFFBTranslationsLoaderDelegate* delegate);
    // Raises "NoLocaleException" for an empty or unknown locale.
    void loadTranslationsForLocale(const std::string& locale, OFFBTranslationsLoaderDelegate* delegate);
    std::string detectLocale() const;
    // The translation, or the native text when there is none. Raises
    // "TranslationsNotLoadedException" unless a load has finished (and the
    // translations were not released since).
    std::string getTranslationFor(const std::string& nativeText, const std::string& description) const;
    std::string stringWithString(const std::string& key, const std::string& comment) const {
        return getTranslationFor(key, comment);
    }
    static std::string getKeyForNativeString(const std::string& nativeText, const std::string& description);
    // Frees the translations; lookups then raise until the next load.
    void releaseTranslations();

    State state() const { return state_; }
    unsigned translationCount() const { return translations_ ? translations_->count() : 0; }

    void requestDidLoad(OFFBRequest*, NSObject* result) override;
    void requestDidFailWithError(OFFBRequest*, NSError* error) override;

private:
    void executeRequest(const std::string& fbLocale);
    static NSDictionary* localeMap();

    Ref<NSMutableDictionary> translations_;
    State state_ = NotLoaded;
    OFFBTranslationsLoaderDelegate* delegate_ = nullptr;
};
