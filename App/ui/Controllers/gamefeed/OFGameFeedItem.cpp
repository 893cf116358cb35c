/*
 * Builds feed cells from server dictionaries and runs their life on the strip.
 * gameFeedItemWithCustom picks a variant, loads its nib, fills the tagged subviews and keeps the
 * view descriptions for later; wasPartlyShown then builds those once. Nearly every value passes
 * through small template helpers that return an empty string or a given default when a key is
 * absent, and callers take that as "not set". Fading runs from timer to animation to doneFadingIn,
 * which notifies and removes the replaced item. Touches drive the hit state and, through a time
 * guard, onClicked, which logs and dispatches.
 */
#include "OFGameFeedItem.h"

#include <cstdlib>
#include <random>
#include <vector>

#include "CoreGraphics/CGImage.h"
#include "Foundation/NSArray.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSClock.h"
#include "Foundation/NSDate.h"
#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSNumber.h"
#include "Foundation/NSString.h"
#include "Foundation/NSTimer.h"
#include "Foundation/NSURL.h"
#include "OFGameFeedConfiguration.h"
#include "OFGameFeedContent.h"
#include "OFResourceRequest.h"
#include "OFGameFeedDashboardAnalyticsListener.h"
#include "OFHTTPRequest.h"
#include "OFInvocation.h"
#include "OFLogging.h"
#include "OFReachability.h"
#include "OFSettings.h"
#include "OFURLDispatcher.h"
#include "OFABTesting.h"
#include "OFColoredTextLabel.h"
#include "OFControllerLoaderObjC.h"
#include "OFGameFeedTemplate.h"
#include "OFImageLoader.h"
#include "OFImageView.h"
#include "OFLinkLabel.h"
#include "OFMarkupLanguage.h"
#include "OFWebViewManifestService.h"
#include "UIKit/NSBundle+UINibLoading.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "VuzoVedev.h"
#include "ZMutableAttributedString.h"

// Timers, animations, delayed calls and image invocations reach these methods by name, so each
// string must stay equal to the one passed to sel() elsewhere in this file.
NS_IMPLEMENT_CLASS(OFGameFeedItem, UIView,
    cls.method("loadedImage:forView:", &OFGameFeedItem::loadedImage);
    cls.method("failedToLoadImageForView:view:", &OFGameFeedItem::failedToLoadImageForView);
    cls.method("fadeIn", &OFGameFeedItem::fadeIn);
    cls.method("doneFadingIn", &OFGameFeedItem::doneFadingIn);
    cls.method("showHitStateDelay", &OFGameFeedItem::showHitStateDelay);
)

