/*
 * Rebuilds URLs with extra query parameters and tests whether a host belongs to a domain. Both
 * adding functions cut the absolute string at the first "?", parse the old query, combine it with
 * the new parameters and write the whole query out again through OFURLRequestParameter. The array
 * form keeps entries with equal names side by side, while the dictionary form merges them.
 */
#include "NSURL+OFURLParameterAdditions.h"

#include <strings.h>

#include "Foundation/NSMutableArray.h"
#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSURL.h"
#include "NSString+OFURLEscapingAdditions.h"
#include "OFURLRequestParameter.h"

std::string OFAbsoluteNormalizedString(const NSURL* url) {
    if (!url) return "";
    std::string s = url->absoluteString();
    if (url->path().empty() && url->query().empty()) s += "/";
    return s;
}

NSURL* OFURLByAddingParameters(NSURL* url, const NSArray* parameters) {
    if (!url) return nullptr;
    std::string s = url->absoluteString();
    auto* all = NSMutableArray::array();
    std::string base = s;
    if (auto q = s.find('?'); q != std::string::npos) {
        base = s.substr(0, q);
        all->addObjectsFromArray(OFURLRequestParameter::parametersFromString(s.substr(q + 1)));
    }
    if (parameters) all->addObjectsFromArray(parameters);
    return NSURL::URLWithString(base + "?" + OFURLRequestParameter::parameterStringForParameters(all));
}

NSURL* OFURLByAddingParameterDictionary(NSURL* url, const NSDictionary* parameters) {
    if (!url) return nullptr;
    std::string s = url->absoluteString();
    auto q = s.find('?');
    if (q == std::string::npos) {
        if (!parameters || parameters->count() == 0) return url;
        return NSURL::URLWithString(s + "?" + OFURLRequestParameter::parameterStringForDictionary(parameters));
    }
    auto* merged = NSMutableDictionary::dictionary();
    if (parameters) merged->addEntriesFromDictionary(parameters);
    // The old query is merged last so that its entries overwrite new ones of the same name: "a=1"
    // in the URL beats a=2 in the dictionary.
    merged->addEntriesFromDictionary(OFURLRequestParameter::parameterDictionaryFromString(s.substr(q + 1)));
    return NSURL::URLWithString(s.substr(0, q) + "?" + OFURLRequestParameter::parameterStringForDictionary(merged));
}

bool OFURLDomainMatches(const NSURL* url, const std::string& domain) {
    if (!url) return false;
    std::string host = url->host();
    if (OFIsIPAddress(host) && host == domain) return true;
    // A longer host must end with the domain: "api.site" (8) contains ".site" (5) at 3, which is 8
    // - 5.
    if (host.size() > domain.size()) {
        size_t at = host.find(domain);
        return !domain.empty() && at != std::string::npos && at == host.size() - domain.size();
    }
    // A host one character shorter is compared, ignoring case, with the domain minus its first
    // character, so "site" matches ".site".
    if (host.size() + 1 == domain.size()) return strcasecmp(domain.c_str() + 1, host.c_str()) == 0;
    return false;
}
