// Adding friends: the import decision against the loopback server (import
// when the network is linked, else its login screen to link it), the
// message screens it ends on, finding by name, an import screen gone before
// the answer, and the full-screen message naming the networks not linked.
#include <gtest/gtest.h>

#include "Foundation/NSMutableArray.h"
#include "FriendsFixture.h"
#include "OFFriendImporter.h"
#include "OFFullScreenImportFriendsMessage.h"
#include "OFImportFriendsController.h"
#include "OFShowMessageAndReturnController.h"
#include "OFUsersCredential.h"
#include "UIKit/UIButton.h"
#include "UIKit/UILabel.h"

namespace {

// The import screen pushed on the open tab.
OFImportFriendsController* openImport(FriendsOnDashboard& s) {
    // The dashboard comes first because the screen is pushed on the stack of its open tab.
    s.openDashboard();
    // Held by its stack alone, so that popping it ends it.
    NSAutoreleasePool inner;
    auto* import = dynamic_cast<OFImportFriendsController*>(OFControllerLoaderObjC::loader()->load("ImportFriends"));
    // Null when the loader gives another type or no stack is open, so callers assert on the
    // result. The pointer they get does not own the screen and is good only while the screen stays
    // on the stack.
    if (!import || !s.nav()) return nullptr;
    s.nav()->pushViewController(import, true);
    // Lets the animated push finish before a caller looks for buttons by their text.
    s.driver().advance(0.6);
    return import;
}

}  // namespace

