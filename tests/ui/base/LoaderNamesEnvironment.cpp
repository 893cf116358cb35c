// The dashboard's screens and cells are found under the names the client
// sets while it starts; these tests run without starting the client, so the
// program names them the same way once, before any test.
#include <gtest/gtest.h>

#include "OFControllerLoaderObjC.h"

namespace {

class LoaderNamesEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        OFControllerLoaderObjC::setAssetFileSuffix("Of");
        OFControllerLoaderObjC::setClassNamePrefix("OF");
    }
};

[[maybe_unused]] ::testing::Environment* const kLoaderNames =
    ::testing::AddGlobalTestEnvironment(new LoaderNamesEnvironment);

}  // namespace
