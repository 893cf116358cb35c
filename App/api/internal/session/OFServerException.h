#pragma once
// The error object of the signed "xp/" path: a class name and a message, as
// the server sends them in its JSON ({"exception": {"class", "message"}}) and
// as the client makes them for connection and session failures.
#include <string>

#include "Foundation/NSObject.h"
#include "OFJsonCoding.h"

class NSMutableDictionary;
class NSString;

class OFServerException : public NSObject, public OFJsonCoding {
    NS_CLASS(OFServerException, NSObject)

    // Autoreleased; "ServerException" when the class is empty.
    static OFServerException* serverExceptionWithClass(const std::string& className, const std::string& message);
    // "SSLFailure" with the text the player is shown about the clock.
    static OFServerException* sslFailureException();

    const std::string& className() const { return className_; }
    // Anything but a non-empty string (a hostile reply) gives "ServerException".
    void setClassName(NSObject* name);
    const std::string& message() const { return message_; }
    void setMessage(NSObject* message);

    bool isStaleObjectException() const { return className_ == "StaleObjectError"; }
    bool isSslFailureException() const { return className_ == "SSLFailure"; }

    std::string description() const override;

    // JSON coding; registered with the coder before the first reply is read.
    static std::string classNameForJsonCoding() { return "exception"; }
    static void registerJsonValueTypesForDecoding(NSMutableDictionary* map);
    static void registerForJsonCoding();
    std::string jsonClassName() const override { return classNameForJsonCoding(); }
    void encodeWithJsonCoder(OFJsonCoder* coder) const override;

private:
    std::string className_ = "ServerException";  // also when a reply names none
    std::string message_;
};
