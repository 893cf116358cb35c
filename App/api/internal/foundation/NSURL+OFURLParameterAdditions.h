#pragma once
// URL helpers of signed requests.
#include <string>

class NSArray;
class NSDictionary;
class NSURL;

// The absolute string, with "/" appended when the URL has neither path nor query.
std::string OFAbsoluteNormalizedString(const NSURL* url);
// The URL with the parameters appended to its query (existing ones first). Autoreleased.
NSURL* OFURLByAddingParameters(NSURL* url, const NSArray* parameters);
// The same for a dictionary; existing query entries win on equal names. An
// empty dictionary on a URL without a query answers the URL itself.
NSURL* OFURLByAddingParameterDictionary(NSURL* url, const NSDictionary* parameters);
// The URL's host lies in the cookie-style domain.
bool OFURLDomainMatches(const NSURL* url, const std::string& domain);
