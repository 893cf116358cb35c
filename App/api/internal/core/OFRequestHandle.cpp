/*
 * Lets a caller look at or cancel a request without owning it. Reads go through the registry,
 * whose lock guards the fields; cancel first takes the request out of the handle, then stops it in
 * the way its class needs.
 */
#include "OFRequestHandle.h"

#include "Foundation/Ref.h"
#include "OFHTTPRequest.h"
#include "OFOAuthAPIRequestLoader.h"
#include "OFProvider.h"
#include "OFRequestHandlesForModule.h"

NS_IMPLEMENT_CLASS(OFRequestHandle, NSObject)

OFRequestHandle* OFRequestHandle::requestHandle(NSObject* request) {
    return NSMakeAutoreleased<OFRequestHandle>([&](OFRequestHandle* h) { return h->initWithRequest(request); });
}

bool OFRequestHandle::initWithRequest(NSObject* request) {
    mRequest = request;
    mRequestKlass = request ? request->getClass() : nullptr;
    return true;
}

NSObject* OFRequestHandle::request() const { return OFRequestHandlesForModule::requestOf(this); }

NSClass* OFRequestHandle::requestKlass() const { return OFRequestHandlesForModule::requestKlassOf(this); }

void OFRequestHandle::cancel() {
    Ref<OFRequestHandle> keep(this);  // the registry may hold the last reference
    NSClass* klass = nullptr;
    Ref<NSObject> request = Ref<NSObject>::adopt(OFRequestHandlesForModule::takeRequest(this, &klass));
    // A second cancel, or one after the request has ended, finds both cleared and stops here.
    if (!request || !klass) return;
    if (klass->isSubclassOf(OFOAuthAPIRequestLoader::staticClass())) {
        auto* loader = static_cast<OFOAuthAPIRequestLoader*>(request.get());
        if (OFProvider* provider = OFProvider::sharedProvider())
            provider->cancelRequest(loader);
        else
            loader->cancel();
    } else if (klass->isSubclassOf(OFHTTPRequest::staticClass())) {
        auto* http = static_cast<OFHTTPRequest*>(request.get());
        // takeRequest has already cleared this handle; this call drops other handles registered
        // for the same request.
        OFRequestHandlesForModule::completeRequest(http);
        // The delegate goes before the cancel, so it hears nothing of it. The local reference
        // keeps the request alive throughout.
        http->setDelegate(nullptr);
        http->setUserInfo(nullptr);
        http->cancel();
    }
}
