// Server replies read into resources through a service map of every resource
// class: whatever the bytes, the reader answers a series or refuses, and the
// resources it builds write out as well-formed XML again.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSMutableArray.h"
#include "OFGameProfilePageInfo.h"
#include "OFPaginatedSeries.h"
#include "OFResource.h"
#include "OFServerNotification.h"
#include "OFTableSectionDescription.h"
#include "OFUser.h"
#include "OFXmlElement.h"
#include "OFXmlResourceWriter.h"

namespace {
void writeBack(OFPaginatedSeries* series, int depth) {
    if (!series || depth > 2) return;
    NSMutableArray* resources = NSMutableArray::array();
    for (NSObject* o : *series->objects()) {
        if (auto* section = dynamic_cast<OFTableSectionDescription*>(o)) writeBack(section->page(), depth + 1);
        else if (dynamic_cast<OFResource*>(o)) resources->addObject(o);
    }
    std::string xml = OFXmlResourceWriter::xmlStringFromResources(resources);
    if (!OFXmlElement::wellFormedElementFromData(xml.data(), xml.size())) __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    NSAutoreleasePool pool;
    static const OFResourceMap map{
        {OFUser::getResourceName(), OFUser::staticClass()},
        {OFGameProfilePageInfo::getResourceName(), OFGameProfilePageInfo::staticClass()},
        {OFServerNotification::getResourceName(), OFServerNotification::staticClass()},
    };
    // As the services read replies (whole documents only), and leniently.
    OFXmlElement* strict = OFXmlElement::wellFormedElementFromData(data, size);
    writeBack(OFResource::resourcesFromXml(strict, map), 0);
    OFXmlElement* lenient = OFXmlElement::parseElementsFromData(data, size);
    writeBack(OFResource::resourcesFromXml(lenient, map), 0);
    return 0;
}
