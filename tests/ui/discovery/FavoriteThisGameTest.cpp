// The favourite form against the loopback server: the state read when the
// screen shows, the star that adds and removes the favourite, the comment
// sent with the favourite, the empty comment refused, a failed request that
// changes nothing shown, and the comment area fading in upright and sliding
// in beside the star when held sideways.
#include <gtest/gtest.h>

#include "FanClubFixture.h"
#include "OFFavoriteThisGameController.h"
#include "OFImageLoader.h"
#include "OFMultilineTextField.h"
#include "QuartzCore/CAAnimation.h"
#include "QuartzCore/CALayer.h"
#include "UIKit/UIAlertView.h"
#include "UIKit/UIBarButtonItem.h"
#include "UIKit/UIButton.h"
#include "UIKit/UILabel.h"
#include "UIKit/UINavigationItem.h"

namespace {

// The path as the server logs it, with a leading slash. The "bird-cave" part is the id the fixture
// gives the running game, so counts under this path hold only while the form concerns that game.
const char* const kReviewPath = "/client_applications/bird-cave/users/review.xml";

std::string rightButtonTitle(UIViewController* screen) {
    UIBarButtonItem* item = screen->navigationItem()->rightBarButtonItem();
    return item ? item->title() : "<none>";
}

// Calls the item's action on its target directly, without a tap. The ASSERT leaves only this
// helper, so the calling test carries on after a missing button and fails at its own checks.
void pressSubmit(FanClubOnDashboard& s, OFFavoriteThisGameController* form) {
    UIBarButtonItem* item = form->navigationItem()->rightBarButtonItem();
    ASSERT_NE(item, nullptr);
    item->target()->performSelector(item->action());
    s.settle();
}

// One button serves both directions: the press sends favorite "1" from a game that is not a
// favourite and "0" from one that is, so the form's state before the press matters.
void pressStar(FanClubOnDashboard& s, OFFavoriteThisGameController* form) {
    s.driver().tap(form->favoriteButton());
    s.settle();
}

// Joins title and message with a bar, so an expected text that starts with "|" means an alert with
// an empty title. It reads the last visible alert, which is why the tests answer each one before
// they cause the next.
std::string favoriteAlertText() {
    auto alerts = UIAlertView::visibleAlerts();
    return alerts.empty() ? "<none>" : alerts.back()->title() + "|" + alerts.back()->message();
}

// The longest animation running on the layer, 0 without one.
double animationLength(UIView* view) {
    // A layer can run several animations under different keys, such as one for opacity and one for
    // position. Taking the longest spares the tests from knowing which key the form's fade or
    // slide uses.
    double longest = 0;
    for (const std::string& key : view->layer()->animationKeys())
        longest = std::max(longest, view->layer()->animationForKey(key)->duration());
    return longest;
}

// Upright unless told otherwise (the dashboard over the game is held sideways).
OFFavoriteThisGameController* openForm(FanClubOnDashboard& s, int orientation = 1) {
    // The orientation is set before the dashboard opens, so that the screens are built for it. The
    // fixture's destructor sets it back to 1.
    VuzoVedev::setDashboardOrientation(orientation);
    s.openDashboard();
    // Must come before the push: the form takes its game from the screen on top of the stack.
    s.concern(VuzoVedev::localGameProfileInfo());
    return s.push<OFFavoriteThisGameController>("FavoriteThisGame", VuzoVedev::localUser());
}

}  // namespace

