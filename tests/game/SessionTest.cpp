// Whole sessions of the game program started as a player starts it (one
// process per start, over one home), driven by scripted touches: the menu,
// the options with sound off and on across a restart, the shop, more games,
// the bird selection, play through the tutorial, death, summary, retry,
// death and back to the menu. Writes review pictures of every screen into
// the build folder.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../app/ChildProcess.h"
#include "TestPaths.h"

namespace {

using Dump = std::map<std::string, std::string>;

struct Session {
    std::string out, err;
    int status = -1;
    std::map<long, Dump> dumps;  // by frame

    const Dump& at(long frame) const {
        static const Dump none;
        auto it = dumps.find(frame);
        return it == dumps.end() ? none : it->second;
    }
};

// A tap: down at `frame`, up two frames later.
std::string tap(long frame, float x, float y, int finger = 1) {
    std::ostringstream s;
    s << frame << " began " << finger << " " << x << " " << y << "\n"
      << frame + 2 << " ended " << finger << " " << x << " " << y << "\n";
    return s.str();
}

Session play(const std::string& home, const std::string& touches, const std::string& script, long frames,
             const std::string& device = "iphone") {
    ScratchDir files;
    {
        std::ofstream(files.file("touches.txt")) << touches;
        std::ofstream(files.file("script.txt")) << script;
    }
    ChildProcess child({GAME_PROBE, "--home", home, "--resources", std::string(BIRD_SOURCE_DIR) + "/resources",
                        "--script", files.file("script.txt"), "--touches", files.file("touches.txt"), "--device",
                        device, "--headless", "--fixed-step", "--frames", std::to_string(frames)});
    Session s;
    if (!child.wait(300)) return s;
    s.status = child.status();
    s.out = child.out();
    s.err = child.err();
    std::istringstream lines(s.out);
    for (std::string line; std::getline(lines, line);) {
        Dump d;
        std::istringstream fields(line);
        for (std::string field; fields >> field;) {
            const auto eq = field.find('=');
            if (eq != std::string::npos) d[field.substr(0, eq)] = field.substr(eq + 1);
        }
        if (d.count("frame")) s.dumps[std::stol(d["frame"])] = d;
    }
    return s;
}

std::string review(const std::string& name) { return std::string(BIRD_BINARY_DIR) + "/" + name; }

TEST(Session, MenuOptionsShopMoreGamesSelectionTutorialRunsSummaryRetryAndMenu) {
    ScratchDir home;
    // First start: the options, sound off; closing the program saves it.
    {
        std::string touches = tap(100, 240, 138) + tap(140, 330, 226);
        Session s = play(home.path(), touches,
                         "95 dump\n95 shot " + review("screen-menu.png") + "\n130 dump\n135 shot " +
                             review("screen-options.png") + "\n160 dump\n",
                         180);
        ASSERT_EQ(s.status, 0) << s.err;
        EXPECT_EQ(s.at(95).at("menu"), "1") << s.out;
        EXPECT_EQ(s.at(130).at("options"), "1") << s.out;
        EXPECT_EQ(s.at(160).at("audioDisabled"), "1") << s.out;
        EXPECT_EQ(s.at(160).at("soundDisabled"), "1") << s.out;
    }
    // Second start: still off; on again, then the rest of the session.
    std::string touches, script;
    long f = 100;
    auto step = [&](float x, float y, long wait = 40) {
        touches += tap(f, x, y);
        f += wait;
    };
    auto dump = [&](const std::string& shot = "") {
        script += std::to_string(f - 5) + " dump\n";
        if (!shot.empty()) script += std::to_string(f - 5) + " shot " + review(shot) + "\n";
        return f - 5;
    };
    const long started = dump();
    step(240, 138);                   // options
    step(330, 226);                   // sound on
    const long soundOn = dump();
    step(240, 86);                    // back
    step(240, 42, 60);                // shop
    const long shop = dump("screen-shop.png");
    step(436, 26);                    // back
    step(424 + 36 + 4, 72, 60);       // the badge, 4 points outside its box
    const long moreGames = dump("screen-more-games.png");
    step(436, 26);                    // back
    step(240, 186);                   // play: the bird selection
    for (int i = 0; i < 4; ++i) step(360, 200, 12);  // to the fifth kind
    f += 30;
    const long fifth = dump("screen-bird-smoky.png");
    step(120, 200, 12);               // back to the fourth
    f += 30;
    dump("screen-bird-houdini.png");
    step(360, 200, 12);               // the fifth again
    step(330, 90, 12);                // cave: easy -> medium
    step(330, 90, 30);                // -> hard, the fourth entry
    const long cave = dump();
    step(396, 34, 10);                // fly!
    step(396, 34, 60);                // a second tap while fading: nothing
    const long tutorial = dump();
    step(240, 160, 20);               // the tutorial's pages
    step(240, 160, 20);
    step(240, 160, 30);
    const long run = dump();
    step(400, 160, 200);              // the first flap; the bird falls and dies
    const long summary = dump("screen-summary.png");
    step(240, 120, 80);               // retry
    const long retried = dump();
    step(400, 160, 200);              // another run, another death
    step(150, 66, 40);                // menu
    const long menu = dump();
    Session s = play(home.path(), touches, script, f + 10);
    ASSERT_EQ(s.status, 0) << s.err;

    EXPECT_EQ(s.at(started).at("audioDisabled"), "1") << s.out;
    EXPECT_EQ(s.at(soundOn).at("audioDisabled"), "0") << s.out;
    EXPECT_EQ(s.at(soundOn).at("soundDisabled"), "0") << s.out;
    EXPECT_EQ(s.at(shop).at("shop"), "1") << s.out;
    EXPECT_EQ(s.at(moreGames).at("moreGames"), "1") << s.out;
    EXPECT_EQ(s.at(fifth).at("gameMode"), "1") << s.out;
    EXPECT_EQ(s.at(fifth).at("selectedBird"), "4") << s.out;
    EXPECT_EQ(s.at(fifth).at("bird"), "Smoky") << s.out;
    EXPECT_EQ(s.at(fifth).at("birdText"), "Smoky,_has_a_powerful_explosion_ability") << s.out;
    EXPECT_EQ(s.at(cave).at("cave"), "3") << s.out;
    EXPECT_EQ(s.at(cave).at("storedCave"), "3") << s.out;
    EXPECT_EQ(s.at(tutorial).at("tutorial"), "1") << s.out;
    EXPECT_EQ(s.at(run).at("tutorial"), "0") << s.out;
    EXPECT_EQ(s.at(run).at("didTutorial"), "1") << s.out;
    EXPECT_EQ(s.at(run).at("state"), "0") << s.out;
    EXPECT_EQ(s.at(run).at("menuActive"), "0") << s.out;
    EXPECT_EQ(s.at(summary).at("summary"), "1") << s.out;
    EXPECT_EQ(s.at(summary).at("gamesPlayed"), "1") << s.out;
    EXPECT_EQ(s.at(retried).at("summary"), "0") << s.out;
    EXPECT_EQ(s.at(retried).at("state"), "0") << s.out;
    EXPECT_EQ(s.at(menu).at("menu"), "1") << s.out;
    EXPECT_EQ(s.at(menu).at("gamesPlayed"), "2") << s.out;
}

// The game scene is built once and run once: asked for again while it fades
// in or once it shows, it stays the running scene, and touches reach it.
TEST(Session, AskingForTheGameSceneAgainKeepsTheOneScene) {
    ScratchDir home;
    Session s = play(home.path(), tap(140, 240, 186),
                     "3 showGameScene\n10 dump\n95 dump\n100 showGameScene\n102 dump\n130 dump\n175 dump\n", 180);
    ASSERT_EQ(s.status, 0) << s.err;
    EXPECT_EQ(s.at(10).at("running"), "fade") << s.out;
    EXPECT_EQ(s.at(95).at("running"), "game") << s.out;
    EXPECT_EQ(s.at(95).at("menu"), "1") << s.out;
    for (long f : {102L, 130L}) {
        EXPECT_EQ(s.at(f).at("running"), "game") << s.out;
        EXPECT_EQ(s.at(f).at("scenes"), "1") << s.out;
        EXPECT_EQ(s.at(f).at("menu"), "1") << s.out;
    }
    EXPECT_EQ(s.at(175).at("gameMode"), "1") << "the play button still answers";
}

// The seed pack bought in the game's shop reaches the game's state: fifteen
// seeds at once, kept for the next start.
TEST(Session, TheSeedPackBoughtInTheShopGivesFifteenSeeds) {
    ScratchDir home;
    // The shop; the list dragged up as far as it goes, which shows the fourth
    // row (the seed pack) at y 150, its Buy button at (420, 106); buy.
    std::string touches = tap(100, 240, 42);
    touches += "170 began 1 300 40\n";
    for (int i = 1; i <= 10; ++i)
        touches += std::to_string(170 + 2 * i) + " moved 1 300 " + std::to_string(40 + 40 * i) + "\n";
    touches += "192 ended 1 300 440\n";
    touches += tap(260, 420, 106);
    {
        Session s = play(home.path(), touches, "165 dump\n255 dump\n330 dump\n", 340);
        ASSERT_EQ(s.status, 0) << s.err;
        ASSERT_EQ(s.at(165).at("shop"), "1") << s.out;
        EXPECT_EQ(s.at(165).at("seeds"), "0") << s.out;
        EXPECT_EQ(s.at(255).at("seeds"), "0") << s.out;
        EXPECT_EQ(s.at(330).at("seeds"), "15") << s.out;
    }
    Session again = play(home.path(), "", "10 dump\n", 12);
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.at(10).at("seeds"), "15") << again.out;
}

