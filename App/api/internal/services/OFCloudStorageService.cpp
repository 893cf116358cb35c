/*
 * Keeps three compression switches for cloud blobs in process-wide flags, apart from the service
 * instance, so they can be set before the service exists. Each setter only turns its switch on;
 * nothing here turns one off again.
 */
#include "OFCloudStorageService.h"

#include <atomic>

NS_IMPLEMENT_CLASS(OFCloudStorageService, OFService)
OF_IMPLEMENT_SERVICE(OFCloudStorageService)

namespace {
// Atomic, so one thread may set a switch while another reads it without a data race.
std::atomic<bool> g_compressionDisabled{false};
std::atomic<bool> g_verbose{false};
std::atomic<bool> g_headerless{false};
}  // namespace

void OFCloudStorageService::populateKnownResourceMap(OFResourceMap&) {
    // Its resources come with the feature; until then a reply holds none the service knows.
}

void OFCloudStorageService::disableCompression() { g_compressionDisabled = true; }
void OFCloudStorageService::enableVeboseCompression() { g_verbose = true; }
void OFCloudStorageService::useLegacyHeaderlessCompression() { g_headerless = true; }
bool OFCloudStorageService::isCompressionDisabled() { return g_compressionDisabled; }
bool OFCloudStorageService::isVerboseCompression() { return g_verbose; }
bool OFCloudStorageService::isLegacyHeaderlessCompression() { return g_headerless; }
