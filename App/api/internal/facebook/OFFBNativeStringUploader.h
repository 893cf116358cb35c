#pragma once
// Sends the application's native strings with their descriptions to the
// social network's translation service, waiting on the calling thread (which
// must not be the one whose run loop the request would need).
#include "Foundation/NSObject.h"

class NSDictionary;
class NSError;

class OFFBNativeStringUploader : public NSObject {
    NS_CLASS(OFFBNativeStringUploader, NSObject)

    // `strings`: native text -> description. Raises "NilDictionaryException"
    // for nullptr. The service's number, or -1 with `error` set on failure.
    static int uploadStringSet(NSDictionary* strings, NSError** error);
    // The "native_strings" text: a JSON array of {"text", "description"}
    // entries separated by ", ".
    static std::string nativeStringsText(NSDictionary* strings);
};
