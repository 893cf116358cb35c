/*
 * Collects the people to invite and passes them on to the compose screen. A tap on a row pushes a
 * picker; updateSelectedType() takes a picker's result, keeps a copy per type and refreshes the
 * row's count. Each appearance also requests the invite definition, which fills the header once
 * both are there, in whichever order they come. advance() joins the two selections, adds the
 * definition and an invocation that closes the flow, and pushes the compose screen. customLoader()
 * has to set the identifier before the first appearance, because the request depends on it.
 */
#include "OFSelectInviteTypeController.h"

#include "Foundation/NSDictionary.h"
#include "Foundation/NSIndexPath.h"
#include "Foundation/NSString.h"
#include "OFControllerLoaderObjC.h"
#include "OFFramedNavigationController.h"
#include "OFImageLoader.h"
#include "OFImageView.h"
#include "OFInviteDefinition.h"
#include "OFInviteFriendsController.h"
#include "OFInviteService.h"
#include "OFInvocation.h"
#include "OFPaginatedSeries.h"
#include "OFSelectContactsToInviteController.h"
#include "OFSelectFriendsToInviteController.h"
#include "OFSelectInviteTypeCell.h"
#include "OFSelectInviteTypeHeaderController.h"
#include "OFTableSectionDescription.h"
#include "UIKit/UIAlertView.h"
#include "UIKit/UIBarButtonItem.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UINavigationItem.h"
#include "UIKit/UITableView.h"
#include "VuzoVedev.h"

// Rows, buttons and invocations reach these methods by name. A row selector missing here would
// make its tap do nothing, because onCellWasClicked() asks respondsToSelector() first.
NS_IMPLEMENT_CLASS(OFSelectInviteTypeController, OFTableStaticControllerHelper,
    cls.method("customLoader:", &OFSelectInviteTypeController::customLoader);
    cls.method("advance", &OFSelectInviteTypeController::advance);
    cls.method("inviteVuzoVedevFriends", &OFSelectInviteTypeController::inviteVuzoVedevFriends);
    cls.method("inviteContacts", &OFSelectInviteTypeController::inviteContacts);
    cls.method("didGetInviteDefinition:", &OFSelectInviteTypeController::didGetInviteDefinition);
    cls.method("didFailGetInviteDefinition", &OFSelectInviteTypeController::didFailGetInviteDefinition);
    cls.method("dismissDashboard", &OFSelectInviteTypeController::dismissDashboard);
    cls.method("_closeWith:poppingTo:", &OFSelectInviteTypeController::_closeByPoppingTo);
    cls.method("_closeByPoppingToRoot", &OFSelectInviteTypeController::_closeByPoppingToRoot);
)

OFSelectInviteTypeController* OFSelectInviteTypeController::inviteTypeControllerWithInviteIdentifier(
    const std::string& identifier) {
    // customLoader() reads the identifier back under this same key.
    NSDictionary* params = NSDictionary::dictionaryWithObject(NSString::stringWithString(identifier), "invite_id");
    return dynamic_cast<OFSelectInviteTypeController*>(
        OFControllerLoaderObjC::loader()->load("SelectInviteType", params, nullptr));
}

OFSelectInviteTypeController::~OFSelectInviteTypeController() = default;

void OFSelectInviteTypeController::_setUpNavigation() {
    setTitle("Invite");
    // Runs from customLoader() and again from viewDidLoad(); a button already in place is kept.
    if (!navigationItem()->rightBarButtonItem())
        navigationItem()->setRightBarButtonItem(
            UIBarButtonItem::titled("Invite", UIBarButtonItemStylePlain, this, sel("advance")));
}

void OFSelectInviteTypeController::customLoader(NSObject* params) {
    _setUpNavigation();
    auto* dictionary = NSCast<NSDictionary>(params);
    auto* identifier = dictionary ? NSCast<NSString>(dictionary->objectForKey("invite_id")) : nullptr;
    // An empty identifier means the game's primary definition.
    mInviteId = identifier ? identifier->string() : std::string();
}

