#pragma once
// Flattened arguments as the values of a form request's body.
#include "OFXPArgBuilder.h"

class OFFormDataRequest;

class FormBuilder : public OFXPArgBuilder {
public:
    explicit FormBuilder(OFFormDataRequest* request) : request_(request) {}
    void addArgument(NSObject* value, const std::string& key) override;

private:
    OFFormDataRequest* request_;
};