namespace {

// How deep layouts are being built now (one thread: the main one).
int g_layoutDepth = 0;

// Accepts a number written as text as well: "12" gives 12. Text that does not start with a number
// gives 0, not the default, which is used only when the value is neither a string nor a number.
float numberFrom(NSObject* value, float otherwise) {
    if (auto* s = dynamic_cast<NSString*>(value)) return std::strtof(s->string().c_str(), nullptr);
    if (auto* n = dynamic_cast<NSNumber*>(value)) return n->floatValue();
    return otherwise;
}

// Only a number object counts; a string such as "true" leaves the default in force.
bool flag(NSDictionary* d, std::string_view key, bool otherwise) {
    auto* n = dynamic_cast<NSNumber*>(d->objectForKey(key));
    return n ? n->boolValue() : otherwise;
}

// A missing dictionary, a missing key or a value that is not a string all give an empty string, so
// callers need only test for empty.
std::string templateAt(NSDictionary* d, std::string_view key, NSDictionary* data) {
    auto* t = dynamic_cast<NSString*>(d ? d->objectForKey(key) : nullptr);
    return t ? OFGameFeedTemplate::interpolate(t->string(), data) : std::string();
}

// Returns the text as written, without filling it from the data; for callers that hand the path
// itself to a colour or image lookup.
std::string keyPathAt(NSDictionary* d, std::string_view key) {
    auto* t = dynamic_cast<NSString*>(d ? d->objectForKey(key) : nullptr);
    return t ? t->string() : std::string();
}

// The default covers both a missing key and, being passed on, the lookup itself. Callers pass
// nullptr when they must tell "no colour" from a real one.
UIColor* colorAt(NSDictionary* d, std::string_view key, NSDictionary* data, UIColor* otherwise) {
    const std::string path = keyPathAt(d, key);
    return path.empty() ? otherwise : OFGameFeedTemplate::interpolateColor(path, data, otherwise);
}

// The variant of an item type: the first whose A/B ratios take this device,
// else one of those without ratios at random.
NSDictionary* chooseVariant(NSArray* variants) {
    // Collects the variants without ratios while the loop looks for a ratio match. With A at 0 to
    // 0.5 and B and C without ratios, a device within A's range gets A at once; any other gets B
    // or C, by the random number modulo 2.
    std::vector<NSDictionary*> candidates;
    for (NSObject* o : *variants) {
        auto* v = dynamic_cast<NSDictionary*>(o);
        if (!v) continue;
        auto* start = dynamic_cast<NSNumber*>(v->objectForKey("variant_testing_start_ratio"));
        auto* end = dynamic_cast<NSNumber*>(v->objectForKey("variant_testing_end_ratio"));
        if (start && end) {
            // Returning here makes the list order matter: where ranges overlap, the earlier
            // variant wins.
            if (OFABTesting::isWithinRangeFrom(start->floatValue(), end->floatValue())) return v;
            // A variant whose range misses this device is dropped altogether and does not join the
            // random choice.
            continue;
        }
        candidates.push_back(v);
    }
    // Reached when the list is empty or holds only ratio variants that missed; the caller then
    // makes no item.
    if (candidates.empty()) return nullptr;
    static std::mt19937 pick{std::random_device{}()};
    return candidates[pick() % candidates.size()];
}

}  // namespace

OFGameFeedItem* OFGameFeedItem::gameFeedItemWithCustom(NSDictionary* custom, NSDictionary* itemData,
                                                       NSDictionary* configuration, const std::string& bundle,
                                                       NSDictionary* layouts) {
    if (!itemData || !configuration) return nullptr;
    const std::string type = itemData->stringForKey("type");
    NSArray* variants = configuration->arrayForKey(type);
    NSDictionary* variant = variants ? chooseVariant(variants) : nullptr;
    if (!variant) {
        OFLog(kOFLogRankDiagnostic, "No configuration found for game item type %s", type);
        return nullptr;
    }
    // The first name is the portrait layout and the one used by default; later names are
    // alternatives, looked up by their exact text.
    NSArray* nibs = variant->arrayForKey("nib");
    auto* first = nibs && nibs->count() ? dynamic_cast<NSString*>(nibs->objectAtIndex(0)) : nullptr;
    if (!first) return nullptr;
    std::string nib = first->string();
    if (VuzoVedev::isInLandscapeMode()) {
        // For a first name "Cell" in landscape, "CellLandscape" is used only if the variant lists
        // it too; otherwise "Cell" stays.
        const std::string landscape = nib + "Landscape";
        for (unsigned i = 1; i < nibs->count(); ++i)
            if (auto* n = dynamic_cast<NSString*>(nibs->objectAtIndex(i)); n && n->string() == landscape) nib = landscape;
    }
    // The client's resource bundle first, then those the game registered.
    std::vector<NSBundle*> places{VuzoVedev::getResourceBundle()};
    for (NSBundle* b : OFControllerLoaderObjC::registeredResourceBundles()) places.push_back(b);
    NSArray* objects = nullptr;
    for (NSBundle* b : places)
        if (b && !b->pathForResource(nib, "nib").empty()) {
            // The first bundle that has the file decides. If loading from it fails, or its first
            // object is not a feed item, later bundles are not tried and no item is made.
            objects = NSBundleLoadNibNamed(b, nib, nullptr, nullptr);
            break;
        }
    auto* item = objects && objects->count() ? dynamic_cast<OFGameFeedItem*>(objects->objectAtIndex(0)) : nullptr;
    if (!item) return nullptr;

    // A mutable copy, so that adding "custom" and "configs" leaves the caller's feed entry as it
    // was.
    NSMutableDictionary* data = NSMutableDictionary::dictionaryWithDictionary(itemData);
    if (custom) data->setObject(custom, "custom");
    item->fillFieldsUsingData(data, variant, bundle);
    // "configs" joins the data after the mappings have been filled, so it serves the action and
    // analytics templates below and the dynamic layout, which keeps this same dictionary.
    if (NSDictionary* configs = variant->dictionaryForKey("configs")) data->setObject(configs, "configs");
    item->setAction(templateAt(variant, "action", data));
    item->setAnalyticsName(templateAt(variant, "analytics_name", data));
    item->setInstanceKey(templateAt(variant, "instance_key", data));
    item->setImpressionPath(templateAt(variant, "impression_path", data));
    item->setItemType(type);
    // A landscape list replaces the ordinary one as a whole; without it, landscape falls back to
    // "views".
    NSArray* views = VuzoVedev::isInLandscapeMode() ? variant->arrayForKey("views_landscape") : nullptr;
    if (!views) views = variant->arrayForKey("views");
    if (views) {
        // Only stored here. The views are built in wasPartlyShown, so an item that never scrolls
        // into sight costs no labels or image loads for them.
        item->layoutInfoViews_ = views;
        item->layoutInfoConfig_ = data;
        item->layoutInfoLayouts_ = layouts;
    }
    return item;
}

