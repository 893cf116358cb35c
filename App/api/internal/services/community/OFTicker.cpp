/*
 * Binds the ticker resource to its service and maps its two XML fields to accessors, which are
 * registered by selector name so that the field table can refer to them.
 */
#include "OFTicker.h"

#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSStringFormat.h"
#include "OFResourceField.h"
#include "OFTickerService.h"

NS_IMPLEMENT_CLASS(OFTicker, OFResource,
    cls.method("setMessage:", &OFTicker::setMessage);
    cls.method("message", &OFTicker::message);
    cls.method("setDate:", &OFTicker::setDate);
    cls.method("date", &OFTicker::date);)

OFService* OFTicker::service() const { return OFTickerService::sharedInstance(); }

NSDictionary* OFTicker::dataDictionary() const {
    static NSMutableDictionary* map = [] {
        // Built once, on the first call; the retain is never balanced here, so the static pointer
        // stays valid for the life of the process.
        auto* m = static_cast<NSMutableDictionary*>(NSMutableDictionary::dictionary()->retain());
        m->setObject(OFResourceField::fieldSetter(sel("setMessage:"), sel("message")), "message");
        m->setObject(OFResourceField::fieldSetter(sel("setDate:"), sel("date")), "date");
        return m;
    }();
    return map;
}
