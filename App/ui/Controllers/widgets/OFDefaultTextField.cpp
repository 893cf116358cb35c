/*
 * A text field that hands its keyboard behaviour to a private delegate, made only when one of the
 * two options is first turned on. The options are stored in that delegate and not in the field, so
 * the getters read false until it exists. The field owns the delegate, which points back at the
 * field; the destructor cuts that link.
 */
#include "OFDefaultTextField.h"

#include "OFDefaultTextFieldDelegate.h"

NS_IMPLEMENT_CLASS(OFDefaultTextField, UITextField,
    cls.method("setCloseKeyboardOnReturn:", &OFDefaultTextField::setCloseKeyboardOnReturn);
    cls.method("setManageScrollViewOnFocus:", &OFDefaultTextField::setManageScrollViewOnFocus);
)

bool OFDefaultTextField::init() {
    if (!UITextField::init()) return false;
    _commonInit();
    return true;
}

bool OFDefaultTextField::initWithFrame(CGRect frame) {
    if (!UITextField::initWithFrame(frame)) return false;
    _commonInit();
    return true;
}

bool OFDefaultTextField::initWithCoder(NSCoder* coder) {
    if (!UITextField::initWithCoder(coder)) return false;
    _commonInit();
    return true;
}

OFDefaultTextField::~OFDefaultTextField() {
    // The delegate may outlive the field (a notification holds it): it must not reach back.
    if (intermediateDelegate_) intermediateDelegate_->setOwner(nullptr);
}

// Later calls return at once, so both options share one delegate. A text field has a single
// delegate, so installing this one displaces a delegate set before.
void OFDefaultTextField::createIntermediateDelegate() {
    if (intermediateDelegate_) return;
    intermediateDelegate_ = Ref<OFDefaultTextFieldDelegate>::adopt(NSMake<OFDefaultTextFieldDelegate>(
        [](OFDefaultTextFieldDelegate* d) { return d->init(); }));
    intermediateDelegate_->setOwner(this);
    setDelegate(intermediateDelegate_.get());
}

// Turning the option off never makes a delegate, as a missing one already means off. An existing
// delegate stays installed and only its flag changes.
void OFDefaultTextField::setCloseKeyboardOnReturn(bool value) {
    if (value) createIntermediateDelegate();
    if (intermediateDelegate_) intermediateDelegate_->setCloseKeyboardOnReturn(value);
}

void OFDefaultTextField::setManageScrollViewOnFocus(bool value) {
    if (value) createIntermediateDelegate();
    if (intermediateDelegate_) intermediateDelegate_->setManageScrollViewOnFocus(value);
}

// Reports the stored flag, even if another delegate has since been set on the field.
bool OFDefaultTextField::closeKeyboardOnReturn() const {
    return intermediateDelegate_ && intermediateDelegate_->closeKeyboardOnReturn();
}

bool OFDefaultTextField::manageScrollViewOnFocus() const {
    return intermediateDelegate_ && intermediateDelegate_->manageScrollViewOnFocus();
}
