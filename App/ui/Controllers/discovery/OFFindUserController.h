#pragma once
// Finding players by name ("FindUser", opened by the friend importer): the
// list stays empty with a hint until a search, then shows the players the
// server found for the name, each opening its profile.
#include <string>

#include "OFTableSequenceControllerHelper.h"
#include "UIKit/UISearchBar.h"

class OFFindUserHeaderController;

class OFFindUserController : public OFTableSequenceControllerHelper, public UISearchBarDelegate {
    NS_CLASS(OFFindUserController, OFTableSequenceControllerHelper)

    ~OFFindUserController() override;

    const std::string& currentName() const { return mCurrentName; }
    void setCurrentName(const std::string& name) { mCurrentName = name; }
    OFFindUserHeaderController* header() const;

    std::string getTableHeaderControllerName() override { return "FindUserHeader"; }
    void onTableHeaderCreated(UIViewController* header) override;
    bool autoLoadData() override { return false; }
    std::string getDataNotLoadedYetMessage() override { return "Search for friends by their Rivor name."; }
    std::string getNoDataFoundMessage() override { return "No user with that name was found."; }
    void populateResourceControllerMap(OFResourceControllerMap& map) override;
    NSObject* getService() override;
    void doIndexActionOnSuccessInvocation(OFInvocation* success, OFInvocation* failure) override;
    void doIndexActionWithPage(unsigned page, OFInvocation* success, OFInvocation* failure) override;
    void onCellWasClicked(NSObject* resource, NSIndexPath* path) override;

    void searchBarSearchButtonClicked(UISearchBar* bar) override;

private:
    std::string mCurrentName;
};
