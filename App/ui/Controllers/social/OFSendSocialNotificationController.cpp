/*
 * Builds the rows of a social post screen, collects the text and the chosen networks, and sends
 * them. viewWillAppear settles the check marks in mInitChecked and asks for a reload;
 * _onDataLoaded then rebuilds the rows and the Send button's state from the reply. send() gathers
 * the checked, linked rows into mNotification and hands it to the service, which answers through
 * _sendSuccess or _sendFailure. A 430 failure starts a round of permission screens, one network at
 * a time, and send() runs again once the last one succeeds.
 */
#include "OFSendSocialNotificationController.h"

#include <cmath>

#include "Foundation/NSMutableArray.h"
#include "Network/NSHTTPURLResponse.h"
#include "OFControllerLoaderObjC.h"
#include "OFExtendedCredentialController.h"
#include "OFImageLoader.h"
#include "OFLogging.h"
#include "OFOAuthAPIRequestLoader.h"
#include "OFPaginatedSeries.h"
#include "OFSendSocialNotificationCell.h"
#include "OFSendSocialNotificationSubmitTextCell.h"
#include "OFSocialNotification.h"
#include "OFSocialNotificationApi.h"
#include "OFSocialNotificationService.h"
#include "OFTableCellBackgroundView.h"
#include "OFTableSectionDescription.h"
#include "OFUsersCredential.h"
#include "OFUsersCredentialService.h"
#include "OFXmlElement.h"
#include "UIKit/UIAlertView.h"
#include "UIKit/UIBarButtonItem.h"
#include "UIKit/UIImage.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UINavigationItem.h"
#include "UIKit/UIStringDrawing.h"
#include "UIKit/UITableView.h"
#include "VuzoVedev.h"

// The callbacks handed out as selectors later on are looked up by these names, so a string here
// must match its sel("...") use exactly, including the colon that marks an argument.
NS_IMPLEMENT_CLASS(OFSendSocialNotificationController, OFTableControllerHelper,
    cls.method("setPrepopulatedText:andOriginalMessage:", &OFSendSocialNotificationController::setPrepopulatedText);
    cls.method("setImageName:linkedUrl:", &OFSendSocialNotificationController::setImageName);
    cls.method("setImageType:imageId:linkedUrl:", &OFSendSocialNotificationController::setImageType);
    cls.method("setImageUrl:defaultImage:", &OFSendSocialNotificationController::setImageUrl);
    cls.method("setDismissDashboardWhenSent:", &OFSendSocialNotificationController::setDismissDashboardWhenSent);
    cls.method("send", &OFSendSocialNotificationController::send);
    cls.method("_sendSuccess", &OFSendSocialNotificationController::_sendSuccess);
    cls.method("_sendFailure:", &OFSendSocialNotificationController::_sendFailure);
    cls.method("_extendedCredentialsSuccess", &OFSendSocialNotificationController::_extendedCredentialsSuccess);
    cls.method("_extendedCredentialsFailure", &OFSendSocialNotificationController::_extendedCredentialsFailure);
    cls.method("_extendedCredentialsCancel", &OFSendSocialNotificationController::_extendedCredentialsCancel);
)

namespace {
// The first `count` characters (code points) of the UTF-8 text.
std::string firstCharacters(const std::string& text, std::size_t count) {
    std::size_t seen = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Bytes of the form 10xxxxxx continue a character, so they are not counted and the cut
        // falls on a lead byte. With "aé" (61 C3 A9) and count 1, the byte C3 is reached with seen
        // == 1 and the result is "a".
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        if (seen == count) return text.substr(0, i);
        ++seen;
    }
    return text;
}