void OFSelectInviteTypeController::openAsModal() {
    // This button also decides how the flow ends later: makeCloseInvocation() reuses its target
    // and action, so the compose screen closes the dashboard as Cancel does.
    navigationItem()->setLeftBarButtonItem(
        UIBarButtonItem::systemItem(UIBarButtonSystemItemCancel, this, sel("dismissDashboard")));
    auto* framed = NSMakeAutoreleased<OFFramedNavigationController>(
        [this](OFFramedNavigationController* n) { return n->initWithRootViewController(this); });
    if (framed) VuzoVedev::presentRootControllerWithModal(framed);
}

void OFSelectInviteTypeController::dismissDashboard() { VuzoVedev::dismissDashboard(); }

// --- selections ---------------------------------------------------------------------------

NSArray* OFSelectInviteTypeController::getSelectedListForType(int type) const {
    // The type is an index into mSelected, so other values are refused with null. A known type
    // with nothing chosen gives an empty array, which lets advance() count without a null check.
    if (type != kInviteTypeFriends && type != kInviteTypeContacts) return nullptr;
    return mSelected[type] ? static_cast<NSArray*>(mSelected[type].get()) : NSArray::array();
}

void OFSelectInviteTypeController::updateSelectedType(int type, NSArray* list) {
    if (type != kInviteTypeFriends && type != kInviteTypeContacts) return;
    // Copied, so later changes to the picker's array do not reach this one; a null list clears the
    // selection and the row shows 0.
    mSelected[type] = list ? NSMutableArray::arrayWithArray(list) : NSMutableArray::array();
    updateCell(mCells[type], static_cast<int>(mSelected[type]->count()));
}

void OFSelectInviteTypeController::updateCell(OFSelectInviteTypeCell* cell, int count) {
    if (cell) cell->setSelectedCount(count);
}

OFSelectInviteTypeCell* OFSelectInviteTypeController::cellForType(int type) const {
    return type == kInviteTypeFriends || type == kInviteTypeContacts ? mCells[type].get() : nullptr;
}

// --- the list -----------------------------------------------------------------------------

void OFSelectInviteTypeController::viewDidLoad() {
    _setUpNavigation();
    OFTableStaticControllerHelper::viewDidLoad();
}

OFSelectInviteTypeCell* OFSelectInviteTypeController::createCell(int type, const std::string& title,
                                                                 const std::string& iconName,
                                                                 const std::string& selector) {
    auto* cell = dynamic_cast<OFSelectInviteTypeCell*>(loadCell("SelectInviteType"));
    if (!cell) return nullptr;
    if (cell->titleLabel()) cell->titleLabel()->setText(title);
    cell->setCreateControllerSelector(selector);
    if (cell->iconView()) cell->iconView()->setImage(iconName.empty() ? nullptr : OFImageLoader::loadImage(iconName));
    // A rebuilt row starts from the current selection: with two friends chosen it reads "2 Friends
    // Selected" at once, not 0.
    NSArray* selected = getSelectedListForType(type);
    updateCell(cell, selected ? static_cast<int>(selected->count()) : 0);
    mCells[type] = cell;
    return cell;
}

NSMutableArray* OFSelectInviteTypeController::buildTableSectionDescriptions() {
    NSMutableArray* cells = NSMutableArray::array();
    // A row that fails to load is left out, which moves the next one up; taps still work because
    // the action travels with the cell, not with the row number.
    if (auto* c = createCell(kInviteTypeFriends, "Rivor Friends", "OFSelectInviteTypeLeaf.png", "inviteVuzoVedevFriends"))
        cells->addObject(c);
    if (auto* c = createCell(kInviteTypeContacts, "Contacts", "OFSelectInviteTypePhone.png", "inviteContacts"))
        cells->addObject(c);
    NSMutableArray* sections = NSMutableArray::array();
    sections->addObject(OFTableSectionDescription::sectionWithTitleAndStaticCells("Select Friends To Invite", cells));
    return sections;
}

