#pragma once
// What textures need to know of the GL driver and the device, behind one
// function: by default the shared CCConfiguration's answers; tests install
// other facts to reach the paths this machine's driver cannot (PVRTC, small
// maximum sizes).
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