// Each mapping names a subview by tag, and the class of that subview decides which keys are read:
// text and colours for labels, image sources for image views. A mapping that cannot be placed is
// skipped and the rest go on.
void OFGameFeedItem::fillFieldsUsingData(NSDictionary* data, NSDictionary* variant, const std::string& bundle) {
    NSArray* mappings = variant ? variant->arrayForKey("mappings") : nullptr;
    if (!mappings) return;
    for (NSObject* o : *mappings) {
        auto* mapping = dynamic_cast<NSDictionary*>(o);
        if (!mapping) continue;
        const int tag = mapping->intForKey("tag");
        UIView* view = viewWithTag(tag);
        // viewWithTag also considers the receiver, so a tag equal to the item's own would return
        // the item; that counts as not found.
        if (!view || view == this) {
            OFLog(kOFLogRankDiagnostic, "GameFeed: tag %d was not found in the nib file %s", tag,
                  variant->arrayForKey("nib") ? variant->arrayForKey("nib")->description() : std::string());
            continue;
        }
        if (auto* label = dynamic_cast<UILabel*>(view)) {
            const std::string title = templateAt(mapping, "title", data);
            // Without a title the nib's label is kept and filled directly. With one, the label
            // becomes the template for a two-coloured replacement.
            if (title.empty()) {
                label->setText(templateAt(mapping, "text", data));
                label->setTextColor(colorAt(mapping, "color", data, UIColor::grayColor()));
                continue;
            }
            // Holds the label through the swap, since removing it from its parent may drop the
            // last reference.
            Ref<UILabel> keep(label);
            auto* colored = NSMakeAutoreleased<OFColoredTextLabel>(
                [&](OFColoredTextLabel* c) { return c->initWithFrame(label->frame()); });
            colored->setLabelTemplate(label);
            colored->setHeaderText(title);
            colored->setHeaderColor(colorAt(mapping, "title_color", data, UIColor::greenColor()));
            colored->setBodyText(templateAt(mapping, "text", data));
            colored->setBodyColor(colorAt(mapping, "color", data, UIColor::grayColor()));
            colored->rebuild();
            UIView* parent = label->superview();
            // Inserted before the old label is removed, so the new one takes the same place in the
            // stacking order.
            parent->insertSubviewAboveSubview(colored, label);
            label->removeFromSuperview();
        } else if (auto* imageView = dynamic_cast<OFImageView*>(view)) {
            imageView->setUnframed(true);
            configureImageView(imageView, data, mapping);
        } else if (auto* plain = dynamic_cast<UIImageView*>(view)) {
            const std::string url = templateAt(mapping, "image_url", data);
            // Tests for a prefix: text starting with "http" is downloaded, other non-empty text is
            // a file name in the feed's folder, and empty text falls through to an image or colour
            // from the data.
            if (url.rfind("http", 0) == 0) {
                VuzoVedev::getImageFromUrl(
                    url, nullptr, OFInvocation::invocationForTargetWithUserParam(this, sel("loadedImage:forView:"), plain),
                    OFInvocation::invocationForTargetWithUserParam(this, sel("failedToLoadImageForView:view:"), plain));
            } else if (!url.empty()) {
                // A name inside the feed's folder, never a path out of it.
                if (std::optional<std::string> path = OFGameFeedTemplate::pathInsideFolder(bundle, url))
                    if (UIImage* image = UIImage::imageWithContentsOfFile(*path)) plain->setImage(image);
            } else {
                UIColor* color = colorAt(mapping, "color", data, nullptr);
                UIImage* image = OFGameFeedTemplate::interpolateImage(keyPathAt(mapping, "image"), data);
                // A colour without an image tints what the nib already shows; with neither, the
                // view is left alone.
                if (image) plain->setImage(colorizeImage(image, color));
                else if (color) plain->setImage(colorizeImage(plain->image(), color));
            }
        }
    }
}

