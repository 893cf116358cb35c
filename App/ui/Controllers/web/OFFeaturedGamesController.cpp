/*
 * Sends the client application id as the one parameter this page adds to those of the base web
 * screen.
 */
#include "OFFeaturedGamesController.h"

#include "Foundation/NSArray.h"
#include "OFURLRequestParameter.h"
#include "VuzoVedev.h"

NS_IMPLEMENT_CLASS(OFFeaturedGamesController, OFWebViewController)

NSArray* OFFeaturedGamesController::getParameters() {
    return NSArray::arrayWithObject(
        OFURLRequestParameter::parameterWithName("client_application_id", VuzoVedev::clientApplicationId()));
}