// Counts the bytes that start a character, by the same rule as firstCharacters, so the two agree
// on where a limit falls: "é" is two bytes but counts as 1.
std::size_t notificationCharacterCount(const std::string& text) {
    std::size_t n = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// The largest whole size from max down to min at which the text fits the
// box wrapped; min when none does.
UIFont* fontToFitSize(const std::string& text, CGSize box, UIFont* font, int max, int min) {
    if (!font) return nullptr;
    // With max 14 and min 10 this tries 14, 13, 12, 11 and 10 in turn. The size > 0 test ends the
    // search at 1 when min is zero or negative.
    for (int size = max; size >= min && size > 0; --size) {
        UIFont* candidate = font->fontWithSize(static_cast<float>(size));
        // The width is fixed and the height practically unlimited, so the measured height is what
        // the wrapped text really needs and can be compared with the box.
        const CGSize needed = sizeWithFont(text, candidate, CGSizeMake(box.width, 100000.0f));
        if (needed.height <= box.height && needed.width <= box.width) return candidate;
    }
    // A min of zero or less gives no usable size, so the font passed in is returned unchanged.
    return min > 0 ? font->fontWithSize(static_cast<float>(min)) : font;
}
}  // namespace

OFSendSocialNotificationController::~OFSendSocialNotificationController() {
    // The table or another holder may keep the cell alive longer than this controller. Clearing
    // the pointer stops the cell's return key from calling send() on a destroyed object.
    if (mSubmitTextCell) mSubmitTextCell->setSendSocialNotificationController(nullptr);
}

// The button is looked up in the navigation item on each call and not kept in a field. It is null
// until viewDidLoad has installed it, so callers test the result.
UIBarButtonItem* OFSendSocialNotificationController::sendButton() const {
    return const_cast<OFSendSocialNotificationController*>(this)->navigationItem()->rightBarButtonItem();
}

// --- set-up --------------------------------------------------------------------------------

void OFSendSocialNotificationController::viewDidLoad() {
    OFTableControllerHelper::viewDidLoad();
    // This overwrites the result of a setUseNetwork call made before the view was loaded. A caller
    // that wants a single network must load the view first, which setPrepopulatedText and
    // setImageName do as a side effect.
    mOnlyCheckNetwork = kCheckEveryNetwork;
    setTitle("Post");
    UIBarButtonItem* sendItem = NSMakeAutoreleased<UIBarButtonItem>([this](UIBarButtonItem* item) {
        return item->initWithTitle("Send", UIBarButtonItemStylePlain, this, sel("send"));
    });
    // Stays disabled until activateSendButton finds a row that is both checked and linked.
    sendItem->setEnabled(false);
    navigationItem()->setRightBarButtonItem(sendItem);
    ensureSubmitCell();
}

// Creates the submit cell once and does nothing on later calls. If the cell cannot be loaded or
// has another class, mSubmitTextCell stays null and the next call tries again; the other methods
// therefore test it before use.
void OFSendSocialNotificationController::ensureSubmitCell() {
    if (mSubmitTextCell) return;
    mSubmitTextCell = dynamic_cast<OFSendSocialNotificationSubmitTextCell*>(
        OFControllerLoaderObjC::loader()->loadCell("SendSocialNotificationSubmitText"));
    if (!mSubmitTextCell) return;
    // The normal and the selected state each ask for a background view, because a UIView can have
    // just one superview at a time.
    for (bool selected : {false, true}) {
        OFTableCellBackgroundView* background = OFTableCellBackgroundView::defaultBackgroundView();
        background->setImage(OFImageLoader::loadImage("OFLeadingCellBackground.png"));
        if (selected) mSubmitTextCell->setSelectedBackgroundView(background);
        else mSubmitTextCell->setBackgroundView(background);
    }
    mSubmitTextCell->setSendSocialNotificationController(this);
}

