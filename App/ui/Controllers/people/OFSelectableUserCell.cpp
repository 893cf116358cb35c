/*
 * Adds a check box picture to a user row. setChecked stores the state even when the layout has no
 * check box, and picks the image from it.
 */
#include "OFSelectableUserCell.h"

#include "OFImageLoader.h"
#include "OFImageView.h"
#include "OFUserRelationshipIndicator.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIImageView.h"

NS_IMPLEMENT_CLASS(OFSelectableUserCell, OFUserCell,
    cls.field("checkbox", &OFSelectableUserCell::mCheckbox);
)

OFSelectableUserCell::~OFSelectableUserCell() = default;

void OFSelectableUserCell::setChecked(bool checked) {
    mChecked = checked;
    if (mCheckbox) mCheckbox->setImage(OFImageLoader::loadImage(checked ? "OFCheckBoxSelected.png" : "OFCheckBox.png"));
}
