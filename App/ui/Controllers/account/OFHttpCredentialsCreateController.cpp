/*
 * Adds an e-mail and password login to the account through the base class's form: it maps the
 * three fields, marks the request as http_basic, and records the new credential once the form has
 * been submitted.
 */
#include "OFHttpCredentialsCreateController.h"

#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSString.h"
#include "OFISerializer.h"
#include "VuzoVedev.h"

NS_IMPLEMENT_CLASS(OFHttpCredentialsCreateController, OFAccountSetupBaseController)

void OFHttpCredentialsCreateController::populateViewDataMap(NSMutableDictionary* dataMap) {
    // Each object is a parameter name, and its key is the tag of the text field, written as a
    // string.
    dataMap->setObject(NSString::stringWithString("email"), "2");
    dataMap->setObject(NSString::stringWithString("password"), "3");
    dataMap->setObject(NSString::stringWithString("password_confirmation"), "4");
}

void OFHttpCredentialsCreateController::addHiddenParameters(OFISerializer* parameterStream) {
    OFAccountSetupBaseController::addHiddenParameters(parameterStream);
    parameterStream->ioNSStringToKey("credential_type", "http_basic");
}

UIViewController* OFHttpCredentialsCreateController::controllerToPushOnCompletion() {
    return messageController("Your account is secured! You may now login from any device.", "Secure Account",
                             "Account Secured");
}

void OFHttpCredentialsCreateController::onFormSubmitted(NSObject* resources) {
    // Set before the base call, so that whatever the base does next already sees the account as
    // having an e-mail login.
    VuzoVedev::setLoggedInUserHasHttpBasicCredential(true);
    OFAccountSetupBaseController::onFormSubmitted(resources);
}