void OFSendSocialNotificationController::setPrepopulatedText(const std::string& text,
                                                             const std::string& originalMessage) {
    // The submit cell comes with the view: callers configure before it shows.
    view();
    // viewDidLoad normally has made the cell by now. This call matters when the view was loaded
    // earlier but the cell could not be.
    ensureSubmitCell();
    std::string fixed;
    if (!text.empty()) {
        // A text of exactly 100 characters is kept whole; one of 101 loses its last character. The
        // budget below is worked out from the shortened text, not from the one passed in.
        fixed = notificationCharacterCount(text) > kMaxFixedTextCharacters
                    ? firstCharacters(text, kMaxFixedTextCharacters)
                    : text;
        if (mSubmitTextCell && mSubmitTextCell->prePopulatedText()) {
            UILabel* label = mSubmitTextCell->prePopulatedText();
            label->setText(fixed);
            UIFont* font = label->font();
            if (font)
                label->setFont(fontToFitSize(fixed, label->frame().size, font, static_cast<int>(font->pointSize()),
                                             static_cast<int>(label->minimumFontSize())));
        }
    } else if (mSubmitTextCell && mSubmitTextCell->prePopulatedText()) {
        mSubmitTextCell->prePopulatedText()->setText("");
    }
    const std::size_t used = notificationCharacterCount(fixed);
    // The comparison comes first because the subtraction is unsigned: with more characters used
    // than kPostBudget it would wrap to a huge allowance instead of 0. After a fixed text of 40
    // characters, the player has kPostBudget - 40 left.
    const unsigned left = used >= OFSendSocialNotificationSubmitTextCell::kPostBudget
                              ? 0
                              : OFSendSocialNotificationSubmitTextCell::kPostBudget - static_cast<unsigned>(used);
    if (!mSubmitTextCell) return;
    mSubmitTextCell->setMaxMessageCharacters(left);
    // An empty original message leaves the field as it is, so text already typed is not erased. A
    // longer one is cut to the characters left, the same limit that the cell applies to typing.
    if (!originalMessage.empty() && mSubmitTextCell->message())
        mSubmitTextCell->message()->setText(notificationCharacterCount(originalMessage) > left ? firstCharacters(originalMessage, left)
                                                                                  : originalMessage);
}

void OFSendSocialNotificationController::setImageName(const std::string& imageName, const std::string& linkedUrl) {
    // Loads the view so that the submit cell exists before it is asked to look up the picture.
    view();
    // Each call replaces the whole notification, so a picture URL set on the previous one is lost.
    // The text stays empty until send() fills it in.
    mNotification = Ref<OFSocialNotification>::adopt(NSMake<OFSocialNotification>(
        [&](OFSocialNotification* n) { return n->initWithText("", imageName, linkedUrl); }));
    if (mSubmitTextCell) mSubmitTextCell->setSocialNotificationImageName(imageName);
}

void OFSendSocialNotificationController::setImageType(const std::string& imageType, const std::string& imageId,
                                                      const std::string& linkedUrl) {
    // Sets just the notification's data; the picture in the submit cell is left alone. setImageUrl
    // is the call that shows one for this kind of image.
    mNotification = Ref<OFSocialNotification>::adopt(NSMake<OFSocialNotification>(
        [&](OFSocialNotification* n) { return n->initWithText("", imageType, imageId, linkedUrl); }));
}

void OFSendSocialNotificationController::setImageUrl(const std::string& url, const std::string& defaultImage) {
    // The URL is stored on an existing notification, so one of the two setters above has to run
    // first; otherwise the call logs a warning and changes nothing.
    if (!mNotification) {
        OFLog(kOFLogRankDiagnostic,
              "Warning: call setImageUrl after setImageName:linkedUrl or setImageType:imageId:linkedUrl: on "
              "OFSendSocialNotificationController");
        return;
    }
    view();
    mNotification->setImageUrl(url);
    if (!mSubmitTextCell) return;
    // The default picture is set before the URL, so it is in place by the time the icon is told
    // what to load. An empty argument skips its step.
    if (!defaultImage.empty()) mSubmitTextCell->setDefaultImageName(defaultImage);
    if (!url.empty()) mSubmitTextCell->setIconUrl(url);
}

// --- the rows ------------------------------------------------------------------------------

void OFSendSocialNotificationController::viewWillAppear(bool animated) {
    OFTableControllerHelper::viewWillAppear(animated);
    if (!isViewLoaded()) return;
    // Decides the check marks for the rows about to be built. kCheckEveryNetwork checks both;
    // kTwitter gives mInitChecked = {false, true}; kKeepCheckMarks copies what the present rows
    // show.
    if (mOnlyCheckNetwork != kKeepCheckMarks) {
        for (int n : {kFacebook, kTwitter})
            mInitChecked[n] = mOnlyCheckNetwork == kCheckEveryNetwork || mOnlyCheckNetwork == n;
    } else {
        // The rows must be read before the reload, because doIndexActionOnSuccessInvocation drops
        // the sections. If a row is already gone, its last stored value in mInitChecked stays in
        // force.
        for (int n : {kFacebook, kTwitter})
            if (OFSendSocialNotificationCell* row = networkRow(n)) mInitChecked[n] = row->checked();
    }
    _refreshData();
}

