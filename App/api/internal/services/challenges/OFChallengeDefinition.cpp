/*
 * Downloads challenge definitions, all or one by id, and their icons, and reports to one
 * process-wide delegate. The definition requests aim at a shared object, because no particular
 * definition exists yet when they start; the icon request aims at the definition whose icon it is.
 * An answer without a usable definition is turned into the matching failure callback. Clearing the
 * delegate cancels the requests registered under the class.
 */
#include "OFChallengeDefinition.h"

#include <atomic>

#include "Foundation/NSArray.h"
#include "Foundation/NSMutableDictionary.h"
#include "OFInvocation.h"
#include "OFPaginatedSeries.h"
#include "OFRequestHandlesForModule.h"
#include "UIKit/UIImage.h"
#include "VuzoVedev.h"
#include "OFChallengeDefinitionService.h"
#include "OFResourceField.h"

// The selector "setMultiAttempt:" leads to setMultiAttemptFromString, since the field map hands
// over text. The names on the left are the ones sel() looks up.
NS_IMPLEMENT_CLASS(OFChallengeDefinition, OFResource,
    cls.method("setTitle:", &OFChallengeDefinition::setTitle); cls.method("title", &OFChallengeDefinition::title);
    cls.method("setClientApplicationId:", &OFChallengeDefinition::setClientApplicationId);
    cls.method("clientApplicationId", &OFChallengeDefinition::clientApplicationId);
    cls.method("setIconUrl:", &OFChallengeDefinition::setIconUrl); cls.method("iconUrl", &OFChallengeDefinition::iconUrl);
    cls.method("setMultiAttempt:", &OFChallengeDefinition::setMultiAttemptFromString);
    cls.method("getMultiAttemptAsString", &OFChallengeDefinition::getMultiAttemptAsString);
    cls.method("_downloadAllSuccess:", &OFChallengeDefinition::_downloadAllSuccess);
    cls.method("_downloadAllFailure", &OFChallengeDefinition::_downloadAllFailure);
    cls.method("_downloadOneSuccess:", &OFChallengeDefinition::_downloadOneSuccess);
    cls.method("_downloadOneFailure", &OFChallengeDefinition::_downloadOneFailure);
    cls.method("_getIconSuccess:", &OFChallengeDefinition::_getIconSuccess);
    cls.method("_getIconFailure", &OFChallengeDefinition::_getIconFailure);)

OFService* OFChallengeDefinition::service() const { return OFChallengeDefinitionService::sharedInstance(); }

NSDictionary* OFChallengeDefinition::dataDictionary() const {
    // Filled once, on the first call, and retained so that it outlives the call that made it.
    static NSMutableDictionary* map = [] {
        auto* m = static_cast<NSMutableDictionary*>(NSMutableDictionary::dictionary()->retain());
        auto add = [&](const char* key, const char* setter, const char* getter) {
            m->setObject(OFResourceField::fieldSetter(sel(setter), sel(getter)), key);
        };
        add("name", "setTitle:", "title");
        add("client_application_id", "setClientApplicationId:", "clientApplicationId");
        add("image_url", "setIconUrl:", "iconUrl");
        add("multi_attempt", "setMultiAttempt:", "getMultiAttemptAsString");
        return m;
    }();
    return map;
}

namespace {
std::atomic<OFChallengeDefinitionDelegate*> g_challengeDefinitionDelegate{nullptr};

// The class's invocations aim at one object that lives for the process.
OFChallengeDefinition* challengeDefinitionClassTarget() {
    // An invocation needs an instance to call. This one only receives answers and is never itself
    // the definition handed to the delegate.
    static OFChallengeDefinition* one =
        NSMake<OFChallengeDefinition>([](OFChallengeDefinition* d) { return d->init(); });
    return one;
}

// Files the handle under the class, which is where setDelegate looks when it cancels, and returns
// it so that the callers can pass it straight on.
OFRequestHandle* registeredForChallengeDefinition(OFRequestHandle* handle) {
    OFRequestHandlesForModule::addHandle(handle, OFChallengeDefinition::staticClass());
    return handle;
}
}  // namespace

void OFChallengeDefinition::setDelegate(OFChallengeDefinitionDelegate* delegate) {
    // The order matters: with the pointer replaced first, a callback set off by the cancelling
    // reaches no delegate. The delegate is not owned and has to be cleared before it is destroyed.
    g_challengeDefinitionDelegate = delegate;
    if (!delegate) OFRequestHandlesForModule::cancelAllRequestsForModule(staticClass());
}

OFChallengeDefinitionDelegate* OFChallengeDefinition::delegate() { return g_challengeDefinitionDelegate; }

OFRequestHandle* OFChallengeDefinition::downloadAllChallengeDefinitions() {
    OFChallengeDefinition* target = challengeDefinitionClassTarget();
    return registeredForChallengeDefinition(OFChallengeDefinitionService::getIndex(
        OFInvocation::invocationForTarget(target, sel("_downloadAllSuccess:")),
        OFInvocation::invocationForTarget(target, sel("_downloadAllFailure"))));
}

OFRequestHandle* OFChallengeDefinition::downloadChallengeDefinitionWithId(const std::string& id) {
    OFChallengeDefinition* target = challengeDefinitionClassTarget();
    return registeredForChallengeDefinition(OFChallengeDefinitionService::getChallengeDefinitionWithId(
        id, OFInvocation::invocationForTarget(target, sel("_downloadOneSuccess:")),
        OFInvocation::invocationForTarget(target, sel("_downloadOneFailure"))));
}

// An empty list counts as a failure, so the delegate's success callback always gets at least one
// object.
void OFChallengeDefinition::_downloadAllSuccess(OFPaginatedSeries* series) {
    if (!series || series->count() == 0) {
        _downloadAllFailure();
        return;
    }
    // A new array, so the list the delegate receives is separate from the series' own.
    NSArray* definitions = NSArray::arrayWithArray(series->objects());
    if (auto* d = delegate()) d->didDownloadAllChallengeDefinitions(definitions);
}

// This callback and the one for a single definition differ by one letter: the plural name belongs
// to the full list.
void OFChallengeDefinition::_downloadAllFailure() {
    if (auto* d = delegate()) d->didFailDownloadChallengeDefinitions();
}

void OFChallengeDefinition::_downloadOneSuccess(OFPaginatedSeries* series) {
    // The cast gives null when the first element is of another class, so such a reply fails just
    // as an empty one does. Further elements are ignored.
    auto* definition =
        series && series->count() > 0 ? dynamic_cast<OFChallengeDefinition*>(series->objectAtIndex(0)) : nullptr;
    if (!definition) {
        _downloadOneFailure();
        return;
    }
    if (auto* d = delegate()) d->didDownloadChallengeDefinition(definition);
}

void OFChallengeDefinition::_downloadOneFailure() {
    if (auto* d = delegate()) d->didFailDownloadChallengeDefinition();
}

// The handle is not registered here; the class is passed to getImageFromUrl instead. Aiming at
// this definition lets the delegate tell apart several icons loading at once.
OFRequestHandle* OFChallengeDefinition::getIcon() {
    return VuzoVedev::getImageFromUrl(mIconUrl, staticClass(), OFInvocation::invocationForTarget(this, sel("_getIconSuccess:")),
                                      OFInvocation::invocationForTarget(this, sel("_getIconFailure")));
}

void OFChallengeDefinition::_getIconSuccess(UIImage* image) {
    if (auto* d = delegate()) d->didGetIcon(image, this);
}

void OFChallengeDefinition::_getIconFailure() {
    if (auto* d = delegate()) d->didFailGetIcon(this);
}
