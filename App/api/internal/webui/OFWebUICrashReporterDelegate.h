#pragma once
// Told once the crash report was offered (and sent or declined) and the
// web-UI cache was reset to its seed.
class OFWebUICrashReporterDelegate {
public:
    virtual ~OFWebUICrashReporterDelegate() = default;
    virtual void crashReporterFinished() = 0;
};