NSObject* OFSendSocialNotificationController::getService() { return OFUsersCredentialService::sharedInstance(); }

void OFSendSocialNotificationController::doIndexActionOnSuccessInvocation(OFInvocation* success,
                                                                          OFInvocation* failure) {
    // With the sections gone, networkRow returns nullptr until _onDataLoaded has built new rows,
    // so no old row can be read or posted to in the meantime.
    setSections(nullptr);
    OFUsersCredentialService::getIndex(success, failure, true);
}

// Finds the row by its network number and not by its position, because the first cell of the
// section is the submit cell or a notice. The dynamic_cast skips those.
OFSendSocialNotificationCell* OFSendSocialNotificationController::networkRow(int network) {
    NSMutableArray* all = sections();
    if (!all || all->count() == 0) return nullptr;
    auto* section = dynamic_cast<OFTableSectionDescription*>(all->objectAtIndex(0));
    NSMutableArray* cells = section ? section->staticCells() : nullptr;
    if (!cells) return nullptr;
    for (NSObject* o : *cells)
        if (auto* row = dynamic_cast<OFSendSocialNotificationCell*>(o); row && row->networkType() == network)
            return row;
    return nullptr;
}

void OFSendSocialNotificationController::_onDataLoaded(OFPaginatedSeries* data, bool) {
    bool twitter = false, facebook = false;
    // The reply's first section holds the credentials; a plain series is one.
    OFPaginatedSeries* page = data;
    // Accepts both shapes of reply: if the first object is a section, its page is searched,
    // otherwise the series itself. Null or empty data leaves both flags false, so the screen
    // offers linking for both networks.
    if (data && data->count() > 0)
        if (auto* first = dynamic_cast<OFTableSectionDescription*>(data->objectAtIndex(0))) page = first->page();
    if (page)
        for (NSObject* o : *page->objects())
            if (auto* credential = dynamic_cast<OFUsersCredential*>(o)) {
                twitter = twitter || credential->isTwitter();
                facebook = facebook || credential->isFacebook();
            }
    NSMutableArray* cells = NSMutableArray::array();
    if (twitter || facebook) {
        // The same submit cell is put back on each reload, so a message already typed survives it.
        // With no network linked the cell is left out of the list but still held by
        // mSubmitTextCell.
        if (mSubmitTextCell) cells->addObject(mSubmitTextCell.get());
    } else {
        if (UIBarButtonItem* item = sendButton()) item->setEnabled(false);
        if (UITableViewCell* none = OFControllerLoaderObjC::loader()->loadCell("NotConnectedToSocialNetwork"))
            cells->addObject(none);
    }
    // Both rows are created whether linked or not; the last argument decides which look they take.
    // The order of these two calls is the order on screen.
    createCell(cells, kTwitter, "Connect to Twitter", "Post to Twitter", "OFConnectToTwitter.png",
               "OFConnectedToTwitter.png", twitter);
    createCell(cells, kFacebook, "Connect to Facebook", "Post to Facebook", "OFConnectToFacebook.png",
               "OFConnectedToFacebook.png", facebook);
    NSMutableArray* all = NSMutableArray::array();
    all->addObject(OFTableSectionDescription::sectionWithTitleAndStaticCells("", cells));
    setSections(all);
    _reloadTableData();
    // Has to follow setSections, since it finds the rows through networkRow.
    activateSendButton();
    // If the caller asked for one network and it is not linked, its login screen opens without a
    // tap.
    if (mOnlyCheckNetwork == kTwitter && !twitter) _launchTwitterLoginFlow();
    else if (mOnlyCheckNetwork == kFacebook && !facebook) _launchFacebookLoginFlow();
    // The request counts for one load. Without this reset, coming back from the login screen
    // unlinked would open it again, and the player's check marks would be overwritten on each
    // appearance.
    mOnlyCheckNetwork = kKeepCheckMarks;
}

