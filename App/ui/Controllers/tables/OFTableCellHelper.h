#pragma once
// The base of every cell of a dashboard list. A cell shows one object (a
// resource, or for leading and trailing cells the section description) and
// tells its list when that changes. Its name is its reuse identifier.
#include <string>

#include "Foundation/Ref.h"
#include "UIKit/UITableViewCell.h"

class NSMutableDictionary;
class OFTableControllerHelper;

class OFTableCellHelper : public UITableViewCell {
    NS_CLASS(OFTableCellHelper, UITableViewCell)

    // The designated initialiser: the default style, the name as reuse identifier.
    virtual bool initOFTableCellHelper(const std::string& reuseIdentifier);
    ~OFTableCellHelper() override;

    // Keeps the object, calls onResourceChanged, then tells the owning list.
    void changeResource(NSObject* resource);
    // The same for streaming rows, without telling the list.
    void changeResourceWithCellIndex(NSObject* resource, unsigned index);
    // Passed to both background views when they draw rounded edges.
    void setEdgeStyle(int style);

    OFTableControllerHelper* owningTable() const { return mOwningTable; }
    void setOwningTable(OFTableControllerHelper* table) { mOwningTable = table; }
    NSObject* resource() const { return mResource; }

    // A measuring cell that answers YES is configured once for every row.
    virtual bool hasConstantHeight() const { return false; }

    // --- overridables ---------------------------------------------------------
    virtual void onResourceChanged(NSObject* resource) { (void)resource; }
    virtual bool wantsToConfigureSelf() const { return false; }
    virtual void configureSelfAsLeading(bool leading, bool trailing, bool odd) {
        (void)leading;
        (void)trailing;
        (void)odd;
    }
    virtual void viewDidAppear() {}
    virtual void viewDidDisappear() {}
    virtual void onResourceChangedWithCellIndex(NSObject* resource, unsigned index) {
        (void)index;
        onResourceChanged(resource);
    }
    // Required of cells that map resource fields to views.
    virtual void populateViewDataMap(NSMutableDictionary* map);

protected:
    [[noreturn]] void forgotToOverride(const char* selector) const;

private:
    OFTableControllerHelper* mOwningTable = nullptr;
    Ref<NSObject> mResource;
};