TEST(FavoriteThisGame, AFavouriteShowsItsCommentAndTheStarTakesItOut) {
    FanClubOnDashboard s;
    // Stored before the form opens, because the form reads its state from the server as it shows.
    s.fanClub->setReview("77", FanClubOnDashboard::kGameId, {true, "Lovely caves"});
    auto* form = openForm(s);
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->isFavorite());
    EXPECT_EQ(form->favoriteButton()->imageForState(UIControlStateNormal), OFImageLoader::loadImage("OFButtonStarFilled.png"));
    EXPECT_EQ(form->favoriteButton()->imageForState(UIControlStateHighlighted), OFImageLoader::loadImage("OFButtonStarFilled.png"));
    EXPECT_EQ(form->reviewTextField()->text(), "Lovely caves");
    EXPECT_EQ(form->descriptionLabel()->text(),
              "You've added Bird Cave to your Favorites. From now on when your friends view your list of games, this "
              "one will be marked with a star. Press the star again to remove it from your Favorites.");
    EXPECT_EQ(rightButtonTitle(form), "Submit");
    EXPECT_EQ(form->reviewArea()->alpha(), 1.0f);
    EXPECT_TRUE(form->reviewArea()->isUserInteractionEnabled());

    pressStar(s, form);
    const auto posted = s.server.requestsTo(kReviewPath);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].param("client_application_user[favorite]"), "0");
    // Taking the favourite out sends the flag alone; the comment field is absent, not merely
    // empty, although the form still held "Lovely caves" when the star was pressed.
    EXPECT_FALSE(posted[0].hasParam("client_application_user[review]"));
    EXPECT_FALSE(form->isFavorite());
    // Checks the server's record as well as the form, so a form that only changed its own look
    // would not pass.
    EXPECT_FALSE(s.fanClub->review("77", FanClubOnDashboard::kGameId).favorite);
    EXPECT_EQ(form->favoriteButton()->imageForState(UIControlStateNormal), OFImageLoader::loadImage("OFButtonStarEmpty.png"));
    EXPECT_EQ(form->descriptionLabel()->text(),
              "Love the game? Press the star below to make it a Favorite. You'll help support the developer and share "
              "your Favorites with your friends.");
    EXPECT_EQ(rightButtonTitle(form), "<none>");
    // Transparency and touch are checked as a pair: the hidden area must not go on taking touches
    // meant for what lies around it.
    EXPECT_EQ(form->reviewArea()->alpha(), 0.0f);
    EXPECT_FALSE(form->reviewArea()->isUserInteractionEnabled());

    // Shown again, the state is read from the server again.
    const size_t reads = s.server.requestsTo("/client_applications/bird-cave/users/77.xml").size();
    // Only a lower bound, as the number of reads so far is not the point; the check below counts
    // exactly one more.
    EXPECT_GE(reads, 1u);
    // The record changes without the form's knowledge, so "Back again" can reach the text field
    // only through a fresh read.
    s.fanClub->setReview("77", FanClubOnDashboard::kGameId, {true, "Back again"});
    form->viewWillAppear(false);
    s.settle();
    EXPECT_EQ(s.server.requestsTo("/client_applications/bird-cave/users/77.xml").size(), reads + 1);
    EXPECT_TRUE(form->isFavorite());
    EXPECT_EQ(form->reviewTextField()->text(), "Back again");
}

TEST(FavoriteThisGame, TheCommentGoesWithTheFavouriteAndAnEmptyOneIsRefused) {
    FanClubOnDashboard s;
    auto* form = openForm(s);
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(form->isFavorite());
    EXPECT_EQ(rightButtonTitle(form), "<none>");

    pressStar(s, form);
    ASSERT_EQ(s.server.requestsTo(kReviewPath).size(), 1u);
    EXPECT_EQ(s.server.requestsTo(kReviewPath)[0].param("client_application_user[favorite]"), "1");
    EXPECT_TRUE(form->isFavorite());
    EXPECT_EQ(rightButtonTitle(form), "Submit");

    // Emptied through the field itself. The refusal happens before anything is sent: the count
    // stays at 1, which is the star's own request.
    form->reviewTextField()->setText("");
    pressSubmit(s, form);
    EXPECT_EQ(favoriteAlertText(), "|You must enter a comment before submitting.");
    ASSERT_TRUE(s.driver().answerAlert("OK"));
    EXPECT_EQ(s.server.requestsTo(kReviewPath).size(), 1u);

    // The "&" separates fields in a form body and "<" opens a tag in XML, so this text arrives
    // whole only if it is escaped on the way.
    form->reviewTextField()->setText("Best cave & sky <3");
    pressSubmit(s, form);
    const auto posted = s.server.requestsTo(kReviewPath);
    // Request 0 is the star's and request 1 the comment's. The comment repeats favorite "1", so
    // sending it leaves the game a favourite.
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[1].method, "POST");
    EXPECT_EQ(posted[1].param("client_application_user[favorite]"), "1");
    EXPECT_EQ(posted[1].param("client_application_user[review]"), "Best cave & sky <3");
    EXPECT_EQ(s.fanClub->review("77", FanClubOnDashboard::kGameId).text, "Best cave & sky <3");
    EXPECT_EQ(favoriteAlertText(), "|Your comment has been submitted.");
    ASSERT_TRUE(s.driver().answerAlert("OK"));
    EXPECT_TRUE(form->isFavorite());
}

// The form's own submission path carries the same fields under the same scope.
TEST(FavoriteThisGame, TheFormPostsTheCommentUnderItsScope) {
    FanClubOnDashboard s;
    // A favourite with no comment yet, so the "Windy" posted below can come only from the text
    // field.
    s.fanClub->setReview("77", FanClubOnDashboard::kGameId, {true, ""});
    auto* form = openForm(s);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->getFormSubmissionUrl(), "client_applications/bird-cave/users/review.xml");
    form->reviewTextField()->setText("Windy");
    // Goes past the Submit button. The two paths end in different alerts, "submitted
    // successfully." here and "submitted." after the button, which shows which one ran.
    form->onSubmitForm(nullptr);
    s.settle();
    const auto posted = s.server.requestsTo(kReviewPath);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].param("client_application_user[review]"), "Windy");
    EXPECT_EQ(posted[0].param("client_application_user[favorite]"), "1");
    EXPECT_EQ(favoriteAlertText(), "|Your comment has been submitted successfully.");
    ASSERT_TRUE(s.driver().answerAlert("OK"));
}

