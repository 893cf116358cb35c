#pragma once
// Connects the 2D engine's content-scale rule to the platform's device: the
// rule then asks UIDevice whether the device is an iPad, now and whenever the
// device profile changes. Creating a GL view does it; a program may call it
// earlier (it is idempotent).
void ccInstallPlatformDevice();