// The Back buttons of the options, the shop and more games stand whole
// inside the window on every device profile, and the options' one clear of
// the bushes in front of the cave's floor.
TEST(Session, BackButtonsStandInsideTheScreenOnEveryProfile) {
    const auto box = [](const std::string& text) {
        std::vector<float> v;
        std::istringstream in(text);
        for (std::string n; std::getline(in, n, ',');) v.push_back(std::stof(n));
        return v;
    };
    for (const char* device : {"iphone", "iphone-retina", "ipad"}) {
        SCOPED_TRACE(device);
        ScratchDir home;
        // The options shown (they take their places as they fly in); the
        // touches are in the device's own points.
        const bool pad = std::string(device) == "ipad";
        const std::string options = pad ? tap(100, 512, 331) : tap(100, 240, 138);
        Session s = play(home.path(), options, "150 bounds\n", 152, device);
        ASSERT_EQ(s.status, 0) << s.err;
        const Dump& d = s.at(150);
        ASSERT_TRUE(d.count("screen")) << s.out;
        const std::vector<float> screen = box(d.at("screen"));
        for (const char* name : {"optionsBack", "shopBack", "moreGamesBack"}) {
            ASSERT_NE(d.at(name), "none") << name;
            const std::vector<float> b = box(d.at(name));
            EXPECT_TRUE(b[0] >= 0 && b[1] >= 0 && b[2] <= screen[0] && b[3] <= screen[1])
                << name << " " << d.at(name) << " in " << d.at("screen");
        }
        const std::vector<float> back = box(d.at("optionsBack"));
        for (const char* bush : {"bush1", "bush2"}) {
            ASSERT_NE(d.at(bush), "none") << bush;
            EXPECT_GE(back[1], box(d.at(bush))[3]) << "the options' Back " << d.at("optionsBack") << " under " << bush
                                                   << " " << d.at(bush);
        }
    }
}

TEST(Session, OnAnIPadTheSummaryStandsWhereTheOtherScreensStand) {
    // Touches in the iPad's 1024 x 768 points: play, fly, the tutorial's
    // pages, one flap, and the bird dies.
    const std::string touches = tap(100, 512, 448) + tap(170, 845, 83) + tap(250, 512, 384) + tap(270, 512, 384) +
                                tap(300, 512, 384) + tap(350, 800, 384);
    ScratchDir home;
    Session s = play(home.path(), touches, "90 dump\n560 dump\n560 shot " + review("ipad-summary.png") + "\n", 570,
                     "ipad");
    ASSERT_EQ(s.status, 0) << s.err;
    ASSERT_EQ(s.at(560).at("summary"), "1") << s.out;
    // The design's centre line, x 240, is x 256 of the iPad's 512 logical points.
    EXPECT_EQ(s.at(90).at("menuPlayX"), "256") << s.out;
    EXPECT_EQ(s.at(560).at("summaryRetryX"), "256") << s.out;
}

}  // namespace
