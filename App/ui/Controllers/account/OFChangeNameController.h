#pragma once
// Renames the logged-in player. The view tagged 5 explains the device-only
// account's name and is hidden once the account has another credential.
#include <string>

#include "Foundation/Ref.h"
#include "OFFormControllerHelper.h"

class UILabel;

class OFChangeNameController : public OFFormControllerHelper {
    NS_CLASS(OFChangeNameController, OFFormControllerHelper)

    ~OFChangeNameController() override;

    UILabel* currentNameLabel() const { return mCurrentNameLabel; }
    const std::string& nameAttemptingToClaim() const { return mNameAttemptingToClaim; }

    void viewWillAppear(bool animated) override;
    void populateViewDataMap(NSMutableDictionary* dataMap) override;
    void addHiddenParameters(OFISerializer* parameterStream) override;
    std::string getFormSubmissionUrl() override { return "users/update_name.xml"; }
    std::string singularResourceName() override { return "user"; }
    void onBeforeFormSubmitted() override;
    void onFormSubmitted(NSObject* resources) override;

private:
    Ref<UILabel> mCurrentNameLabel;
    std::string mNameAttemptingToClaim;
};
