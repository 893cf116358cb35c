/*
 * Packs texts and their descriptions into one JSON text and uploads it through a receiver object.
 * The result and error are read from the receiver straight after the request call, so that call
 * must not return before the answer is in.
 */
#include "OFFBNativeStringUploader.h"

#include "Foundation/NSDictionary.h"
#include "Foundation/NSException.h"
#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSString.h"
#include "OFFBUploadResultReceiver.h"
#include "OFJsonCoder.h"

NS_IMPLEMENT_CLASS(OFFBNativeStringUploader, NSObject)

std::string OFFBNativeStringUploader::nativeStringsText(NSDictionary* strings) {
    // Each entry goes through the JSON coder, so quotes, backslashes and
    // control characters in a text arrive as the text.
    std::string out = "[";
    bool first = true;
    // The dictionary must not be null; uploadStringSet raises before getting here. An empty one
    // gives "[]".
    for (auto [text, description] : *strings) {
        NSMutableDictionary* entry = NSMutableDictionary::dictionary();
        entry->setObject(NSString::stringWithString(text), "text");
        entry->setObject(NSString::stringWithString(description ? description->description() : ""), "description");
        if (!first) out += ", ";
        first = false;
        out += OFJsonCoder::encodeObject(entry);
    }
    return out + "]";
}

int OFFBNativeStringUploader::uploadStringSet(NSDictionary* strings, NSError** error) {
    if (!strings) NSException::raise("NilDictionaryException", "dictionary was nil.");
    auto* receiver = NSCreate<OFFBUploadResultReceiver>();
    receiver->requestWithParams(
        NSDictionary::dictionaryWithObject(NSString::stringWithString(nativeStringsText(strings)), "native_strings"));
    // Written on success as well, so the caller's earlier value does not survive.
    if (error) *error = receiver->uploadError();
    return receiver->uploadResult();
}
