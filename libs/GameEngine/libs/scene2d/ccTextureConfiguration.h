#pragma once
// What textures need to know of the GL driver and the device, behind one
// function. Until the engine's configuration object exists the defaults come
// from the driver's extension string and the device profile; once it exists,
// its start-up installs a query that answers from it.
//   maxTextureSize    2048
//   supportsPVRTC     the driver names "GL_IMG_texture_compression_pvrtc"
//   supportsBGRA8888  it names "GL_IMG_texture_format_BGRA8888" or
//                     "GL_APPLE_texture_format_BGRA8888"
//   OSVersion         the system version packed as major << 24 | minor << 16 |
//                     patch << 8 | fourth component
struct CCTextureDeviceFacts {
    int maxTextureSize = 2048;
    bool supportsPVRTC = false;
    bool supportsBGRA8888 = false;
    unsigned OSVersion = 0;
};

CCTextureDeviceFacts ccTextureDeviceFacts();

// Installs another source of the facts; nullptr puts the default back.
using CCTextureDeviceFactsQuery = CCTextureDeviceFacts (*)();
void ccSetTextureDeviceFactsQuery(CCTextureDeviceFactsQuery query);

// "4.2.1" -> 0x04020100: each of the first four components (read as an
// integer, 0 when it is not a number) times 2^24, 2^16, 2^8 and 1.
unsigned ccPackSystemVersion(const char* version);
