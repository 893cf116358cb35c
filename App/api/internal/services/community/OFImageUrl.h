/*
 * A resource with a single text value, filled from a reply through setUrl; the address is stored
 * as received, and stays empty until one is set.
 */
#pragma once
// Where one of the game's notification images lives ("image_url").
#include <string>

#include "OFResource.h"

class OFImageUrl : public OFResource {
    NS_CLASS(OFImageUrl, OFResource)

    static std::string getResourceName() { return "image_url"; }
    std::string resourceName() const override { return getResourceName(); }
    OFService* service() const override;
    NSDictionary* dataDictionary() const override;

    const std::string& url() const { return mUrl; }
    void setUrl(const std::string& v) { mUrl = v; }

private:
    std::string mUrl;
};