UIView* OFSelectInviteTypeController::tableViewViewForHeaderInSection(UITableView*, long index) {
    if (!mSections || index < 0 || index >= static_cast<long>(mSections->count())) return nullptr;
    auto* section = dynamic_cast<OFTableSectionDescription*>(mSections->objectAtIndex(static_cast<unsigned>(index)));
    if (!section) return nullptr;
    // Built once and kept in the section, since the height is worked out through this method too
    // and has to come from the same view.
    if (!section->headerView()) section->setHeaderView(createPlainTableSectionHeader(index));
    return section->headerView();
}

float OFSelectInviteTypeController::tableViewHeightForHeaderInSection(UITableView* table, long index) {
    UIView* header = tableViewViewForHeaderInSection(table, index);
    return header ? header->frame().size.height : 0;
}

void OFSelectInviteTypeController::onCellWasClicked(NSObject*, NSIndexPath* path) {
    if (!path || path->section() != 0 || !mSections || mSections->count() == 0) return;
    auto* section = dynamic_cast<OFTableSectionDescription*>(mSections->objectAtIndex(0));
    // The negative check comes before the cast, as a row of -1 would turn into a huge unsigned
    // index.
    if (!section || !section->staticCells() || path->row() < 0 ||
        static_cast<unsigned>(path->row()) >= section->staticCells()->count())
        return;
    auto* cell = dynamic_cast<OFSelectInviteTypeCell*>(section->staticCells()->objectAtIndex(static_cast<unsigned>(path->row())));
    // The action may lead to this screen's release, and the table is still needed afterwards.
    Ref<OFSelectInviteTypeController> keep(this);
    if (cell && !cell->createControllerSelector().empty()) {
        const SEL selector = sel(cell->createControllerSelector().c_str());
        if (respondsToSelector(selector)) performSelector(selector);
    }
    tableView()->deselectRowAtIndexPath(path, true);
}

// Header and definition arrive independently. When the header comes last, the definition already
// held is applied here; when it comes first, didGetInviteDefinition() does it.
void OFSelectInviteTypeController::onTableHeaderCreated(UIViewController* header) {
    mHeader = dynamic_cast<OFSelectInviteTypeHeaderController*>(header);
    if (mHeader) {
        // Loads the view so that the label exists; its text stays empty until a definition
        // supplies one.
        mHeader->view();
        if (mHeader->enticeLabel()) mHeader->enticeLabel()->setText("");
    }
    if (mDefinition) applyDefinitionToHeader();
}

void OFSelectInviteTypeController::applyDefinitionToHeader() {
    if (!mHeader || !mDefinition) return;
    // An empty address keeps the current icon, while the text is replaced even by an empty one.
    if (!mDefinition->inviteIconURL().empty() && mHeader->inviteIcon())
        mHeader->inviteIcon()->setImageUrl(mDefinition->inviteIconURL());
    if (mHeader->enticeLabel()) mHeader->enticeLabel()->setText(mDefinition->senderIncentiveText());
}

// --- the definition -----------------------------------------------------------------------

void OFSelectInviteTypeController::viewWillAppear(bool animated) {
    OFTableStaticControllerHelper::viewWillAppear(animated);
    // Coming back from a picker runs this again; the definition held so far stays in use until a
    // new one replaces it.
    showLoadingScreen();
    OFInvocation* success = OFInvocation::invocationForTarget(this, sel("didGetInviteDefinition:"));
    OFInvocation* failure = OFInvocation::invocationForTarget(this, sel("didFailGetInviteDefinition"));
    if (!mInviteId.empty()) OFInviteService::getInviteDefinition(mInviteId, success, failure);
    else OFInviteService::getDefaultInviteDefinitionForApplication(success, failure);
}