void OFSendSocialNotificationController::createCell(NSMutableArray* cells, int type, const std::string& connectText,
                                                    const std::string& postText, const std::string& connectImageName,
                                                    const std::string& connectedIconName, bool connected) {
    auto* cell = dynamic_cast<OFSendSocialNotificationCell*>(
        OFControllerLoaderObjC::loader()->loadCell("SendSocialNotification"));
    if (!cell) return;
    if (cell->connectToNeworkLabel()) cell->connectToNeworkLabel()->setText(connectText);
    if (cell->postToNetworkLabel()) cell->postToNetworkLabel()->setText(postText);
    if (cell->connectToNetworkImage())
        cell->connectToNetworkImage()->setImage(connectImageName.empty() ? nullptr
                                                                         : OFImageLoader::loadImage(connectImageName));
    if (cell->connectedNetworkIcon())
        cell->connectedNetworkIcon()->setImage(connectedIconName.empty() ? nullptr
                                                                         : OFImageLoader::loadImage(connectedIconName));
    // type is used as an index into the two-element mInitChecked, so it must be kFacebook (0) or
    // kTwitter (1). A row that is not linked gets its mark as well, and so shows up checked once
    // the network has been linked.
    cell->setChecked(mInitChecked[type]);
    cell->setNetworkType(type);
    cell->setConnectedToNetwork(connected);
    cells->addObject(cell);
}

void OFSendSocialNotificationController::configureCell(OFTableCellHelper* cell, bool leading, bool trailing,
                                                       bool odd) {
    // The submit cell skips the base styling and keeps the backgrounds given to it in
    // ensureSubmitCell.
    if (cell && cell == static_cast<OFTableCellHelper*>(mSubmitTextCell.get())) return;
    OFTableControllerHelper::configureCell(cell, leading, trailing, odd);
}

void OFSendSocialNotificationController::onCellWasClicked(NSObject* resource, NSIndexPath* indexPathInTable) {
    if (!indexPathInTable || indexPathInTable->section() != 0) return;
    // The rows are static cells: the base hands no resource for them.
    auto* row = dynamic_cast<OFSendSocialNotificationCell*>(resource);
    OFTableSectionDescription* section = getSectionForIndexPath(indexPathInTable);
    NSMutableArray* cells = section ? section->staticCells() : nullptr;
    const auto index = static_cast<unsigned>(indexPathInTable->row());
    // Falls back to the cell at the tapped position. The index is checked first, as the sections
    // may have changed since the tap; a tap on the submit cell or the notice gives no row and ends
    // below.
    if (!row && cells && index < cells->count())
        row = dynamic_cast<OFSendSocialNotificationCell*>(cells->objectAtIndex(index));
    if (!row) return;
    // A linked row toggles its mark; one that is not linked starts its login flow and keeps its
    // mark.
    if (row->connectedToNetwork()) {
        row->setChecked(!row->checked());
        // Rows rebuilt by a reload still in flight keep the player's choice.
        if (row->networkType() == kFacebook || row->networkType() == kTwitter)
            mInitChecked[row->networkType()] = row->checked();
        tableView()->deselectRowAtIndexPath(indexPathInTable, true);
    } else if (row->networkType() == kFacebook) {
        _launchFacebookLoginFlow();
    } else if (row->networkType() == kTwitter) {
        _launchTwitterLoginFlow();
    }
    activateSendButton();
}

void OFSendSocialNotificationController::activateSendButton() {
    bool any = false;
    // Send needs at least one row that is both checked and linked. A checked row that is not
    // linked does not count, and with no rows built the button is disabled.
    for (int n : {kTwitter, kFacebook})
        if (OFSendSocialNotificationCell* row = networkRow(n)) any = any || (row->checked() && row->connectedToNetwork());
    if (UIBarButtonItem* item = sendButton()) item->setEnabled(any);
}

// --- linking ------------------------------------------------------------------------------

