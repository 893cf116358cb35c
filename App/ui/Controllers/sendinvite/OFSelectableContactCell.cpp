/*
 * Keeps a row's checked state and shows it by swapping the check box image; the state is kept even
 * without a check box view.
 */
#include "OFSelectableContactCell.h"

#include "OFImageLoader.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIImageView.h"

NS_IMPLEMENT_CLASS(OFSelectableContactCell, OFContactCell,
    cls.field("checkbox", &OFSelectableContactCell::mCheckbox);
)

OFSelectableContactCell::~OFSelectableContactCell() = default;

void OFSelectableContactCell::setChecked(bool checked) {
    mChecked = checked;
    if (mCheckbox) mCheckbox->setImage(OFImageLoader::loadImage(checked ? "OFCheckBoxSelected.png" : "OFCheckBox.png"));
}
