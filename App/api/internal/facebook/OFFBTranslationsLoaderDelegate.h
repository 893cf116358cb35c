#pragma once
// What the translations loader tells about a load; both optional.
class NSError;

class OFFBTranslationsLoaderDelegate {
public:
    virtual ~OFFBTranslationsLoaderDelegate() = default;
    virtual void translationsDidLoad() {}
    virtual void translationsDidFailWithError(NSError*) {}
};