void OFSendSocialNotificationController::launchLogin(const char* name, bool postingPermission) {
    UIViewController* login = OFControllerLoaderObjC::loader()->load(name);
    if (!login || !navigationController()) return;
    // Each option is passed by selector and only if the screen has the setter, so a screen that
    // lacks one is still pushed. Without a navigation controller nothing happens.
    if (login->respondsToSelector(sel("setAddingAdditionalCredential:")))
        login->performSelector(sel("setAddingAdditionalCredential:"), NSArg(true));
    if (login->respondsToSelector(sel("setControllerToPopTo:")))
        login->performSelector(sel("setControllerToPopTo:"), NSArg(static_cast<NSObject*>(this)));
    if (postingPermission && login->respondsToSelector(sel("setGetPostingPermission:")))
        login->performSelector(sel("setGetPostingPermission:"), NSArg(true));
    navigationController()->pushViewController(login, true);
}

void OFSendSocialNotificationController::_launchTwitterLoginFlow() { launchLogin("TwitterAccountLogin", false); }
void OFSendSocialNotificationController::_launchFacebookLoginFlow() { launchLogin("FacebookAccountLogin", true); }

// --- sending ------------------------------------------------------------------------------

void OFSendSocialNotificationController::send() {
    UIBarButtonItem* item = sendButton();
    // The keyboard's Send key comes here too, even while the button is disabled. In that case the
    // keyboard is closed and nothing is sent.
    if (!item || !item->isEnabled()) {
        if (mSubmitTextCell && mSubmitTextCell->message()) mSubmitTextCell->message()->resignFirstResponder();
        return;
    }
    // Disabled while the request is out, so a second tap or return key takes the early exit above
    // and does not post twice.
    item->setEnabled(false);
    const std::string fixed = mSubmitTextCell && mSubmitTextCell->prePopulatedText()
                                  ? mSubmitTextCell->prePopulatedText()->text()
                                  : std::string();
    const std::string message =
        mSubmitTextCell && mSubmitTextCell->message() ? mSubmitTextCell->message()->text() : std::string();
    const std::string text = fixed + "  " + message;
    // An existing notification is reused because it carries the picture and link set by the
    // caller. Its networks are cleared first, or a retry would still include those of the earlier
    // attempt, even if now unchecked.
    if (mNotification) {
        mNotification->clearSendToNetworks();
        mNotification->setText(text);
    } else {
        mNotification = Ref<OFSocialNotification>::adopt(
            NSMake<OFSocialNotification>([&](OFSocialNotification* n) { return n->initWithText(text); }));
    }
    for (int n : {kTwitter, kFacebook})
        if (OFSendSocialNotificationCell* row = networkRow(n); row && row->checked() && row->connectedToNetwork())
            mNotification->addSendToNetwork(n);
    OFSocialNotificationService::sendSocialNotification(mNotification.get(),
                                                        OFInvocation::invocationForTarget(this, sel("_sendSuccess")),
                                                        OFInvocation::invocationForTarget(this, sel("_sendFailure:")));
}

void OFSendSocialNotificationController::_sendSuccess() {
    OFSocialNotificationApi::sendSuccess();
    dismiss();
}

void OFSendSocialNotificationController::dismiss() {
    // Closes either the whole dashboard or just this screen. Both a successful post and a
    // cancelled permission screen end here.
    if (mDismissDashboardWhenSent) {
        VuzoVedev::dismissDashboard();
        return;
    }
    if (UINavigationController* nav = navigationController()) nav->popViewControllerAnimated(true);
}

void OFSendSocialNotificationController::_sendFailure(NSObject* object) {
    auto* loader = dynamic_cast<OFOAuthAPIRequestLoader*>(object);
    NSData* body = loader ? loader->data() : nullptr;
    OFXmlElement* root = body ? OFXmlElement::elementWithData(body) : nullptr;
    OFOAuthURLResponse* response = loader ? loader->oauthResponse() : nullptr;
    // If the object is no loader or there is no response, the status is 0, which takes the general
    // failure branch below.
    const int status = response && response->urlResponse() ? response->urlResponse()->statusCode() : 0;
    const bool errors = root && root->name() == "errors";
    if (status != 430) {
        OFXmlElement* error = errors ? root->getChildWithName("error") : nullptr;
        NSDictionary* attributes = error ? error->attributes() : nullptr;
        auto* reason = attributes ? dynamic_cast<NSString*>(attributes->objectForKey("reason")) : nullptr;
        // The server's reason is shown as plain text: the alert draws no markup.
        if (reason)
            UIAlertView::alertWithTitle("", "Social post failed: " + reason->string(), nullptr, "Ok", {})->show();
        // Reported even when the server gave no reason and no alert was shown.
        OFSocialNotificationApi::sendFailure();
        return;
    }
    if (errors) {
        // True if the child exists and its text is exactly "extended_credentials". Such a
        // FbconnectCredential child sets the Facebook flag; the two flags are set independently,
        // so one reply can ask for both.
        auto needs = [&](const char* child) {
            OFXmlElement* e = root->getChildWithName(child);
            return e && e->value() && *e->value() == "extended_credentials";
        };
        if (needs("FbconnectCredential")) mNeedCredentialsForNetwork[kFacebook] = true;
        if (needs("TwitterCredential")) mNeedCredentialsForNetwork[kTwitter] = true;
    }
    _getNextCredential();
}

