#include "UIKit/UILayerTreeRenderer.h"

#include <vector>

#include "CoreGraphics/CGBitmapContext.h"
#include "Foundation/Ref.h"
#include "UIKit/UIView.h"

namespace {

void renderView(UIView* view, CGContext* context) {
    if (view->isHidden() || !(view->alpha() > 0)) return;
    Ref<UIView> keep(view);
    view->displayLayerIfNeeded();
    view->redisplayReleasedLayer();
    context->saveGState();
    context->setAlpha(context->alpha() * view->alpha());
    view->layer()->drawContentsInContext(context);
    // As on the screen, a clipping view cuts its subviews (not its own
    // contents) at its bounds, scrolled origin included.
    if (view->clipsToBounds()) context->clipToRect(view->bounds());
    for (const Ref<UIView>& sub : std::vector<Ref<UIView>>(view->subviewList())) {
        context->saveGState();
        context->concatCTM(sub->transformToSuperview());
        renderView(sub.get(), context);
        context->restoreGState();
    }
    context->restoreGState();
}

}  // namespace

void UILayerTreeRenderer::render(UIView* view, CGContext* context) {
    if (view && context && view->layer()) renderView(view, context);
}
