// Untrusted menu description files: read as the menu layers read them, every
// layer they describe built (background, buttons, labels, sprites), shown and
// touched; then the same through the data-driven scene.
#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "CCTextureCache.h"
#include "Foundation/NSArray.h"
#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSPathUtilities.h"
#include "FuzzBundle.h"
#include "FuzzGL.h"
#include "FuzzScratch.h"
#include "GameEngineImageButton.h"
#include "GameEngineMenuLayer.h"
#include "GameEngineScene.h"
#include "ImageFixtures.h"

namespace {
// A bundle with one picture and one font, made once.
std::string bundle() {
    static std::string dir = [] {
        const std::string templ = fuzzScratchDir("fuzzmenu");
        // Building layers reads the saved state: from a home of the fuzzer's own.
        NSSetHomeDirectory(templ + "/home");
        std::vector<uint8_t> rgba(8 * 8 * 4, 255);
        fixtures::writeFile(templ + "/red.png", fixtures::encodeRGBAPNG(8, 8, rgba));
        for (const char* name : {"menuFont.fnt", "menuFont.png"}) {
            std::error_code ec;
            std::filesystem::copy_file(std::string(BIRD_SOURCE_DIR) + "/resources/" + name, templ + "/" + name, ec);
        }
        return templ;
    }();
    return dir;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    NSAutoreleasePool pool;
    NSLogCapture quiet;
    fuzz_gl::ensureContext();
    fuzzBundleInput(bundle(), "fuzz.menudata", data, size);
    GameEngineMenuLayer::purgeMenudataCache();

    // Every layer name the file holds, and one it does not.
    std::vector<std::string> names = {"LrNone"};
    if (NSDictionary* root = GameEngineMenuLayer::menudataNamed("fuzz", "fuzz", "fuzz")) {
        auto* file = NSCast<NSDictionary>(root->objectForKey("children"));
        auto* scenes = file ? NSCast<NSArray>(file->objectForKey("children")) : nullptr;
        if (scenes)
            for (NSObject* s : *scenes)
                if (auto* scene = NSCast<NSDictionary>(s))
                    if (auto* layers = NSCast<NSArray>(scene->objectForKey("children")))
                        for (NSObject* l : *layers)
                            if (auto* layer = NSCast<NSDictionary>(l)) names.push_back(layer->stringForKey("Name"));
    }
    for (const std::string& name : names) {
        GameEngineMenuLayer* layer = GameEngineMenuLayer::layerFromFile("fuzz", name);
        if (!layer) std::abort();
        if (layer->nodes().size() != layer->nodeButtons().size() + layer->nodeLabels().size() +
                                         layer->nodeSprites().size())
            std::abort();
        layer->show();
        for (GameEngineImageButton* button : layer->nodeButtons()) {
            button->isPressed(button->position());
            button->isPressed(CGPointMake(button->position().x - button->contentSize().width / 3, button->position().y));
        }
        layer->hide();
    }
    GameEngineScene* scene = GameEngineScene::sceneFromFile("fuzz", names.size() > 1 ? names[1] : "ScNone");
    if (!scene) std::abort();
    GameEngineMenuLayer::purgeMenudataCache();
    CCTextureCache::purgeSharedTextureCache();
    return 0;
}
