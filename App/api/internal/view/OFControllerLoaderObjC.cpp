#include "OFControllerLoaderObjC.h"

namespace {
std::string g_suffix, g_prefix, g_overrideSuffix, g_overridePrefix;
}  // namespace

void OFControllerLoaderObjC::setAssetFileSuffix(const std::string& s) { g_suffix = s; }
void OFControllerLoaderObjC::setClassNamePrefix(const std::string& p) { g_prefix = p; }
void OFControllerLoaderObjC::setOverrideAssetFileSuffix(const std::string& s) { g_overrideSuffix = s; }
void OFControllerLoaderObjC::setOverrideClassNamePrefix(const std::string& p) { g_overridePrefix = p; }
std::string OFControllerLoaderObjC::assetFileSuffix() { return g_suffix; }
std::string OFControllerLoaderObjC::classNamePrefix() { return g_prefix; }
std::string OFControllerLoaderObjC::overrideAssetFileSuffix() { return g_overrideSuffix; }
std::string OFControllerLoaderObjC::overrideClassNamePrefix() { return g_overridePrefix; }
