// "Change Profile Picture" against the loopback server: the rows and their
// check mark, linking a network, the default icon, the own photo from the
// library (upright, 50 x 50), the refresh that gives up after three
// downloads on the manual clock, and the library's popover on the large screen.
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "../forms/FormFixture.h"
#include "CoreGraphics/CGBitmapContext.h"
#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSData.h"
#include "Foundation/NSIndexPath.h"
#include "OFControllerLoaderObjC.h"
#include "OFCustomImagePickerController.h"
#include "OFImageView.h"
#include "OFProfilePictureCell.h"
#include "OFSelectProfilePictureController.h"
#include "OFTwitterAccountLoginController.h"
#include "SocialTestServerProfilePictureRoutes.h"
#include "UIKit/UIActionSheet.h"
#include "UIKit/UIBarButtonItem.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIImagePickerController.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIPopoverController.h"
#include "UIKit/UITableView.h"
#include "UIKit/UITableViewCell.h"
#include "VuzoVedev+NSNotification.h"

namespace {
using Credential = ProfilePictureRoutes::Credential;

// Compared with the whole message of an alert, so these two texts must match the screen's wording
// to the letter.
const char* const kSaveFailed =
    "Something went wrong and we weren't able to save your change. Please try again later.";
const char* const kRefreshFailed =
    "Something went wrong and we weren't able to refresh your profile pictures. Please try again later.";

// Rows in the order the server lists them; the default icon's row comes last.
enum PictureRow { kFacebookRow = 0, kTwitterRow = 1, kEmailRow = 2, kDefaultRow = 3 };

// Puts the picture screen on the form fixture's stack against a server with picture routes.
// Helpers come in two kinds: those that only run ready work and leave the manual clock alone, and
// advance calls in the tests, which move it on purpose.
class SelectProfilePictureFixture : public FormFixture {
protected:
    void SetUp() override {
        // The base class comes first, since the routes are installed on the server it provides.
        FormFixture::SetUp();
        routes_ = installProfilePictureRoutes(*server_);
        // Facebook and the own photo start linked and Twitter unlinked. With the default icon's
        // row after them the list has four rows, in the order of PictureRow.
        routes_->setCredentials({{"fbconnect", true, "", "f1"},
                                 {"twitter", false, "", "t1"},
                                 {"http_basic", true, "", "h1"}});
    }
    void TearDown() override {
        // Pickers and popovers are closed while the screen and the navigation still exist; the
        // base class takes its own part down last.
        if (screen_ && screen_->modalViewController()) screen_->dismissModalViewControllerAnimated(false);
        if (nav_ && nav_->modalViewController()) nav_->dismissModalViewControllerAnimated(false);
        for (UIPopoverController* p : UIPopoverController::visiblePopovers()) p->dismissPopoverAnimated(false);
        screen_ = nullptr;
        FormFixture::TearDown();
    }

