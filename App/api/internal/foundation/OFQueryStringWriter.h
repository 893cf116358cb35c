#pragma once
// Builds request parameters with bracketed keys: scope user and key name give
// user[name]; each element of a list scope gives ids[].
#include <string>
#include <vector>

#include "Foundation/NSMutableArray.h"
#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"
#include "OFISerializer.h"
#include "OFQueryStringWriterScope.h"

class OFQueryStringWriter : public NSObject, public OFISerializer {
    NS_CLASS(OFQueryStringWriter, NSObject)

    static OFQueryStringWriter* writer();
    bool init() override;

    void pushScope(const std::string& name, bool isArray) override;
    // Asserts "Stack must not be empty when popping!".
    void popScope() override;
    std::string getCurrentScope() const;
    std::string formatScoped(const std::string& key) const;

    void ioNSStringToKey(const std::string& key, const std::string& value) override;
    void ioNSDataToKey(const std::string& key, NSData* value) override;
    void ioDoubleToKey(const std::string& key, double value) override;
    void ioFloatToKey(const std::string& key, float value) override;
    void ioInt64ToKey(const std::string& key, int64_t value) override;
    void ioBoolToKey(const std::string& key, bool value) override;
    void ioUIntToKey(const std::string& key, unsigned value) override;
    void ioIntToKey(const std::string& key, int value) override;
    void serializeToKey(const std::string& key, OFISerialized* object) override;
    // Strings and OFISerialized objects; any other element asserts.
    void serializeArrayToKey(const std::string& key, const std::string& elementName, NSArray* container) override;

    // The parameters in the order written (OFURLRequestParameter).
    NSMutableArray* getQueryParametersAsOFURLRequestParameters() const { return parameterArray_; }
    void addStringParameter(const std::string& key, const std::string& value);
    void addDataParameter(const std::string& key, NSData* value);

    bool escapeStrings() const { return escapeStrings_; }
    void setEscapeStrings(bool escape) { escapeStrings_ = escape; }

private:
    bool escapeStrings_ = false;
    Ref<NSMutableArray> parameterArray_;
    std::vector<Ref<OFQueryStringWriterScope>> scopeStack_;
};
