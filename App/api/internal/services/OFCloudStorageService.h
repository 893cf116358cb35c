#pragma once
// The player's blobs stored on the server for the game. The start-up sets
// how blobs are compressed; the transfers come with the feature.
// A service singleton: initializeService at start-up, shutdownService at shutdown.
#include "OFService.h"

class OFCloudStorageService : public OFService {
    NS_CLASS(OFCloudStorageService, OFService)
    OF_SERVICE(OFCloudStorageService)

    void populateKnownResourceMap(OFResourceMap& map) override;

    static void disableCompression();
    static void enableVeboseCompression();
    static void useLegacyHeaderlessCompression();
    // The three switches; process-wide, off until set, kept across shutdowns.
    static bool isCompressionDisabled();
    static bool isVerboseCompression();
    static bool isLegacyHeaderlessCompression();
};