TEST(FavoriteThisGame, AFailedRequestKeepsWhatIsShown) {
    FanClubOnDashboard s;
    s.fanClub->setReview("77", FanClubOnDashboard::kGameId, {true, "Lovely caves"});
    auto* form = openForm(s);
    ASSERT_NE(form, nullptr);
    // Set once the form is open, and for the review path only, so the first read succeeds and just
    // the star's request gets the 500.
    SocialTestServer::Fault broken;
    broken.status = 500;
    s.server.setFault(kReviewPath, broken);
    pressStar(s, form);
    // Proves that the press did send a request; without this, a star that ignored the tap would
    // pass the checks below too.
    ASSERT_EQ(s.server.requestsTo(kReviewPath).size(), 1u);
    EXPECT_TRUE(form->isFavorite());
    EXPECT_EQ(rightButtonTitle(form), "Submit");
    EXPECT_EQ(form->reviewArea()->alpha(), 1.0f);
    EXPECT_EQ(form->favoriteButton()->imageForState(UIControlStateNormal), OFImageLoader::loadImage("OFButtonStarFilled.png"));
    EXPECT_TRUE(s.quiet());
}

// Upright the area fades over 0.325 s; sideways it slides in from the right
// edge while the star moves to the left third, and slides out again.
TEST(FavoriteThisGame, TheCommentAreaFadesUprightAndSlidesSideways) {
    {
        // The fixture changes state shared by the whole process, such as the orientation and the
        // announcement service, so this one is torn down by the inner scope before the sideways
        // one is built.
        FanClubOnDashboard s;
        auto* form = openForm(s);
        ASSERT_NE(form, nullptr);
        // Called directly, with no request to settle, so the animation starts at a known moment of
        // the test's clock.
        form->onGameIsFavorite("");
        EXPECT_DOUBLE_EQ(animationLength(form->reviewArea()), OFFavoriteThisGameController::kReviewAreaDuration);
        s.driver().advance(0.15);
        // The presentation layer gives the value on screen during the animation; the layer itself
        // already holds the final one. At 0.15 s of 0.325 the opacity lies between 0 and 1, and
        // 0.25 s more makes 0.40, past the end.
        const float midway = form->reviewArea()->layer()->presentationLayer()->opacity();
        EXPECT_GT(midway, 0.0f);
        EXPECT_LT(midway, 1.0f);
        s.driver().advance(0.25);
        EXPECT_FLOAT_EQ(form->reviewArea()->layer()->presentationLayer()->opacity(), 1.0f);
    }
    FanClubOnDashboard s;
    auto* form = openForm(s, 3);
    ASSERT_NE(form, nullptr);
    const float width = static_cast<float>(form->view()->frame().size.width);
    const float area = static_cast<float>(form->reviewArea()->frame().size.width);
    EXPECT_FLOAT_EQ(form->favoriteButton()->center().x, width / 2);
    // Parked just off the right edge: with a width of 480 and an area of 300, the centre is at 630
    // and the left edge at 480.
    EXPECT_FLOAT_EQ(form->reviewArea()->center().x, width + area / 2);
    form->onGameIsFavorite("");
    EXPECT_DOUBLE_EQ(animationLength(form->reviewArea()), OFFavoriteThisGameController::kReviewAreaDuration);
    // The star is centred in the left three tenths and the area starts where they end. For a width
    // of 480 and an area of 300 that puts the star at 72 and the area from 144 to 444. The frames
    // hold their final values at once, so no time has to pass first.
    EXPECT_FLOAT_EQ(form->favoriteButton()->center().x, width * 0.3f / 2);
    EXPECT_FLOAT_EQ(form->reviewArea()->center().x, width * 0.3f + area / 2);
    EXPECT_EQ(form->reviewArea()->alpha(), 1.0f);
    s.driver().advance(0.4);
    // The area sits beside the star, on screen and clear of it.
    EXPECT_GE(form->reviewArea()->frame().origin.x,
              form->favoriteButton()->frame().origin.x + form->favoriteButton()->frame().size.width);
    EXPECT_LE(form->reviewArea()->frame().origin.x + area, width);
    form->onGameIsNotFavorite();
    // Both return to the exact places they had before the slide, so it can be repeated without
    // drifting.
    EXPECT_FLOAT_EQ(form->reviewArea()->center().x, width + area / 2);
    EXPECT_FLOAT_EQ(form->favoriteButton()->center().x, width / 2);
}