void OFSelectInviteTypeController::didGetInviteDefinition(NSObject* data) {
    // A screen closed before the answer does nothing with it.
    if (!navigationController()) return;
    auto* series = dynamic_cast<OFPaginatedSeries*>(data);
    OFInviteDefinition* definition = nullptr;
    // The first definition in the series wins. A failed cast resets the variable to null, so a
    // series without a definition ends in the failure path, as does a reply that is not a series.
    if (series)
        for (NSObject* object : *series)
            if ((definition = dynamic_cast<OFInviteDefinition*>(object))) break;
    if (!definition) {
        didFailGetInviteDefinition();
        return;
    }
    hideLoadingScreen();
    mDefinition = definition;
    applyDefinitionToHeader();
}

// An earlier definition stays in place, and advance() passes on whatever is held, null included.
void OFSelectInviteTypeController::didFailGetInviteDefinition() { hideLoadingScreen(); }

// --- going on -----------------------------------------------------------------------------

void OFSelectInviteTypeController::inviteVuzoVedevFriends() {
    UINavigationController* nav = navigationController();
    auto* picker = OFSelectFriendsToInviteController::inviteController(this, getSelectedListForType(kInviteTypeFriends));
    if (nav && picker) nav->pushViewController(picker, true);
}

void OFSelectInviteTypeController::inviteContacts() {
    UINavigationController* nav = navigationController();
    auto* picker = OFSelectContactsToInviteController::inviteController(this, mAddedContacts,
                                                                        getSelectedListForType(kInviteTypeContacts));
    if (nav && picker) nav->pushViewController(picker, true);
}

// Picks how the compose screen closes the flow: the left button's own action if there is one, else
// a pop to the screen below this one, else a pop to the root.
OFInvocation* OFSelectInviteTypeController::makeCloseInvocation() {
    if (UIBarButtonItem* cancel = navigationItem()->leftBarButtonItem())
        return OFInvocation::invocationForTarget(cancel->target(), cancel->action());
    UINavigationController* nav = navigationController();
    UIViewController* below = nullptr;
    if (nav) {
        UIViewController* previous = nullptr;
        for (UIViewController* c : nav->viewControllers()) {
            // With a stack of A, B and this screen, previous is B when the loop gets here, so
            // below becomes B. If this screen is the root, previous is still null and so is below.
            if (c == this) below = previous;
            previous = c;
        }
    }
    // The screen below travels as the user parameter and comes in as the second argument of
    // _closeByPoppingTo().
    if (below) return OFInvocation::invocationForTargetWithUserParam(this, sel("_closeWith:poppingTo:"), below);
    return OFInvocation::invocationForTarget(this, sel("_closeByPoppingToRoot"));
}

void OFSelectInviteTypeController::_closeByPoppingTo(NSObject*, NSObject* controller) {
    auto* target = dynamic_cast<UIViewController*>(controller);
    UINavigationController* nav = navigationController();
    if (nav && target) nav->popToViewController(target, true);
}

void OFSelectInviteTypeController::_closeByPoppingToRoot() {
    if (UINavigationController* nav = navigationController()) nav->popToRootViewControllerAnimated(true);
}

void OFSelectInviteTypeController::advance() {
    NSArray* friends = getSelectedListForType(kInviteTypeFriends);
    NSArray* contacts = getSelectedListForType(kInviteTypeContacts);
    // One person of either kind is enough; with none, the alert is shown and this screen stays.
    if (friends->count() == 0 && contacts->count() == 0) {
        UIAlertView::alertWithTitle("No Friends Selected", "You must select at least one friend to invite.", nullptr,
                                    "OK", {})
            ->show();
        return;
    }
    // A new array, so that the stored selections stay separate. Friends come first: two friends
    // and one contact give three entries with the contact last.
    NSMutableArray* everyone = NSMutableArray::arrayWithArray(friends);
    everyone->addObjectsFromArray(contacts);
    auto* compose = dynamic_cast<OFInviteFriendsController*>(OFControllerLoaderObjC::loader()->load("InviteFriends"));
    if (!compose) return;
    compose->setSelectedUsers(everyone);
    compose->setDefinition(mDefinition);
    // Made before the push, from this screen's own left button and its own place in the stack.
    compose->setCloseInvocation(makeCloseInvocation());
    if (UINavigationController* nav = navigationController()) nav->pushViewController(compose, true);
}