// The download passes its result first and the view given as user parameter second. Both are
// checked by type, so an unexpected answer leaves the view unchanged.
void OFGameFeedItem::loadedImage(NSObject* image, NSObject* view) {
    auto* picture = dynamic_cast<UIImage*>(image);
    if (auto* imageView = dynamic_cast<UIImageView*>(view); imageView && picture) imageView->setImage(picture);
}

void OFGameFeedItem::failedToLoadImageForView(NSObject*, NSObject*) {
    OFLog(kOFLogRankDiagnostic, "GameFeed failed to load image");
}

// Works pixel by pixel: the colour is masked by the image's alpha, the image is multiplied over
// it, and the result is stored with straight alpha. An opaque grey of 128 tinted with opaque red
// becomes 128, 0, 0. A colour of alpha 0 adds nothing, so the pixel keeps its value.
UIImage* OFGameFeedItem::colorizeImage(UIImage* image, UIColor* color) {
    if (!image || !color || !image->CGImage()) return image;
    const CGImage* source = image->CGImage();
    const size_t w = source->width(), h = source->height();
    const bool premultiplied = source->alphaInfo() == kCGImageAlphaPremultipliedLast;
    const float cr = color->red(), cg = color->green(), cb = color->blue(), ca = color->alpha();
    std::vector<uint8_t> out(w * h * 4);
    const uint8_t* in = source->pixels();
    // Reads four packed bytes a pixel, with alpha as the fourth.
    for (size_t i = 0; i < w * h; ++i) {
        const float sa = in[i * 4 + 3] / 255.0f;
        float s[3];
        // Brings the source to premultiplied form; a source that is so already must not be
        // multiplied by its alpha a second time.
        for (int k = 0; k < 3; ++k) s[k] = in[i * 4 + k] / 255.0f * (premultiplied ? 1.0f : sa);
        // Below: the colour where the image covers (its alpha as the mask).
        const float da = ca * sa;
        // Usual coverage of two layers: alphas of 0.5 and 0.5 give 0.75.
        const float d[3] = {cr * da, cg * da, cb * da};
        // The image over it, multiplied (premultiplied values throughout).
        const float oa = sa + da - sa * da;
        for (int k = 0; k < 3; ++k) {
            // The first two terms are each layer where the other does not cover, the last is the
            // product where both do. With both alphas 1, only the product remains.
            const float o = s[k] * (1 - da) + d[k] * (1 - sa) + s[k] * d[k];
            // Divides the alpha back out, because the new image is declared with
            // kCGImageAlphaLast. A wholly transparent pixel has nothing to divide by and becomes
            // 0.
            const float straight = oa > 0 ? o / oa : 0;
            out[i * 4 + k] = static_cast<uint8_t>(std::clamp(straight, 0.0f, 1.0f) * 255.0f + 0.5f);
        }
        out[i * 4 + 3] = static_cast<uint8_t>(std::clamp(oa, 0.0f, 1.0f) * 255.0f + 0.5f);
    }
    // adopt takes over the reference that the create call returns. If creation fails, the untinted
    // image is returned; otherwise its scale carries over, so the size in points stays the same.
    Ref<CGImage> made = Ref<CGImage>::adopt(CGImageCreateWithRGBA(w, h, out.data(), kCGImageAlphaLast, CGColorSpace::deviceRGB()));
    return made ? UIImage::imageWithCGImage(made.get(), image->scale()) : image;
}

