/*
 * Passes the buttons of the friend-import screen on to an importer that does the work. Both ways
 * of loading the screen end by making that importer, bound to this controller. The button handlers
 * and setController only forward their call, and do nothing while there is no importer. The
 * destructor tells the importer that its controller is gone.
 */
#include "OFImportFriendsController.h"

#include "OFFriendImporter.h"

NS_IMPLEMENT_CLASS(OFImportFriendsController, OFViewController,
    cls.method("onImportFromTwitter", &OFImportFriendsController::onImportFromTwitter);
    cls.method("onImportFromFacebook", &OFImportFriendsController::onImportFromFacebook);
    cls.method("onFindByName", &OFImportFriendsController::onFindByName);
)

bool OFImportFriendsController::initWithNibName(const std::string& nibName, NSBundle* bundle) {
    if (!OFViewController::initWithNibName(nibName, bundle)) return false;
    // An importer already in place is kept, so initialising again does not replace one that may be
    // at work.
    if (!mImporter) mImporter = OFFriendImporter::friendImporterWithController(this);
    return true;
}

bool OFImportFriendsController::initWithCoder(NSCoder* coder) {
    if (!OFViewController::initWithCoder(coder)) return false;
    if (!mImporter) mImporter = OFFriendImporter::friendImporterWithController(this);
    return true;
}

OFImportFriendsController::~OFImportFriendsController() {
    // Answers still on their way find no screen.
    if (mImporter) mImporter->controllerDealloced();
}

void OFImportFriendsController::setController(UIViewController* controller) {
    if (mImporter) mImporter->setController(controller);
}

void OFImportFriendsController::onImportFromTwitter() {
    if (mImporter) mImporter->importFromTwitter();
}
void OFImportFriendsController::onImportFromFacebook() {
    if (mImporter) mImporter->importFromFacebook();
}
void OFImportFriendsController::onFindByName() {
    if (mImporter) mImporter->findByName();
}
