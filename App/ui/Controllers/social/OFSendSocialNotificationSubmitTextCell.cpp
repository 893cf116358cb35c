/*
 * Runs the text entry of a social post: it holds typing to a character budget, passes the
 * keyboard's Send key on to the controller and finds the post's picture. The lookup goes to the
 * service and returns through one of two callbacks; both lead to setIconUrl, the failure one with
 * the local game's icon. The controller sets itself here after loading the cell and clears the
 * pointer when destroyed.
 */
#include "OFSendSocialNotificationSubmitTextCell.h"

#include "OFGameProfilePageInfo.h"
#include "OFImageLoader.h"
#include "OFImageUrl.h"
#include "OFInvocation.h"
#include "OFLogging.h"
#include "OFPaginatedSeries.h"
#include "OFSendSocialNotificationController.h"
#include "OFSocialNotificationService.h"
#include "VuzoVedev.h"

NS_IMPLEMENT_CLASS(OFSendSocialNotificationSubmitTextCell, OFTableCellHelper,
    cls.field("gameIcon", &OFSendSocialNotificationSubmitTextCell::mGameIcon);
    cls.field("prePopulatedText", &OFSendSocialNotificationSubmitTextCell::mPrePopulatedText);
    cls.field("message", &OFSendSocialNotificationSubmitTextCell::mMessage);
    cls.method("_getSocialNotificationImageSuccess:",
               &OFSendSocialNotificationSubmitTextCell::_getSocialNotificationImageSuccess);
    cls.method("_getSocialNotificationImageFailure",
               &OFSendSocialNotificationSubmitTextCell::_getSocialNotificationImageFailure);
)

namespace {
// Characters as the budget counts them: code points of the UTF-8 text.
std::size_t submitTextCharacterCount(std::string_view text) {
    std::size_t n = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}
}  // namespace

OFSendSocialNotificationSubmitTextCell::~OFSendSocialNotificationSubmitTextCell() {
    // A text field does not own its delegate, so it must not be left pointing at a destroyed cell.
    // A delegate set by someone else is kept.
    if (mMessage && mMessage->delegate() == this) mMessage->setDelegate(nullptr);
}

void OFSendSocialNotificationSubmitTextCell::awakeFromNib() {
    OFTableCellHelper::awakeFromNib();
    // Applies until the controller works out the real allowance from the length of the fixed text.
    mMaxMessageCharacters = kDefaultMessageCharacters;
    if (mMessage) {
        mMessage->setDelegate(this);
        mMessage->setReturnKeyType(UIReturnKeySend);
    }
}

void OFSendSocialNotificationSubmitTextCell::setSendSocialNotificationController(
    OFSendSocialNotificationController* controller) {
    mController = controller;
}

bool OFSendSocialNotificationSubmitTextCell::textFieldShouldReturn(UITextField* field) {
    if (mController) mController->send();
    if (field) field->resignFirstResponder();
    // False keeps the field from doing its default return handling; sending and closing the
    // keyboard are already done.
    return false;
}

bool OFSendSocialNotificationSubmitTextCell::textFieldShouldChangeCharactersInRange(UITextField* field, NSRange range,
                                                                                   const std::string& replacement) {
    const std::string& text = field ? field->text() : std::string();
    // Offsets are taken as bytes of the UTF-8 text. The length is compared by subtraction because
    // location + length could overflow: for 4 bytes, location 3 and length 2 fail, as 2 > 1.
    if (range.location > text.size() || range.length > text.size() - range.location) return false;
    // Judged on the text the change leaves, so a paste or a replaced
    // selection cannot pass the budget any more than typing can.
    const std::size_t after = submitTextCharacterCount(std::string_view(text).substr(0, range.location)) +
                              submitTextCharacterCount(replacement) +
                              submitTextCharacterCount(std::string_view(text).substr(range.location + range.length));
    // With a limit of 5, replacing two letters of "hello" by three gives 6 and is refused. Pure
    // deletion passes even above the limit, so a text that is too long can still be shortened.
    return after <= mMaxMessageCharacters || replacement.empty();
}

void OFSendSocialNotificationSubmitTextCell::setSocialNotificationImageName(const std::string& name) {
    OFSocialNotificationService::getImageUrlForNotificationImageNamed(
        name, OFInvocation::invocationForTarget(this, sel("_getSocialNotificationImageSuccess:")),
        OFInvocation::invocationForTarget(this, sel("_getSocialNotificationImageFailure")));
}

void OFSendSocialNotificationSubmitTextCell::_getSocialNotificationImageSuccess(NSObject* object) {
    auto* series = dynamic_cast<OFPaginatedSeries*>(object);
    auto* image = series && series->count() > 0 ? dynamic_cast<OFImageUrl*>(series->objectAtIndex(0)) : nullptr;
    if (!image || image->url().empty()) {
        // An empty reply or one without a URL is treated like a failed request, so the icon falls
        // back in the same way.
        _getSocialNotificationImageFailure();
        return;
    }
    setIconUrl(image->url());
}

void OFSendSocialNotificationSubmitTextCell::_getSocialNotificationImageFailure() {
    OFLog(kOFLogRankDiagnostic, "Image requested to put in social notification does not exist.  Defaulting to game image");
    OFGameProfilePageInfo* local = VuzoVedev::localGameProfileInfo();
    // Without local game info the URL is empty, and it is still passed on to the icon.
    setIconUrl(local ? local->iconUrl() : std::string());
}

void OFSendSocialNotificationSubmitTextCell::setDefaultImageName(const std::string& name) {
    if (mGameIcon) mGameIcon->setDefaultImage(OFImageLoader::loadImage(name));
}

void OFSendSocialNotificationSubmitTextCell::setIconUrl(const std::string& url) {
    if (mGameIcon) mGameIcon->setImageUrl(url);
}