    // Turns the name of a source into the three flags the user object takes. A name that matches
    // none of them, such as the empty one, leaves all three false, so no source is current.
    void setSource(const std::string& source, const std::string& url) {
        OFUser* me = VuzoVedev::localUser();
        me->changeProfilePictureUrl(url, source == "FbconnectCredential", source == "TwitterCredential",
                                    source == "Upload");
    }
    // The screen on the stack, its list downloaded.
    void open() {
        screen_ = dynamic_cast<OFSelectProfilePictureController*>(
            OFControllerLoaderObjC::loader()->load("SelectProfilePicture"));
        ASSERT_NE(screen_, nullptr);
        show(screen_);
        // Three credentials and the default icon make four rows; fewer means the list has not
        // arrived yet.
        ASSERT_TRUE(waitUntil([&] { return rows() >= 4; })) << rows() << " rows";
        settle();
    }
    // Adds up the rows of all sections, so the wait in open does not depend on how the table is
    // divided.
    long rows() {
        UITableView* t = screen_->tableView();
        long n = 0;
        for (long s = 0; s < t->numberOfSections(); ++s) n += t->numberOfRowsInSection(s);
        return n;
    }
    // Looks in section 0 only and gives nullptr when the table has no cell there or one of another
    // class.
    OFProfilePictureCell* cell(int row) {
        return dynamic_cast<OFProfilePictureCell*>(
            screen_->tableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(row, 0)));
    }
public:
    // The screen, then its "Choose your own!" row, the library's page come up.
    void openAndTapOwnPhoto() {
        // Public, unlike the helpers around it, because emptyLibrarySaysHowToAddAPicture calls it
        // from outside the class.
        open();
        tapRow(kEmailRow);
        settle();
    }

protected:
    void tapRow(int row) {
        OFProfilePictureCell* c = cell(row);
        ASSERT_NE(c, nullptr);
        driver_->tap(c);
        // Runs what the tap made ready without moving the manual clock, so no timed step can slip
        // in between.
        driver_->runReady();
    }
    // Replies run as they come in, without moving the manual clock.
    template <class F>
    bool waitStill(F done, double seconds = 20) {
        // The limit is real time, as the server answers in real time while the manual clock stands
        // still. With a condition that is never true this pumps for the given seconds and returns
        // false; tests use that to show that nothing more arrives.
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            driver_->runReady();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    // Matches the whole message and returns nullptr when no visible alert has it, so it can serve
    // as a wait condition.
    static UIAlertView* alertSaying(const std::string& message) {
        for (UIAlertView* a : UIAlertView::visibleAlerts())
            if (a->message() == message) return a;
        return nullptr;
    }
    // Counts the list's own path and not those below it: GET, GET, POST /profile_picture/refresh,
    // GET makes three downloads.
    size_t downloads() const { return server_->requestsTo("/profile_picture").size(); }
    UITableViewCell* libraryRow(const std::string& name) {
        // The screen's own cells are left out, since they may be in the view tree at the same time
        // as the picker's. The cast is sound because the condition accepts nothing but a table
        // cell.
        return static_cast<UITableViewCell*>(driver_->find([&](UIView* v) {
            auto* c = dynamic_cast<UITableViewCell*>(v);
            return c && !dynamic_cast<OFProfilePictureCell*>(v) && c->textLabel() && c->textLabel()->text() == name;
        }));
    }
    // A photo in the player's library: blue, with a red block in its top-left corner.
    static void writePhoto(const std::string& name, float w, float h) {
        const std::string folder = UIImagePickerController::photoLibraryDirectory();
        std::filesystem::create_directories(folder);
        // A scale of 1 makes one point one pixel, so the file has exactly the width and height
        // asked for.
        UIGraphicsBeginImageContextWithOptions(CGSizeMake(w, h), true, 1);
        UIColor::colorWithRed(0, 0, 1, 1)->setFill();
        CGContextFillRect(UIGraphicsGetCurrentContext(), CGRectMake(0, 0, w, h));
        UIColor::colorWithRed(1, 0, 0, 1)->setFill();
        // Drawn after the blue, which covers the whole picture. At 640 by 480 the red block
        // measures 160 by 120.
        CGContextFillRect(UIGraphicsGetCurrentContext(), CGRectMake(0, 0, w / 4, h / 4));
        UIImage* image = UIGraphicsGetImageFromCurrentImageContext();
        // The image has to be taken from the context before this call, which discards the context.
        UIGraphicsEndImageContext();
        NSData* png = UIImagePNGRepresentation(image);
        // The stream is a temporary and closes at the end of the statement, so the file is
        // complete before a test opens the library.
        std::ofstream(folder + "/" + name, std::ios::binary)
            .write(static_cast<const char*>(png->bytes()), static_cast<std::streamsize>(png->length()));
    }

    std::shared_ptr<ProfilePictureRoutes> routes_;
    Ref<OFSelectProfilePictureController> screen_;
};

class SelectProfilePicture : public SelectProfilePictureFixture {};

// The same helpers and server on the large screen; only the device profile differs.
class SelectProfilePictureOnPad : public SelectProfilePictureFixture {
protected:
    std::string profile() const override { return "ipad"; }
};

TEST_F(SelectProfilePicture, RowsPerCredentialWithTheCheckMarkOnTheCurrentSource) {
    // Declared in the test body, so the pool is drained when the body ends, before TearDown runs.
    NSAutoreleasePool pool;
    setSource("TwitterCredential", "http://pics.example/t.png");
    open();
    EXPECT_EQ(screen_->title(), "Change Profile Picture");
    ASSERT_NE(screen_->tableHeaderView(), nullptr);
    EXPECT_EQ(screen_->tableHeaderView()->frame().size.width, screen_->tableView()->frame().size.width);
    // The networks show their badges, the others a line of text.
    for (int row : {kFacebookRow, kTwitterRow}) {
        EXPECT_TRUE(UITestDriver::isShown(cell(row)->credentialImageView())) << row;
        EXPECT_TRUE(cell(row)->credentialTextLabel()->isHidden()) << row;
    }
    EXPECT_EQ(cell(kEmailRow)->credentialTextLabel()->text(), "Choose your own!");
    EXPECT_EQ(cell(kDefaultRow)->credentialTextLabel()->text(), "Default Rivor Icon");
    // Only what still leads somewhere has the disclosure mark.
    EXPECT_EQ(cell(kFacebookRow)->accessoryType(), UITableViewCellAccessoryNone);
    // Twitter is still unlinked, so its row leads to the linking page; the own photo's row leads
    // to the library. Facebook is linked and is chosen in place, like the default icon.
    EXPECT_EQ(cell(kTwitterRow)->accessoryType(), UITableViewCellAccessoryDisclosureIndicator);
    EXPECT_EQ(cell(kEmailRow)->accessoryType(), UITableViewCellAccessoryDisclosureIndicator);
    EXPECT_EQ(cell(kDefaultRow)->accessoryType(), UITableViewCellAccessoryNone);

    struct Case {
        const char* source;
        const char* url;
        int checked;
    };
    // The source alone does not decide the row. "Upload" with an address is the own photo and
    // "Upload" without one is the default icon; with no source at all, -1 matches no row and no
    // mark may show.
    for (const Case& c : {Case{"TwitterCredential", "http://pics.example/t.png", kTwitterRow},
                          Case{"FbconnectCredential", "http://pics.example/f.png", kFacebookRow},
                          Case{"Upload", "http://pics.example/mine.jpg", kEmailRow},
                          Case{"Upload", "", kDefaultRow},
                          Case{"", "", -1}}) {
        SCOPED_TRACE(std::string(c.source) + " " + c.url);
        setSource(c.source, c.url);
        // The change was made on the user object behind the screen's back, so the rows have to be
        // built again to show it.
        screen_->tableView()->reloadData();
        settle();
        // Checks each row and not only the expected one, so a mark left behind on the previous
        // source fails too.
        for (int row = kFacebookRow; row <= kDefaultRow; ++row)
            EXPECT_EQ(UITestDriver::isShown(cell(row)->checkmark()), row == c.checked) << row;
    }
}

TEST_F(SelectProfilePicture, UnlinkedTwitterPushesItsLinkingAndComingBackReloadsThenRefreshes) {
    NSAutoreleasePool pool;
    // When the stamps move, the first download after the refresh is enough to end it. Without this
    // the screen would go on downloading on the manual clock, which this test never advances.
    routes_->setRefreshMovesStamps(true);
    open();
    tapRow(kTwitterRow);
    auto* linking = dynamic_cast<OFTwitterAccountLoginController*>(nav_->topViewController());
    ASSERT_NE(linking, nullptr);
    // The login page must know it adds a network to an existing account.
    EXPECT_TRUE(linking->addingAdditionalCredential());
    EXPECT_EQ(downloads(), 1u);

    // Linked now: back on the list it downloads again, then asks for a full refresh.
    routes_->setCredentials({{"fbconnect", true, "", "f1"},
                             {"twitter", true, "http://pics.example/t.png", "t1"},
                             {"http_basic", true, "", "h1"}});
    // The list is not asked to reload here; coming back into view has to do it.
    nav_->popViewControllerAnimated(false);
    settle();
    // One download from opening, one from coming back and one after the refresh request make
    // three.
    ASSERT_TRUE(waitStill([&] { return routes_->refreshes() == 1 && downloads() == 3; }));
    ASSERT_TRUE(waitStill([&] { return screen_->refreshButton()->isEnabled(); }));
    std::vector<std::string> order;
    // Keeps only paths that begin with /profile_picture; rfind with position 0 tests the start of
    // the string. Other requests of the dashboard would otherwise disturb the exact order below.
    for (const auto& r : server_->requestLog())
        if (r.path.rfind("/profile_picture", 0) == 0) order.push_back(r.method + " " + r.path);
    EXPECT_EQ(order, (std::vector<std::string>{"GET /profile_picture", "GET /profile_picture",
                                               "POST /profile_picture/refresh", "GET /profile_picture"}));
    EXPECT_EQ(cell(kTwitterRow)->accessoryType(), UITableViewCellAccessoryNone);
    EXPECT_EQ(topAlert(), nullptr);
}

TEST_F(SelectProfilePicture, DefaultIconUploadsNoImage) {
    NSAutoreleasePool pool;
    routes_->setRefreshMovesStamps(true);
    setSource("TwitterCredential", "http://pics.example/t.png");
    open();
    tapRow(kDefaultRow);
    // The enabled button marks the end of the refresh, so the checks below see the finished state.
    ASSERT_TRUE(waitStill([&] { return routes_->refreshes() == 1 && screen_->refreshButton()->isEnabled(); }));
    EXPECT_EQ(routes_->selections(), std::vector<std::string>{"http_basic"});
    // The default icon is chosen through the same credential as the own photo. What tells the two
    // apart is the upload, which happens once and is empty.
    EXPECT_EQ(routes_->uploads(), std::vector<std::string>{""});
    EXPECT_EQ(topAlert(), nullptr);
}

TEST_F(SelectProfilePicture, LinkedNetworkBecomesTheSourceAndAFailedChoiceAlerts) {
    NSAutoreleasePool pool;
    setSource("TwitterCredential", "http://pics.example/t.png");
    open();
    tapRow(kFacebookRow);
    // Waits for the local user's source to change, not just for the request, since the check mark
    // is drawn from the user.
    ASSERT_TRUE(waitStill([&] { return VuzoVedev::localUser()->profilePictureSource() == "FbconnectCredential"; }));
    EXPECT_EQ(routes_->selections(), std::vector<std::string>{"fbconnect"});
    settle();
    EXPECT_TRUE(UITestDriver::isShown(cell(kFacebookRow)->checkmark()));

    // From here on each choice is refused; the first one has already been accepted.
    routes_->setFailSelections(true);
    tapRow(kDefaultRow);
    ASSERT_TRUE(waitStill([&] { return alertSaying(kSaveFailed) != nullptr; }));
    EXPECT_EQ(alertSaying(kSaveFailed)->title(), "Oops! There was a problem");
    // Zero covers both choices: picking a linked network asks for no refresh, and neither does a
    // refused default icon, though an accepted one does.
    EXPECT_EQ(routes_->refreshes(), 0);
}

// A refused choice, upload or refresh is told once, by the screen: the
// request layer adds no notice of its own, neither an alert nor an error screen.
TEST_F(SelectProfilePicture, ARefusalIsToldByTheScreensOwnAlertAlone) {
    struct Case {
        const char* what;
        int row;           // tapped; -1: the refresh button
        int status;        // the refusal
        const char* told;  // the screen's message
    };
    const Case cases[] = {
        {"a network's picture chosen", kFacebookRow, 500, kSaveFailed},
        {"the default icon, uploaded as no image", kDefaultRow, 422, kSaveFailed},
        {"the refresh", -1, 500, kRefreshFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NSAutoreleasePool pool;
        setSource("TwitterCredential", "http://pics.example/t.png");
        open();
        SocialTestServer::Fault refused;
        refused.status = c.status;
        // All three paths refuse in each round and the row decides which is asked: Facebook
        // reaches select/fbconnect, the default icon select/http_basic, and -1 the refresh.
        server_->setFault("/profile_picture/select/fbconnect", refused);
        server_->setFault("/profile_picture/select/http_basic", refused);
        server_->setFault("/profile_picture/refresh", refused);
        if (c.row >= 0) tapRow(c.row);
        else screen_->refreshButton()->target()->performSelector(screen_->refreshButton()->action());
        ASSERT_TRUE(waitStill([&] { return alertSaying(c.told) != nullptr; }));
        // Past the delay after which an error screen would be pushed.
        driver_->advance(1.5);
        // The clock has moved; now 0.2 real seconds are given to late replies, so that a second
        // notice would be on screen before the alerts are collected.
        waitStill([] { return false; }, 0.2);
        std::vector<std::string> shown;
        for (UIAlertView* a : UIAlertView::visibleAlerts()) shown.push_back(a->title() + ": " + a->message());
        // The whole list is compared, so an extra alert fails as surely as a wrong text.
        EXPECT_EQ(shown, (std::vector<std::string>{std::string("Oops! There was a problem: ") + c.told}));
        // The list is still on top, so no error screen was pushed over it.
        EXPECT_EQ(nav_->topViewController(), screen_.get());
        // An alert left open would be counted in the next round.
        for (UIAlertView* a : UIAlertView::visibleAlerts()) a->dismissWithClickedButtonIndex(0, false);
        server_->clearFaults();
        // The next round calls open again and gets a new screen, so the old stack leaves its
        // parent view and both references are dropped.
        nav_->view()->removeFromSuperview();
        nav_ = nullptr;
        screen_ = nullptr;
    }
}

TEST_F(SelectProfilePicture, WithoutACameraTheOwnPhotoRowOpensTheLibraryAtOnce) {
    NSAutoreleasePool pool;
    writePhoto("beach.png", 64, 48);
    open();
    tapRow(kEmailRow);
    settle();
    // With no camera there is nothing to choose between, so no sheet may ask for the source.
    EXPECT_TRUE(UIActionSheet::visibleSheets().empty());
    auto* picker = dynamic_cast<OFCustomImagePickerController*>(nav_->modalViewController());
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->sourceType(), UIImagePickerControllerSourceTypePhotoLibrary);
    EXPECT_TRUE(picker->allowsEditing());
    EXPECT_NE(libraryRow("beach.png"), nullptr);
    // Cancel closes it and changes nothing.
    auto* cancel = driver_->find([](UIView* v) { return UITestDriver::textOf(v) == "Cancel"; });
    ASSERT_NE(cancel, nullptr);
    driver_->tap(cancel);
    settle();
    EXPECT_EQ(nav_->modalViewController(), nullptr);
    // Cancel must send no choice to the server, not even one without an image.
    EXPECT_TRUE(routes_->selections().empty());
}

TEST_F(SelectProfilePicture, PickedPhotoReachesTheServerUprightAt50By50) {
    NSAutoreleasePool pool;
    routes_->setRefreshMovesStamps(true);
    // Wider than high on purpose, since a square picture would not show how the shape is brought
    // to 50 by 50.
    writePhoto("wide.png", 640, 480);
    open();
    tapRow(kEmailRow);
    settle();
    UITableViewCell* photo = libraryRow("wide.png");
    ASSERT_NE(photo, nullptr);
    driver_->tap(photo);
    // The selection and the upload are checked only after the server has logged the upload.
    ASSERT_TRUE(waitStill([&] { return routes_->uploads().size() == 1; }));
    settle();
    EXPECT_EQ(nav_->modalViewController(), nullptr);
    EXPECT_EQ(routes_->selections(), std::vector<std::string>{"http_basic"});

    const std::string jpeg = routes_->uploads().front();
    ASSERT_GT(jpeg.size(), 2u);
    // FF D8 is the marker each JPEG file starts with, so the PNG from the library was encoded
    // anew.
    EXPECT_EQ(static_cast<unsigned char>(jpeg[0]), 0xFF);
    EXPECT_EQ(static_cast<unsigned char>(jpeg[1]), 0xD8);
    UIImage* sent = UIImage::imageWithData(NSData::dataWithBytes(jpeg.data(), jpeg.size()));
    ASSERT_NE(sent, nullptr);
    CGImage* pixels = sent->CGImage();
    // The pixel arithmetic below relies on a width of 50, hence an assertion that stops the test.
    ASSERT_EQ(pixels->width(), 50u);
    ASSERT_EQ(pixels->height(), 50u);
    // The red quarter stays in the top-left corner: not turned, not mirrored.
    auto at = [&](int x, int y) {
        // Four bytes a pixel and rows of 50 without padding: (45, 4) starts at byte (4 * 50 + 45)
        // * 4 = 980.
        const uint8_t* p = pixels->pixels() + (static_cast<size_t>(y) * 50 + static_cast<size_t>(x)) * 4;
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    // Wide limits in place of 255 and 0, because JPEG compression shifts colours, above all near
    // the edge of the red block.
    auto red = [](std::array<int, 3> c) { return c[0] > 180 && c[2] < 80; };
    auto blue = [](std::array<int, 3> c) { return c[2] > 180 && c[0] < 80; };
    // Squeezed to 50 by 50 the red block is about 12 by 12, cut to the middle square about 8 by
    // 12; (4, 4) lies inside it either way. A mirrored picture would have red at (45, 4) and one
    // turned half round at (45, 45).
    EXPECT_TRUE(red(at(4, 4)));
    EXPECT_TRUE(blue(at(45, 4)));
    EXPECT_TRUE(blue(at(4, 45)));
    EXPECT_TRUE(blue(at(45, 45)));
    // The upload asks for the own photo's picture to be fetched again.
    ASSERT_TRUE(waitStill([&] { return routes_->refreshes() == 1 && screen_->refreshButton()->isEnabled(); }));
    EXPECT_EQ(topAlert(), nullptr);
}

TEST_F(SelectProfilePicture, PictureThatDoesNotDecodeIsRefusedNeverUploaded) {
    NSAutoreleasePool pool;
    const std::string folder = UIImagePickerController::photoLibraryDirectory();
    std::filesystem::create_directories(folder);
    // Begins like a JPEG, but plain text follows where the picture data should be. The space after
    // \xe0 matters: the "c" of "cut" is a hex digit and would otherwise become part of the escape.
    std::ofstream(folder + "/broken.jpg", std::ios::binary) << "\xff\xd8\xff\xe0 cut short";
    open();
    tapRow(kEmailRow);
    settle();
    UITableViewCell* broken = libraryRow("broken.jpg");
    ASSERT_NE(broken, nullptr);
    driver_->tap(broken);
    settle();
    // No wait is needed beyond settle: the refusal is made on the device, without asking the
    // server.
    ASSERT_NE(topAlert(), nullptr);
    EXPECT_EQ(topAlert()->title(), "Oops! There was a problem");
    EXPECT_EQ(topAlert()->message(), kSaveFailed);
    EXPECT_EQ(nav_->modalViewController(), nullptr);
    // Gives a request already on its way the time to reach the log; without it an empty list would
    // prove little.
    waitStill([] { return false; }, 0.2);
    EXPECT_TRUE(routes_->selections().empty());
}

// The stamps are left unmoved, so each download looks unchanged and the screen tries again. Steps
// of 2.9 and 0.2 seconds go just short of each three-second wait and then just past it.
TEST_F(SelectProfilePicture, StampsThatNeverMoveEndAfterTheThirdDownloadSixSecondsOn) {
    NSAutoreleasePool pool;
    open();
    screen_->refreshButton()->target()->performSelector(screen_->refreshButton()->action());
    // Disabled by the action itself, before any reply, so a second refresh cannot be started
    // meanwhile.
    EXPECT_FALSE(screen_->refreshButton()->isEnabled());
    // One download from opening the screen and the first of the refresh.
    ASSERT_TRUE(waitStill([&] { return downloads() == 2; }));
    // The first download after the refresh request, and its reply.
    ASSERT_TRUE(waitStill([&] { return screen_->refreshRepliesHandled() == 1; }));
    EXPECT_TRUE(screen_->isWaitingForUpdate());
    // Read after the first reply was handled, because the wait for the next download starts there.
    const double first = driver_->clock().now();
    driver_->advance(2.9);
    waitStill([] { return false; }, 0.1);
    // At 2.9 seconds the second try is not yet due, and the real time given above would have shown
    // an early one.
    EXPECT_EQ(downloads(), 2u);
    driver_->advance(0.2);
    // The clock may move on only when this reply has been handled, since the next wait does not
    // start before that.
    ASSERT_TRUE(waitStill([&] { return screen_->refreshRepliesHandled() == 2; }));
    EXPECT_EQ(downloads(), 3u);
    driver_->advance(2.9);
    waitStill([] { return false; }, 0.1);
    EXPECT_EQ(downloads(), 3u);
    driver_->advance(0.2);
    ASSERT_TRUE(waitStill([&] { return downloads() == 4; }));
    ASSERT_TRUE(waitStill([&] { return topAlert() != nullptr; }));
    // The steps add up to 2.9 + 0.2 + 2.9 + 0.2 = 6.2 seconds, which is within the 0.25 allowed
    // around 6.
    EXPECT_NEAR(driver_->clock().now() - first, 6.0, 0.25);
    // Three downloads belong to the refresh; the fourth in the log is the one from opening the
    // screen.
    EXPECT_EQ(screen_->refreshCount(), 3);
    EXPECT_EQ(topAlert()->title(), "Oops! There was a problem");
    EXPECT_EQ(topAlert()->message(), kRefreshFailed);
    // Giving up has to free the button again, or the player could not retry.
    EXPECT_TRUE(screen_->refreshButton()->isEnabled());
    // The failed refresh keeps the rows that were already on screen.
    EXPECT_GE(rows(), 4);
    // No fourth download follows.
    topAlert()->dismissWithClickedButtonIndex(0, false);
    // Four seconds is longer than the wait between two downloads, so a further try would have come
    // due.
    driver_->advance(4);
    waitStill([] { return false; }, 0.2);
    EXPECT_EQ(downloads(), 4u);
}

TEST_F(SelectProfilePictureOnPad, LibraryOpensInAPopoverFromTheRowsPictureAndARotationDismissesIt) {
    NSAutoreleasePool pool;
    writePhoto("beach.png", 64, 48);
    open();
    tapRow(kEmailRow);
    settle();
    auto popovers = UIPopoverController::visiblePopovers();
    ASSERT_EQ(popovers.size(), 1u);
    // The screen has to hold this very popover, since it is the one it must close on a rotation.
    EXPECT_EQ(popovers[0], screen_->imagePickerPopoverController());
    EXPECT_NE(dynamic_cast<OFCustomImagePickerController*>(popovers[0]->contentViewController()), nullptr);
    // The library appears in the popover instead of as a modal page, not in both.
    EXPECT_EQ(nav_->modalViewController(), nullptr);
    // It points at the row's picture.
    OFImageView* picture = cell(kEmailRow)->profilePictureView();
    // The picture's frame is in its superview's coordinates, so the superview converts it to those
    // of the table, in which popoverSourceFrame is given.
    const CGRect expected = picture->superview()->convertRectToView(picture->frame(), screen_->tableView());
    EXPECT_TRUE(CGRectEqualToRect(screen_->popoverSourceFrame(), expected));
    EXPECT_NE(libraryRow("beach.png"), nullptr);

    // A notice that the orientation stayed the same leaves it open; a turn closes it.
    VuzoVedev::postDashboardOrientationChangedTo(3, 3);
    settle();
    EXPECT_EQ(UIPopoverController::visiblePopovers().size(), 1u);
    // The new orientation is the first argument and the old one the second; only a pair that
    // differs counts as a turn.
    VuzoVedev::postDashboardOrientationChangedTo(4, 3);
    settle();
    EXPECT_TRUE(UIPopoverController::visiblePopovers().empty());
    // The reference is dropped with the popover, so a later tap on the row starts afresh.
    EXPECT_EQ(screen_->imagePickerPopoverController(), nullptr);
}

// "Choose your own!" with nothing in the library: the page says it is empty
// and where a picture goes, on the phone's full screen and in the large
// screen's popover. With BIRD_WRITE_REVIEW set the pictures go to
// tests/ui/review/photo-library-empty*.png.
template <class Fixture>
void emptyLibrarySaysHowToAddAPicture(Fixture& f, UITestDriver& driver, const std::string& review) {
    f.openAndTapOwnPhoto();
    // Position 0 means that the label's text begins with these words. The label must also be
    // shown, as a hidden one would not help the player.
    UIView* line = driver.find([](UIView* v) {
        auto* l = dynamic_cast<UILabel*>(v);
        return l && l->text().find("No photos yet.") == 0 && UITestDriver::isShown(l);
    });
    ASSERT_NE(line, nullptr);
    // The line has to name the very folder the picker reads, or a picture put there would not turn
    // up.
    EXPECT_NE(UITestDriver::textOf(line).find(UIImagePickerController::photoLibraryDirectory()), std::string::npos);
    // Any value counts, even an empty one, because only the variable's presence is tested. In an
    // ordinary run no picture is written.
    if (std::getenv("BIRD_WRITE_REVIEW")) {
        EXPECT_TRUE(driver.screenshot(std::string(BIRD_SOURCE_DIR) + "/tests/ui/review/" + review));
    }
}

// Writes no photo first, unlike the tests that pick one, so the library's page has nothing to
// list.
TEST_F(SelectProfilePicture, AnEmptyLibrarySaysHowToAddAPicture) {
    NSAutoreleasePool pool;
    emptyLibrarySaysHowToAddAPicture(*this, *driver_, "photo-library-empty.png");
}

// The same checks with the library in a popover; the picture has its own file name, so the phone's
// is not overwritten.
TEST_F(SelectProfilePictureOnPad, AnEmptyLibrarySaysHowToAddAPicture) {
    NSAutoreleasePool pool;
    emptyLibrarySaysHowToAddAPicture(*this, *driver_, "photo-library-empty-large.png");
}

}  // namespace
