// The OAuth reply reader on untrusted bodies: the parameters it finds, and
// the token bookkeeping a reply drives in a credential store.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSData.h"
#include "Foundation/NSString.h"
#include "OFOAuthAPIRequestLoader.h"
#include "OFOAuthCredentialConcreteStore.h"
#include "OFURLRequestParameter.h"

// Parses the same body once as a dictionary and once as a list of parameters and compares the two
// sizes. The bytes then go to a request loader whose credential store starts with nothing but a
// consumer key. That store lives across three readings of the reply, so tokens kept by one reading
// are there for the next. At the end it may hold a request token or an access token, not both.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    NSAutoreleasePool pool;
    std::string body(reinterpret_cast<const char*>(data), size);
    NSMutableDictionary* d = OFURLRequestParameter::parameterDictionaryFromString(body);
    NSMutableArray* a = OFURLRequestParameter::parametersFromString(body);
    // A repeated name is one key but two list entries: a=1&a=2 may give 1 against 2, not the
    // reverse.
    if (d->count() > a->count()) __builtin_trap();
    auto* store = NSMakeAutoreleased<OFOAuthCredentialConcreteStore>([](OFOAuthCredentialConcreteStore* s) {
        return s->initWithCredentials(NSDictionary::dictionaryWithObject(NSString::stringWithString("ck"),
                                                                         kOFOAuthCredentialConsumerKey));
    });
    auto* loader = NSMakeAutoreleased<OFOAuthAPIRequestLoader>([](OFOAuthAPIRequestLoader* l) { return l->initWithRequest(nullptr); });
    loader->setCredentials(store);
    for (int i = 0; i < 3; ++i) {
        loader->forceSetData(NSData::dataWithBytes(data, size));
        loader->interrogateResponseForOAuthData();
    }
    if (store->hasRequestToken() && store->hasAccessToken()) __builtin_trap();
    return 0;
}
