/*
 * Puts a dimming layer and a bottom panel over a screen and starts their slides. The factory loads
 * the controller by name; loadView keeps a layout's view when that is an OFLoadingView and
 * otherwise assembles one in code, and viewDidLoad then adds the two edge pieces in either case.
 * The slides and the fitting of the edge pieces are done by OFLoadingView, reached by a cast of
 * the controller's view, so showing and hiding do nothing when the view is of another class.
 */
#include "OFLoadingController.h"

#include "OFColors.h"
#include "OFControllerLoaderObjC.h"
#include "OFImageLoader.h"
#include "OFLoadingView.h"
#include "OFPatternedGradientView.h"
#include "UIKit/UIImageView.h"
#include "VuzoVedev.h"

NS_IMPLEMENT_CLASS(OFLoadingController, UIViewController)

namespace {
constexpr float kPanelHeight = 60;
constexpr float kCentreWidth = 120;
constexpr float kEdgeHeight = 12;
}  // namespace

// Returns nullptr when the loader gives nothing or a controller of another class, so callers have
// to check.
OFLoadingController* OFLoadingController::loadingControllerWithText(const std::string& text) {
    auto* controller = dynamic_cast<OFLoadingController*>(OFControllerLoaderObjC::loader()->load("Loading"));
    if (!controller) return nullptr;
    controller->setLoadingText(text);
    controller->viewWillAppear(true);
    return controller;
}

void OFLoadingController::loadView() {
    if (!nibName().empty()) {
        UIViewController::loadView();
        // Asks viewIfLoaded, since view() would start loading again if no view had been set. A
        // layout view of another class is not kept: the code below replaces it.
        if (dynamic_cast<OFLoadingView*>(viewIfLoaded())) return;
    }
    CGRect bounds = VuzoVedev::getDashboardBounds();
    auto* overlay = NSMakeAutoreleased<OFLoadingView>([&](OFLoadingView* v) { return v->initWithFrame(bounds); });
    overlay->setBackgroundColor(UIColor::clearColor());
    overlay->setOpaque(false);
    overlay->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);

    UIView* dim = NSMakeAutoreleased<UIView>([&](UIView* v) { return v->initWithFrame(bounds); });
    dim->setBackgroundColor(UIColor::blackColor());
    dim->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    overlay->addSubview(dim);
    overlay->setBackgroundView(dim);

    // With bounds of 320 by 480 the panel starts at y = 420 and is 60 high, flush with the bottom
    // edge. Its flexible top margin keeps it there when the overlay's height changes.
    CGRect panelFrame = CGRectMake(0, bounds.size.height - kPanelHeight, bounds.size.width, kPanelHeight);
    UIView* panel = NSMakeAutoreleased<UIView>([&](UIView* v) { return v->initWithFrame(panelFrame); });
    panel->setBackgroundColor(UIColor::clearColor());
    panel->setOpaque(false);
    panel->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleTopMargin);
    overlay->addSubview(panel);
    overlay->setContentContainer(panel);
    // Below the striped band along its top the panel is solid dark green.
    UIView* base = NSMakeAutoreleased<UIView>(
        [&](UIView* v) { return v->initWithFrame(CGRectMake(0, kEdgeHeight, bounds.size.width, kPanelHeight - kEdgeHeight)); });
    base->setBackgroundColor(OFColors::darkGreen());
    base->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    panel->addSubview(base);

    UIImage* centreImage = OFImageLoader::loadImage("OFLoadingScreenCenter.png");
    // At a width of 320 the centre piece covers x = 100 to 220.
    CGRect centreFrame = CGRectMake((bounds.size.width - kCentreWidth) / 2, 0, kCentreWidth, kPanelHeight);
    auto* centre = NSMakeAutoreleased<UIImageView>([&](UIImageView* v) { return v->initWithImage(centreImage); });
    centre->setFrame(centreFrame);
    centre->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin | UIViewAutoresizingFlexibleRightMargin);
    if (!centreImage) centre->setBackgroundColor(UIColor::colorWithRed(0.2f, 0.22f, 0.2f, 1));
    panel->addSubview(centre);
    overlay->setCenterImage(centre);
    setView(overlay);
}

void OFLoadingController::viewDidLoad() {
    UIViewController::viewDidLoad();
    OFLoadingView* overlay = loadingView();
    if (!overlay) return;
    UIImage* edge = OFImageLoader::loadImage("OFLoadingScreenEdge.png");
    // The tile needs a width above zero even without the image, because layoutSubviews leaves the
    // edge pieces unplaced otherwise.
    CGSize tile = edge ? edge->size() : CGSizeMake(12, 12);
    overlay->setEdgeTileSize(tile);
    for (int side = 0; side < 2; ++side) {
        // Both pieces start with an empty frame; the overlay sizes them once it knows the centre
        // piece and both sides, which is why the layout is forced at the end.
        auto* piece = NSMakeAutoreleased<OFPatternedGradientView>([](OFPatternedGradientView* v) {
            return v->initWithFrame(CGRectZero, nullptr, "OFLoadingScreenEdge.png");
        });
        piece->setOpaque(false);
        if (overlay->contentContainer()) overlay->contentContainer()->addSubview(piece);
        if (side == 0)
            overlay->setLeftView(piece);
        else
            overlay->setRightView(piece);
    }
    overlay->setFrame(VuzoVedev::getDashboardBounds());
    overlay->setNeedsLayout();
    overlay->layoutIfNeeded();
}

OFLoadingView* OFLoadingController::loadingView() { return dynamic_cast<OFLoadingView*>(view()); }

void OFLoadingController::showLoadingScreen(bool animated) {
    if (OFLoadingView* overlay = loadingView()) overlay->playAppearTransition(animated);
}

void OFLoadingController::hide() {
    // Nobody is told of the end here: the overlay takes itself off its parent when the slide
    // stops.
    if (OFLoadingView* overlay = loadingView()) overlay->playDisappearTransition(nullptr);
}
