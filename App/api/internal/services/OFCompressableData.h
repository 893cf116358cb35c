#pragma once
// Stored blobs in the client's serialized form. Compression is not built
// yet, so the serialized bytes are the data itself; the start-up's switches
// are kept for when it is.
class NSData;

class OFCompressableData {
public:
    static NSData* uncompressedDataFromSerializedData(NSData* data) { return data; }
    static void setDisableCompression(bool disable);
    static void setVerbose(bool verbose);
    static bool disableCompression();
    static bool verbose();
};
