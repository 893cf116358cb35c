#pragma once
// An image banner of the discovery pages ("GameDiscoveryImageHyperlink"),
// shown as a row or in the framed navigation's banner strip: the picture
// fills the cell; a tap opens the store page or the discovery page it links.
#include "Foundation/Ref.h"
#include "OFBannerCell.h"
#include "OFImageView.h"

class OFGameDiscoveryImageHyperlink;
class UINavigationController;

class OFGameDiscoveryImageHyperlinkCell : public OFBannerCell {
    NS_CLASS(OFGameDiscoveryImageHyperlinkCell, OFBannerCell)

    bool initOFTableCellHelper(const std::string& reuseIdentifier) override;
    ~OFGameDiscoveryImageHyperlinkCell() override;
    void onResourceChanged(NSObject* resource) override;
    void layoutSubviews() override;
    void touchesEnded(UITouchSet* touches, UIEvent* event) override;

    // Follows the link of the cell's banner on that stack.
    void onCellWasClicked(UINavigationController* navigation);
    // A store page or a discovery page; other links go nowhere.
    static void followLink(OFGameDiscoveryImageHyperlink* link, UINavigationController* navigation);

    OFImageView* imageView() const { return mImageView; }
    void setImageView(OFImageView* view) { mImageView = view; }

private:
    Ref<OFImageView> mImageView;
};