TEST(ImportFriends, LinkedNetworkImportsAndEndsOnAMessage) {
    // The networks linked on the server, the button to tap, the credential type the import must
    // ask for, and the network's name in the closing message.
    struct Case {
        std::vector<std::string> linked;
        const char* button;
        const char* type;
        const char* name;
    };
    // In the first case both networks are linked, so the import has to follow the button tapped
    // and not just take what is linked.
    const Case cases[] = {
        {{"twitter", "fbconnect"}, "Facebook", "fbconnect", "Facebook"},
        {{"twitter"}, "Twitter", "twitter", "Twitter"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        FriendsOnDashboard s;
        s.friends->setLinkedCredentials(c.linked);
        OFImportFriendsController* import = openImport(s);
        ASSERT_NE(import, nullptr);
        // Taken with the import screen on top, so depth - 1 is the stack without it.
        const size_t depth = s.depth();
        s.driver().tap(s.driver().findByText(c.button));
        // The loading screen is up while the requests run.
        auto* nav = dynamic_cast<OFNavigationController*>(s.nav());
        ASSERT_NE(nav, nullptr);
        // Checked before settle(), which lets the requests finish.
        EXPECT_NE(nav->loadingController(), nullptr);
        s.settle();
        // Comparing the whole list also catches a second import or one for another network.
        EXPECT_EQ(s.friends->importsAsked(), std::vector<std::string>{c.type});
        auto* done = dynamic_cast<OFShowMessageAndReturnController*>(s.top());
        ASSERT_NE(done, nullptr);
        EXPECT_EQ(done->title(), "Finding Friends");
        EXPECT_EQ(done->messageTitleLabel()->text(), "Find Friends");
        EXPECT_EQ(done->messageLabel()->text(), std::string("Allow some time for us to find your ") + c.name +
                                                    " friends with VuzoVedev. Any matches will appear in the friends tab.");
        EXPECT_EQ(done->continueButton()->titleForState(UIControlStateNormal), "OK");
        // OK goes back past the import screen.
        s.driver().tap(done->continueButton());
        s.settle();
        // If the stack was 3 deep with the import screen on top, OK must leave 2; merely returning
        // to the import screen would leave 3.
        EXPECT_EQ(s.depth(), depth - 1);
        // Only the address is compared. The screen may already be gone, so import must not be
        // dereferenced here.
        EXPECT_NE(s.top(), import);
    }
}

TEST(ImportFriends, MissingNetworkOpensItsLoginToLinkIt) {
    FriendsOnDashboard s;
    // Facebook's type, fbconnect, is the one left out, so tapping its button cannot lead straight
    // to an import.
    s.friends->setLinkedCredentials({"twitter", "http_basic"});
    OFImportFriendsController* import = openImport(s);
    ASSERT_NE(import, nullptr);
    s.driver().tap(s.driver().findByText("Facebook"));
    s.settle();
    auto* login = dynamic_cast<FriendsTestFacebookAccountLoginController*>(s.top());
    ASSERT_NE(login, nullptr);
    // The login screen is told that it adds a network to the account already in use.
    EXPECT_TRUE(login->addingAdditionalCredential);
    EXPECT_TRUE(s.friends->importsAsked().empty());
    // The loading screen must be down again, or it would stay up with the login screen open.
    EXPECT_EQ(dynamic_cast<OFNavigationController*>(s.nav())->loadingController(), nullptr);
}

TEST(ImportFriends, FailedCredentialDownloadEndsOnError) {
    FriendsOnDashboard s;
    SocialTestServer::Fault fault;
    fault.status = 500;
    // The server answers the credentials request with status 500, so the importer never learns
    // which networks are linked and must end on the error screen.
    s.server.setFault("/users_credentials", fault);
    OFImportFriendsController* import = openImport(s);
    ASSERT_NE(import, nullptr);
    s.driver().tap(s.driver().findByText("Twitter"));
    s.settle();
    auto* done = dynamic_cast<OFShowMessageAndReturnController*>(s.top());
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(done->title(), "Error");
    EXPECT_EQ(done->messageLabel()->text(),
              "An error occured when trying to import your friends. Please try again later.");
}

TEST(ImportFriends, FindByNamePushesFindUser) {
    FriendsOnDashboard s;
    // The test sets up no credentials, since finding by name goes to its own screen and needs no
    // network.
    ASSERT_NE(openImport(s), nullptr);
    s.driver().tap(s.driver().findByText("Find by name"));
    s.settle();
    ASSERT_NE(dynamic_cast<FriendsTestFindUserController*>(s.top()), nullptr);
    EXPECT_EQ(s.top()->title(), "Find User");
}

TEST(ImportFriends, ScreenGoneBeforeTheAnswerPushesNothing) {
    FriendsOnDashboard s;
    // Facebook is linked, so with the screen still there the answer would start an import. That is
    // what gives the empty import list at the end its meaning.
    s.friends->setLinkedCredentials({"fbconnect"});
    SocialTestServer::Fault held;
    // The server keeps its answer back until releaseHeld(), which leaves time to pop the screen in
    // between.
    held.hold = true;
    s.server.setFault("/users_credentials", held);
    OFImportFriendsController* import = openImport(s);
    ASSERT_NE(import, nullptr);
    const size_t depth = s.depth();
    // Keeps the importer alive after its screen has gone, so that its controller can still be read
    // below.
    Ref<OFFriendImporter> importer(import->importer());
    s.driver().tap(s.driver().findByText("Facebook"));
    // The pop must come after the request has reached the server. Any earlier, and the test would
    // not cover an answer that arrives late.
    ASSERT_TRUE(s.spinUntil([&] { return s.server.heldCount("/users_credentials") == 1; }));
    {
        // The pop hands the screen back autoreleased, as a run loop turn would drain it.
        NSAutoreleasePool turn;
        s.nav()->popViewControllerAnimated(false);
    }
    s.driver().advance(0.6);
    // Popped and released: the importer was told.
    EXPECT_EQ(importer->controller(), nullptr);
    // Only now does the answer go out, with the screen already gone.
    s.server.releaseHeld("/users_credentials");
    ASSERT_TRUE(s.server.waitForRequests("/users_credentials", 1));
    s.settle();
    // One less than before is the pop alone: no message, login or error screen was pushed by the
    // late answer.
    EXPECT_EQ(s.depth(), depth - 1);
    EXPECT_TRUE(s.friends->importsAsked().empty());
}

TEST(ImportFriends, FullScreenMessageNamesTheMissingNetworks) {
    // The missing credential types, a notice to put in front, and the expected text up to the
    // shared tail.
    struct Case {
        std::vector<std::string> types;
        const char* notice;
        const char* text;
    };
    const std::string tail = " to see what VuzoVedev games they're playing, compare progress, and more.";
    // The cases cover how names are joined: three take commas and a last "or", two take "or"
    // alone, one stands by itself, and none gives "your social networks". A notice goes in front,
    // followed by a space.
    const Case cases[] = {
        {{"http_basic", "twitter", "fbconnect"}, "", "Import your friends from Email & Password, Twitter, or Facebook"},
        {{"twitter", "fbconnect"}, "", "Import your friends from Twitter or Facebook"},
        {{"twitter"}, "", "Import your friends from Twitter"},
        {{}, "", "Import your friends from your social networks"},
        {{"fbconnect"}, "None played.", "None played. Import your friends from Facebook"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(OFFullScreenImportFriendsMessage::messageFor(c.types, c.notice), c.text + tail);
    }
    // Through the screen of each layout, with credential records.
    for (const char* layout : {"FullscreenImportFriendsMessage", "HeaderedFullscreenImportFriendsMessage"}) {
        SCOPED_TRACE(layout);
        FriendsOnDashboard s;
        auto* message = dynamic_cast<OFFullScreenImportFriendsMessage*>(OFControllerLoaderObjC::loader()->load(layout));
        ASSERT_NE(message, nullptr);
        NSMutableArray* credentials = NSMutableArray::array();
        for (const char* type : {"twitter", "fbconnect"}) {
            // Only the type is set on each record, as the message needs nothing more to name the
            // network.
            auto* credential = NSMakeAutoreleased<OFUsersCredential>([](OFUsersCredential* x) { return x->init(); });
            credential->setCredentialType(type);
            credentials->addObject(credential);
        }
        // The same two types as in the second case above, now as records, so the label must show
        // the same sentence.
        message->setMissingCredentials(credentials, "");
        ASSERT_NE(message->messageLabel(), nullptr);
        EXPECT_EQ(message->messageLabel()->text(), "Import your friends from Twitter or Facebook" + tail);
        // Its button leads to the import screen on the owner's stack.
        s.openDashboard();
        s.nav()->pushViewController(message, false);
        // The button pushes on its owner's stack. Here the message is itself on the dashboard's
        // stack, so it can be its own owner; in the who's-playing list the owner is that list.
        message->setOwner(message);
        s.driver().advance(0.6);
        s.driver().tap(s.driver().findByText("Import Friends"));
        s.driver().advance(0.6);
        EXPECT_NE(dynamic_cast<OFImportFriendsController*>(s.top()), nullptr);
    }
}