// --- dynamic layout ----------------------------------------------------------------

void OFGameFeedItem::layoutDynamicView(NSArray* views, NSDictionary* data, NSDictionary* layouts) {
    // Counts the level up on entry and down on every way out, including the early return, so the
    // shared counter is back at its old value after each call.
    struct Depth {
        Depth() { ++g_layoutDepth; }
        ~Depth() { --g_layoutDepth; }
    } depth;
    // A layout that names itself ends here: ten levels are built and the eleventh call returns
    // without adding anything.
    if (g_layoutDepth > kMaxLayoutDepth || !views) return;
    // Entries are added in list order, so later views lie above earlier ones.
    for (NSObject* o : *views) {
        if (auto* d = dynamic_cast<NSDictionary*>(o)) {
            const std::string type = d->stringForKey("type");
            if (type == "label") createLabel(d, data);
            else if (type == "image") createImage(d, data);
            else OFLog(kOFLogRankDiagnostic, "Unknown layout object type: %s", type);
        } else if (auto* name = dynamic_cast<NSString*>(o)) {
            // A string entry is replaced in place by the layout it names, using the same data. An
            // unknown name is logged and the remaining entries are still built.
            NSArray* named = layouts ? layouts->arrayForKey(name->string()) : nullptr;
            if (named) layoutDynamicView(named, data, layouts);
            else OFLog(kOFLogRankDiagnostic, "Failed lookup of layout: %s", name->string());
        }
    }
}

// Only "text" is required; a description without it adds no view. The other keys each have a
// default set before or beside the lookup.
void OFGameFeedItem::createLabel(NSDictionary* d, NSDictionary* data) {
    auto* text = dynamic_cast<NSString*>(d->objectForKey("text"));
    if (!text) {
        OFLog(kOFLogRankDiagnostic, "No \"text\" element for label");
        return;
    }
    auto* label = NSMakeAutoreleased<OFLinkLabel>([](OFLinkLabel* l) { return l->initWithFrame(CGRectMake(0, 0, 300, 80)); });
    label->setTextColor(colorAt(d, "color", data, UIColor::grayColor()));
    label->setOpaque(false);
    label->setBackgroundColor(nullptr);
    label->setTextAlignment(UITextAlignmentLeft);
    // Zero means no limit on lines, so the text wraps as far as the frame allows.
    label->setNumberOfLines(0);
    label->setLineBreakMode(UILineBreakModeWordWrap);
    float size = numberFrom(d->objectForKey("font_size"), 0);
    // Written as a negated test so that a NaN size falls back to 10.5 as well as zero and negative
    // ones.
    if (!(size > 0)) size = 10.5f;
    UIFont* font = nullptr;
    if (auto* name = dynamic_cast<NSString*>(d->objectForKey("font"))) font = UIFont::fontWithName(name->string(), size);
    // A font name the device does not have gives the system font at the same size rather than a
    // label without a font.
    label->setFont(font ? font : UIFont::systemFontOfSize(size));
    CGRect frame;
    // frame is used only if the description held a readable one; otherwise the label keeps the 300
    // by 80 it was made with.
    if (OFGameFeedTemplate::makeRectFromDictionary(d, "frame", &frame)) label->setFrame(frame);
    label->setShadowColor(colorAt(d, "shadow_color", data, UIColor::clearColor()));
    CGSize offset;
    if (OFGameFeedTemplate::makeSizeFromDictionary(d, "shadow_offset", &offset)) label->setShadowOffset(offset);
    const std::string alignment = d->stringForKey("alignment");
    if (alignment == "center") label->setTextAlignment(UITextAlignmentCenter);
    else if (alignment == "right") label->setTextAlignment(UITextAlignmentRight);
    // The template's own markup is read; what the data puts in is shown as
    // it stands.
    const OFMarkupText markup = OFGameFeedTemplate::interpolateMarkup(text->string(), data, true);
    ZMutableAttributedString* attributed = OFMarkupLanguage::attributedStringByParsingMarkup(markup, label);
    OFGameFeedTemplate::interpolateAttributedString(attributed, data);
    label->setText(attributed);
    addSubview(label);
}

