/*
 * Supplies the base of the field types: it can carry a selector but has no conversion, so applying
 * it raises.
 */
#include "OFJsonValueType.h"

NS_IMPLEMENT_CLASS(OFJsonValueType, NSObject)

OFJsonValueType* OFJsonValueType::valueWithSelector(SEL selector) { return make<OFJsonValueType>(selector); }

void OFJsonValueType::setValue(NSObject*, NSObject*) const {
    NSException::raise(NSGenericException, "Must override setValue:onObject: for derived OFJsonValueType objects");
}
