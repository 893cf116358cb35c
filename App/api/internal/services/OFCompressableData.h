#pragma once
// Stored blobs in the client's serialized form. Compression is off for this
// client, so the serialized bytes are the data itself.
class NSData;

class OFCompressableData {
public:
    static NSData* uncompressedDataFromSerializedData(NSData* data) { return data; }
};