void OFGameFeedItem::createImage(NSDictionary* d, NSDictionary* data) {
    auto* view = NSMakeAutoreleased<OFImageView>([](OFImageView* v) { return v->initWithFrame(CGRectMake(0, 0, 100, 100)); });
    addSubview(view);
    // Lets touches pass through the picture to the item, which handles the taps.
    view->setUserInteractionEnabled(false);
    view->setOpaque(false);
    view->setBackgroundColor(nullptr);
    CGRect frame;
    if (OFGameFeedTemplate::makeRectFromDictionary(d, "frame", &frame)) view->setFrame(frame);
    view->setUnframed(!flag(d, "framed", false));
    view->setUseSharpCorners(flag(d, "sharp_corners", true));
    // Comes after the "sharp_corners" flag and overrides it: giving a radius, even 0, turns sharp
    // corners off.
    if (NSObject* radius = d->objectForKey("corner_radius")) {
        view->setUseSharpCorners(false);
        view->setCornerRadius(numberFrom(radius, 0));
    }
    view->setShouldScaleImageToFillRect(flag(d, "scale_to_fill", false));
    if (flag(d, "hit_state", false)) {
        // Starts hidden; showHitStateDelay reveals it while a finger is down. If several images
        // carry the flag, the last becomes the hit view and the earlier ones stay hidden.
        view->setHidden(true);
        hitStateView_ = view;
    }
    configureImageView(view, data, d);
}

// Looks for the picture in order: a key path into the data, an address or bundled name in a
// dictionary, then a "manifest" file. Used for nib views and dynamic ones alike, so both
// understand the same keys.
void OFGameFeedItem::configureImageView(OFImageView* v, NSDictionary* data, NSDictionary* d) {
    UIColor* color = colorAt(d, "color", data, nullptr);
    NSObject* source = d->objectForKey("image");
    NSDictionary* imageInfo = dynamic_cast<NSDictionary*>(source);
    UIImage* image = nullptr;
    if (auto* path = dynamic_cast<NSString*>(source)) {
        // The path may lead to a ready image or to a dictionary that describes one, which is then
        // treated like a dictionary written directly in the description.
        NSObject* found = OFGameFeedTemplate::valueForKeyPath(data, path->string());
        image = dynamic_cast<UIImage*>(found);
        if (!image) imageInfo = dynamic_cast<NSDictionary*>(found);
    }
    if (imageInfo) {
        const std::string url = templateAt(imageInfo, "url", data);
        if (!url.empty()) {
            // The view loads the address itself and the method ends here, so "color" is not
            // applied to images given by address.
            v->setImageUrl(url, true);
            return;
        }
        const std::string name = templateAt(imageInfo, "bundle", data);
        if (!name.empty()) image = OFImageLoader::loadImage(name);
    }
    // The manifest is tried only when no dictionary was found; one whose bundled name cannot be
    // loaded does not fall through to it.
    if (!image && !imageInfo) {
        // A file the web-UI cache keeps, named relative to its root.
        const std::string manifest = templateAt(d, "manifest", data);
        if (!manifest.empty())
            if (std::optional<std::string> path = OFGameFeedTemplate::pathInsideFolder(OFWebViewManifestService::rootPath(), manifest))
                image = UIImage::imageWithContentsOfFile(*path);
    }
    if (image) v->setImage(colorizeImage(image, color));
    else if (color && v->image()) v->setImage(colorizeImage(v->image(), color));
}