// Moves the cursor to the next flagged network and opens its permission screen. Returns true when
// none is left, and false when a screen was opened or could not be. With flags {false, true} the
// cursor goes from 0 to 1 and the Twitter screen is loaded.
bool OFSendSocialNotificationController::_getNextCredential() {
    // The range test must come first: it keeps the cursor from indexing past the two flags once it
    // reaches 2.
    while (mCurrentGettingCredentialForNetwork <= kTwitter &&
           !mNeedCredentialsForNetwork[mCurrentGettingCredentialForNetwork])
        ++mCurrentGettingCredentialForNetwork;
    if (mCurrentGettingCredentialForNetwork > kTwitter) return true;
    const char* name = mCurrentGettingCredentialForNetwork == kFacebook ? "FacebookExtendedCredential"
                                                                        : "TwitterExtendedCredential";
    UIViewController* screen = OFControllerLoaderObjC::loader()->load(name);
    auto* asker = dynamic_cast<OFExtendedCredentialController*>(screen);
    if (!asker) {
        // Nobody can ask for it: as if asking had failed.
        _extendedCredentialsFailure();
        return false;
    }
    // Stored before the request starts, because the callbacks clear this field; an answer that
    // came at once would otherwise be followed by a stale assignment.
    mCurrentExtendedCredentialsController = screen;
    asker->getExtendedCredentials(OFInvocation::invocationForTarget(this, sel("_extendedCredentialsSuccess")),
                                  OFInvocation::invocationForTarget(this, sel("_extendedCredentialsFailure")),
                                  OFInvocation::invocationForTarget(this, sel("_extendedCredentialsCancel")));
    return false;
}

void OFSendSocialNotificationController::_extendedCredentialsSuccess() {
    mCurrentExtendedCredentialsController = nullptr;
    // Clearing the flag is what lets _getNextCredential step past this network. With both flagged,
    // Facebook's success leads to the Twitter screen, and Twitter's success moves the cursor to 2
    // and the post goes out again.
    if (mCurrentGettingCredentialForNetwork <= kTwitter)
        mNeedCredentialsForNetwork[mCurrentGettingCredentialForNetwork] = false;
    if (_getNextCredential()) {
        // send() left the button disabled and returns early in that state, so it has to be enabled
        // before the repeat.
        if (UIBarButtonItem* item = sendButton()) item->setEnabled(true);
        send();
    }
}

void OFSendSocialNotificationController::_extendedCredentialsFailure() {
    mCurrentExtendedCredentialsController = nullptr;
    // Drops the other network's request as well, so the next attempt starts with a clean round.
    // The button is enabled again to let the player retry.
    _clearNeedingExtendedCredentials();
    if (UIBarButtonItem* item = sendButton()) item->setEnabled(true);
}

void OFSendSocialNotificationController::_extendedCredentialsCancel() {
    mCurrentExtendedCredentialsController = nullptr;
    dismiss();
}

void OFSendSocialNotificationController::_clearNeedingExtendedCredentials() {
    mNeedCredentialsForNetwork[kFacebook] = mNeedCredentialsForNetwork[kTwitter] = false;
    // The cursor only moves forward during a round, so it must go back to 0 for Facebook to be
    // considered again.
    mCurrentGettingCredentialForNetwork = 0;
}
