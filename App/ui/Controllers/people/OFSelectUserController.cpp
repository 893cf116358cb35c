/*
 * Supplies OFUser rows to the base table controller, from OFUserService's lookup for this device
 * or from an array given to replaceUsers. _onDataLoaded wraps the rows in one titled section
 * unless the widget hides its header. The widget is reached through a raw owner pointer, which is
 * asked for its flags and told of taps; without an owner the header shows, editing is allowed and
 * taps are dropped. Deleting a row also tells the server, and the loading overlay is a view this
 * controller adds and removes itself.
 */
#include "OFSelectUserController.h"

#include "Foundation/NSStringFormat.h"
#include "OFControllerLoaderObjC.h"
#include "OFPaginatedSeries.h"
#include "OFProvider.h"
#include "OFQueryStringWriter.h"
#include "OFSelectUserWidget.h"
#include "OFTableSectionDescription.h"
#include "OFUser.h"
#include "OFUserService.h"
#include "UIKit/UIActivityIndicatorView.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIDevice.h"
#include "UIKit/UILabel.h"
#include "VuzoVedev.h"

NS_IMPLEMENT_CLASS(OFSelectUserController, OFTableSequenceControllerHelper)

OFSelectUserController::~OFSelectUserController() {
    // The superview holds its own reference to the overlay, so without this the overlay could stay
    // on screen after the controller is gone.
    hideLoadingScreen();
    mOwner = nullptr;
}

bool OFSelectUserController::headerHidden() const { return mOwner && mOwner->hideHeader(); }

void OFSelectUserController::replaceUsers(NSArray* users) {
    // A null array is treated as an empty one, and false marks the data as a full load rather than
    // an addition to the rows already there.
    _onDataLoaded(OFPaginatedSeries::paginatedSeriesFromArray(users ? users : NSArray::array()), false);
}

void OFSelectUserController::populateResourceControllerMap(OFResourceControllerMap& map) {
    map[OFUser::staticClass()] = "User";
}

NSObject* OFSelectUserController::getService() { return OFUserService::sharedInstance(); }

void OFSelectUserController::doIndexActionOnSuccessInvocation(OFInvocation* success, OFInvocation* failure) {
    OFUserService::findUsersForLocalDevice(success, failure);
}

void OFSelectUserController::_onDataLoaded(OFPaginatedSeries* series, bool incremental) {
    // Five users become a series of one section that holds the five. usePlainTableSectionHeaders
    // uses the same headerHidden test, so the shape of the data and the answer about headers
    // agree.
    if (!headerHidden()) {
        OFTableSectionDescription* section = OFTableSectionDescription::sectionWithTitle(kSectionTitle, series);
        series = OFPaginatedSeries::paginatedSeriesWithObject(section);
    }
    OFTableSequenceControllerHelper::_onDataLoaded(series, incremental);
}

bool OFSelectUserController::usePlainTableSectionHeaders() { return !headerHidden(); }

UIView* OFSelectUserController::createPlainTableSectionHeader(long index) {
    // Negative indexes are refused before the cast to unsigned below, which would turn -1 into a
    // huge index.
    if (!mSections || index < 0 || index >= static_cast<long>(mSections->count())) return nullptr;
    auto* section = dynamic_cast<OFTableSectionDescription*>(mSections->objectAtIndex(static_cast<unsigned>(index)));
    if (!section || section->title().empty()) return nullptr;
    UIView* header = OFControllerLoaderObjC::loader()->loadView("SelectUserWidgetHeader", this);
    // The title label is found by tag 1 in the loaded layout. If the layout or the label is
    // missing, no text is set, and a missing layout gives a null header.
    if (auto* label = dynamic_cast<UILabel*>(header ? header->viewWithTag(1) : nullptr)) label->setText(section->title());
    return header;
}

void OFSelectUserController::onCellWasClicked(NSObject* resource, NSIndexPath*) {
    auto* user = dynamic_cast<OFUser*>(resource);
    if (user && mOwner) mOwner->clickedUser(user);
}

// True without an owner: editing is refused only when a widget is attached and disallows it.
bool OFSelectUserController::allowEditing() { return !(mOwner && mOwner->disallowEdit()); }

std::string OFSelectUserController::getResourceDeletePromptText(NSObject* resource) {
    auto* user = dynamic_cast<OFUser*>(resource);
    const std::string name = user ? user->name() : std::string();
    // The name is passed twice, once for each %@. As an argument it is inserted as text, so a
    // percent sign in it is not read as a format.
    return NSFormat("You are about to remove %@ from this device. If %@ is not secured then the account will be lost!",
                    name, name);
}

void OFSelectUserController::onResourceWasDeleted(NSObject* resource) {
    auto* user = dynamic_cast<OFUser*>(resource);
    OFProvider* provider = VuzoVedev::provider();
    if (!user || !provider) return;
    OFQueryStringWriter* query = OFQueryStringWriter::writer();
    query->ioNSStringToKey("user_id", user->resourceId());
    query->ioNSStringToKey("udid", UIDevice::currentDevice()->uniqueIdentifier());
    // The row is already gone; nothing waits for the answer.
    provider->performAction(kRemovePath, query->getQueryParametersAsOFURLRequestParameters(), "GET", nullptr, nullptr,
                            0, nullptr, false);
}

void OFSelectUserController::showLoadingScreen() {
    // Removes an earlier overlay first. Otherwise a second call would overwrite mLoadingView and
    // leave the old view in the host with nothing here to remove it.
    hideLoadingScreen();
    UIView* host = view();
    // The origin is 0,0, so the same rectangle serves the overlay in the host's coordinates and
    // the spinner in the overlay's.
    const CGRect frame = CGRectMake(0, 0, host->bounds().size.width, host->bounds().size.height);
    mLoadingView = NSMakeAutoreleased<UIView>([&](UIView* v) { return v->initWithFrame(frame); });
    mLoadingView->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    mLoadingView->setBackgroundColor(UIColor::blackColor()->colorWithAlphaComponent(0.75f));
    // The background is only three quarters opaque, so the view must not claim to be opaque; the
    // list behind it has to be drawn too.
    mLoadingView->setOpaque(false);
    auto* spinner = NSMakeAutoreleased<UIActivityIndicatorView>(
        [](UIActivityIndicatorView* a) { return a->initWithActivityIndicatorStyle(UIActivityIndicatorViewStyleWhiteLarge); });
    spinner->setFrame(frame);
    // The spinner's frame fills the overlay, and the centre mode is meant to keep its picture in
    // the middle without stretching it.
    spinner->setContentMode(UIViewContentModeCenter);
    spinner->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    spinner->startAnimating();
    mLoadingView->addSubview(spinner);
    host->addSubview(mLoadingView);
}

void OFSelectUserController::hideLoadingScreen() {
    // Makes repeated calls harmless, which showLoadingScreen and the destructor rely on, as they
    // call this without checking for an overlay.
    if (!mLoadingView) return;
    mLoadingView->removeFromSuperview();
    mLoadingView = nullptr;
}