OFGameFeedItem::~OFGameFeedItem() {
    // Stops a scheduled fade from calling into an item that is gone.
    if (fadeInTimer_) fadeInTimer_->invalidate();
    // If the item goes before its fade has ended, doneFadingIn will not run, so the replaced item
    // is taken off the strip here.
    if (itemToReplace_) itemToReplace_->removeFromSuperview();
}

// The item type is the condition for analytics as a whole: without it the result is nullptr, and
// onClicked then neither logs nor dispatches.
NSDictionary* OFGameFeedItem::analyticsParams() const {
    if (itemType_.empty()) return nullptr;
    NSMutableDictionary* params = NSMutableDictionary::dictionaryWithCapacity(4);
    params->setObject(NSString::stringWithString(itemType_), "item_type");
    params->setObject(NSNumber::numberWithInt(feedPosition_), "feed_position");
    if (!analyticsName_.empty()) params->setObject(NSString::stringWithString(analyticsName_), "analytics_name");
    if (!instanceKey_.empty()) params->setObject(NSString::stringWithString(instanceKey_), "instance_key");
    return params;
}

// Has no guard of its own against repetition: each call with a usable address sends one request,
// so the caller decides what counts as a new showing.
void OFGameFeedItem::wasShown() {
    if (impressionPath_.empty()) return;
    OFSettings* settings = OFSettings::instance();
    NSURL* base = settings ? NSURL::URLWithString(settings->getSetting("ad-server-url")) : nullptr;
    // The path is joined as text, not resolved against the base, so the slash between them must
    // come from one of the two.
    NSURL* url = base ? NSURL::URLWithString(base->absoluteString() + impressionPath_) : nullptr;
    if (!url) return;
    // Fire and forget: nothing waits for the answer.
    if (OFHTTPRequest* request = OFHTTPRequest::requestWithURL(url)) {
        ++impressionsSent_;
        request->startAsynchronous();
    }
}

void OFGameFeedItem::wasPartlyShown() {
    if (dynamicLayoutLoaded_) return;
    // Set before building, so calls while the item stays in view or returns to it do not add the
    // views again.
    dynamicLayoutLoaded_ = true;
    if (layoutInfoViews_) layoutDynamicView(layoutInfoViews_, layoutInfoConfig_, layoutInfoLayouts_);
}

// --- fading --------------------------------------------------------------------

void OFGameFeedItem::fadeInAfterSeconds(double seconds, OFInvocation* done) {
    setAlpha(0);
    // Scheduling again replaces an earlier invocation, which is then not invoked.
    doneFadingInInvocation_ = done;
    // Without this, the timer of an earlier schedule would start the fade before the new delay is
    // over.
    if (fadeInTimer_) fadeInTimer_->invalidate();
    fadeInTimer_ = nullptr;
    if (seconds > 0) fadeInTimer_ = NSTimer::scheduledTimerWithTimeInterval(seconds, this, sel("fadeIn"), nullptr, false);
    else fadeIn();
}

void OFGameFeedItem::fadeInAfterSeconds(double seconds, OFInvocation* done, OFGameFeedItem* replacing) {
    // Set first, because with no delay the fade starts inside the call below.
    itemToReplace_ = replacing;
    fadeInAfterSeconds(seconds, done);
}

// Turns a date into a delay: 12.0 with the clock at 10.5 waits 1.5 s, and a date already past
// fades in at once. The date must come from NSClock::monotonic, not from the calendar clock.
void OFGameFeedItem::fadeInAtDate(double monotonicDate, OFInvocation* done) {
    const double now = NSClock::monotonic();
    fadeInAfterSeconds(monotonicDate > now ? monotonicDate - now : 0, done);
}

void OFGameFeedItem::fadeIn() {
    // The timer fires once and is spent, so the reference is dropped; this also holds for the
    // direct call without a delay.
    fadeInTimer_ = nullptr;
    UIView::beginAnimations("OFGameFeedItemFadeIn", nullptr);
    UIView::setAnimationDuration(kFadeSeconds);
    UIView::setAnimationDelegate(this);
    // The animation's end leads to doneFadingIn, where the invocation and the replacement are
    // settled.
    UIView::setAnimationDidStopSelector(sel("doneFadingIn"));
    setAlpha(1);
    UIView::commitAnimations();
}

void OFGameFeedItem::doneFadingIn() {
    // The invocation or the removal may release the last outside reference to this item; this one
    // keeps it alive to the end of the method.
    Ref<OFGameFeedItem> keep = this;
    if (Ref<OFInvocation> done = doneFadingInInvocation_) {
        // Cleared before the call, so that an invocation which schedules a new fade does not have
        // its own "done" wiped afterwards.
        doneFadingInInvocation_ = nullptr;
        done->invoke();
    }
    if (Ref<OFGameFeedItem> replaced = itemToReplace_) {
        itemToReplace_ = nullptr;
        // The old item leaves only now, so it stays in place behind the new one during the fade.
        replaced->removeFromSuperview();
    }
}

// --- taps ------------------------------------------------------------------------

void OFGameFeedItem::touchesBegan(UITouchSet*, UIEvent*) {
    if (!hitStateView_) return;
    // 1 means a finger is down. The delayed call reads it, so a touch that ends within 0.14 s has
    // put it back to 0 and shows no highlight.
    controlState_ = 1;
    performSelectorAfterDelay(sel("showHitStateDelay"), nullptr, kHitStateDelay);
}

void OFGameFeedItem::showHitStateDelay() {
    if (controlState_ == 1 && hitStateView_) hitStateView_->setHidden(false);
}

// Serves both ends of a touch. Setting the state to 0 disarms a delayed call still waiting, and
// hiding undoes one that has already run.
void OFGameFeedItem::resetHitState() {
    if (!hitStateView_) return;
    controlState_ = 0;
    hitStateView_->setHidden(true);
}

void OFGameFeedItem::touchesCancelled(UITouchSet*, UIEvent*) { resetHitState(); }

void OFGameFeedItem::touchesEnded(UITouchSet*, UIEvent*) {
    resetHitState();
    const double now = NSDate::timeIntervalSinceReferenceDateNow();
    // The time is stored only for accepted taps, so ignored ones do not extend the wait: of taps
    // at 0, 1.5 and 2.1 s the first and third count. hasClicked_ lets the first tap through
    // whatever the clock reads.
    if (hasClicked_ && now - clickTimestamp_ < kTapInterval) return;
    hasClicked_ = true;
    clickTimestamp_ = now;
    onClicked();
}

void OFGameFeedItem::onClicked() {
    NSDictionary* params = analyticsParams();
    // Logged before the action and the connection are checked, so a tap counts as a click even if
    // nothing can be opened.
    if (params) OFGameFeedContent::logEvent("click", params);
    NSURL* url = action_.empty() ? nullptr : NSURL::URLWithString(action_);
    if (!url) {
        OFLog(kOFLogRankDiagnostic, "Can't make URL from string: %s", action_.c_str());
        return;
    }
    if (!params) return;
    if (OFReachability::isConnectedToInternet()) {
        // The listener gets the same parameters as the click, so the dashboard events carry the
        // same fields.
        OFURLDispatcher::defaultDispatcher()->dispatchAction(url, OFGameFeedDashboardAnalyticsListener::listenWithParams(params));
    } else {
        // Offline, the action is not dispatched or kept for later; the notification goes out
        // instead.
        NSNotificationCenter::defaultCenter()->postNotificationName("gameFeedShouldDisplayOfflineItem", nullptr);
    }
}
