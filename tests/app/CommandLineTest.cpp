// The game program as a user starts it: options, usage, exit statuses,
// messages on start, signals, and the ./run script.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "TestPaths.h"

namespace fs = std::filesystem;

namespace {
bool commandLineContains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The stream is a temporary and closes at the end of its statement, so the text is on file before
// the mode changes and a script can be run straight away.
void writeFile(const std::string& path, const std::string& text, bool executable = false) {
    std::ofstream(path) << text;
    if (executable) chmod(path.c_str(), 0755);
}

// A short headless run of the game with a home in scratch space.
class GameRun : public testing::Test {
protected:
    // The extra options go last, so a test can repeat --home to choose another folder; the tests
    // below rely on the later value counting.
    std::vector<std::string> headless(std::vector<std::string> more) {
        std::vector<std::string> args = {BIRDGAME_PATH, "--headless", "--fixed-step", "--frames", "2", "--home",
                                         scratch.file("home")};
        args.insert(args.end(), more.begin(), more.end());
        return args;
    }
    // New for each test, but shared by the runs within one test, which therefore find the same
    // home unless they name another.
    ScratchDir scratch;
};

TEST(CommandLine, BadOptionsGetTheUsageAndStatusTwo) {
    struct Case {
        // Follows the program's path directly, without the headless defaults, so the faulty option
        // is not mixed with others. The failure texts print args[0], so the list must not be
        // empty.
        std::vector<std::string> args;
        int status;
        const char* message;  // on standard error
    };
    // The values sit at or beyond the limits: 99999999999999999999 is larger than an unsigned
    // 64-bit number can hold (about 1.8 x 10^19), -1 is just below the lowest count, and 17 is one
    // above the largest scale.
    const Case cases[] = {
        {{"--frame", "3"}, 2, "unknown option --frame"},
        {{"--frames"}, 2, "--frames needs a value"},
        {{"--home"}, 2, "--home needs a value"},
        {{"--resources"}, 2, "--resources needs a value"},
        {{"--frames", "99999999999999999999"}, 2, "--frames needs a count from 0 to"},
        {{"--frames", "-1"}, 2, "--frames needs a count from 0 to"},
        {{"--window-scale", "17"}, 2, "--window-scale needs a factor above 0 and at most 16"},
        {{"--frames", "1", "--screenshot", "shot.jpg"}, 2, "give a file name ending in .png"},
        {{"--device", "nokia"}, 2, "unknown device profile nokia; the profiles are iphone, iphone-retina and ipad"},
        {{"play"}, 2, "unexpected argument play"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {BIRDGAME_PATH};
        args.insert(args.end(), c.args.begin(), c.args.end());
        ChildProcess game(args);
        ASSERT_TRUE(game.wait()) << c.args[0] << " still runs";
        EXPECT_EQ(game.status(), c.status) << c.args[0];
        EXPECT_TRUE(commandLineContains(game.err(), c.message)) << game.err();
        EXPECT_TRUE(commandLineContains(game.err(), "usage: birdgame")) << game.err();
    }

    // Help that was asked for goes to standard output with status 0, whereas the usage after a bad
    // option goes to standard error with status 2.
    ChildProcess help({BIRDGAME_PATH, "--help"});
    ASSERT_TRUE(help.wait());
    EXPECT_EQ(help.status(), 0);
    // The last entry is a whole line of the help, so its wording of the range is held to the
    // limits that the --window-scale error names.
    for (const char* option : {"--home", "--resources", "--headless", "--frames", "--screenshot", "--touches",
                               "--window-scale Z    window pixels per landscape point, above 0 and at most 16"})
        EXPECT_TRUE(commandLineContains(help.out(), option)) << option;
    EXPECT_FALSE(commandLineContains(help.err(), "home"));  // the game did not start
}

TEST(CommandLine, NoDisplayOrNoOpenGLSaysWhatToDoAndFails) {
    // All three variables go, since any one left over from the tester's own session could still
    // give SDL a way to open a window.
    ChildProcess noDisplay({BIRDGAME_PATH, "--frames", "2"},
                           {.unset = {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY"}});
    ASSERT_TRUE(noDisplay.wait());
    EXPECT_EQ(noDisplay.status(), 1);
    EXPECT_TRUE(commandLineContains(noDisplay.err(), "display")) << noDisplay.err();
    EXPECT_TRUE(commandLineContains(noDisplay.err(), "--headless")) << noDisplay.err();

    ScratchDir home;
    // SDL is pointed at an EGL library that does not exist, so the headless run cannot get a
    // context, whatever the machine has installed.
    ChildProcess noGL({BIRDGAME_PATH, "--headless", "--frames", "2", "--home", home.path()},
                      {.set = {"SDL_VIDEO_EGL_DRIVER=/no/such/libEGL.so"}});
    ASSERT_TRUE(noGL.wait());
    EXPECT_EQ(noGL.status(), 1);
    EXPECT_TRUE(commandLineContains(noGL.err(), "cannot make the OpenGL ES view")) << noGL.err();
}

TEST_F(GameRun, MissingFoldersAreReportedAndTheHomeIsMade) {
    // The plain run comes first as the measure: the home does not exist before it, so Documents
    // and Library show that the game made them, and the absent warnings show that those below come
    // from the changed option.
    ChildProcess fine(headless({}));
    ASSERT_TRUE(fine.wait());
    EXPECT_EQ(fine.status(), 0) << fine.err();
    EXPECT_TRUE(fs::is_directory(scratch.file("home/Documents")));
    EXPECT_TRUE(fs::is_directory(scratch.file("home/Library")));
    EXPECT_FALSE(commandLineContains(fine.err(), "resources folder")) << fine.err();
    EXPECT_FALSE(commandLineContains(fine.err(), "cannot be written")) << fine.err();

    fs::create_directories(scratch.file("empty"));
    // A path below a plain file cannot be created by anyone, root included, whereas a folder with
    // its write permission removed would not stop root.
    writeFile(scratch.file("file"), "not a folder");
    struct Case {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"--resources", scratch.file("none")}, "does not exist; give the bundle with --resources DIR"},
        {{"--resources", scratch.file("empty")}, "is empty; give the bundle with --resources DIR"},
        {{"--home", scratch.file("file/home")}, "cannot be written"},
    };
    // These are warnings only: each run must print its message and still finish its two frames
    // with status 0.
    for (const Case& c : cases) {
        ChildProcess game(headless(c.args));
        ASSERT_TRUE(game.wait());
        EXPECT_EQ(game.status(), 0) << game.err();  // the game still starts
        EXPECT_TRUE(commandLineContains(game.err(), c.message)) << game.err();
    }
}

// Files the game cannot write or read are named with the system's reason.
TEST_F(GameRun, FilesThatCannotBeWrittenOrReadGiveTheReason) {
    // A folder whose name ends in .png gets past the check of the screenshot's file name, so the
    // failure comes from opening it. The same folder serves as an unreadable touch script.
    fs::create_directories(scratch.file("folder.png"));
    struct Case {
        std::vector<std::string> args;
        // 1 when the picture cannot be written, 2 when the script cannot be read, the same status
        // as for a bad option.
        int status;
        std::string message;
    } cases[] = {
        {{"--screenshot", scratch.file("none/shot.png")}, 1,
         "could not write the screenshot " + scratch.file("none/shot.png") + ": No such file or directory"},
        {{"--screenshot", scratch.file("folder.png")}, 1,
         "could not write the screenshot " + scratch.file("folder.png") + ": Is a directory"},
        {{"--touches", scratch.file("none.touches")}, 2,
         "cannot read the touch script " + scratch.file("none.touches") + ": No such file or directory"},
        {{"--touches", scratch.file("folder.png")}, 2,
         "cannot read the touch script " + scratch.file("folder.png") + ": Is a directory"},
    };
    for (const Case& c : cases) {
        ChildProcess game(headless(c.args));
        ASSERT_TRUE(game.wait());
        EXPECT_EQ(game.status(), c.status) << game.err();
        EXPECT_TRUE(commandLineContains(game.err(), c.message)) << game.err();
    }
}

// A script saved by an editor that begins UTF-8 files with a byte-order mark.
TEST_F(GameRun, ATouchScriptWithAByteOrderMarkIsRead) {
    // The literal is split because a hex escape takes every hex digit that follows: without the
    // break, "\xBF1" would be read as one escape too large for a char. The mark stands directly
    // before the first frame number, so a reader that did not skip it would fail on line one.
    writeFile(scratch.file("bom.touches"), "\xEF\xBB\xBF" "1 began 1 240 160\n2 e 1 240 160\n");
    ChildProcess game(headless({"--touches", scratch.file("bom.touches")}));
    ASSERT_TRUE(game.wait());
    EXPECT_EQ(game.status(), 0) << game.err();
    EXPECT_FALSE(commandLineContains(game.err(), "touch script line")) << game.err();
}

// In a window the frames reach the X server through GLX, where the driver
// makes an ES 1.1 context there, and look exactly as they do through EGL.
TEST(Window, GLXAndEGLPresentTheSamePicture) {
    if (!fs::exists("/usr/bin/Xvfb")) GTEST_SKIP() << "Xvfb is not installed (scripts/install-deps installs xvfb)";
    // With -displayfd 1 the server picks a free display number itself and writes it to standard
    // output, which ChildProcess keeps in a file. Tests running side by side thus do not compete
    // for a fixed number.
    ChildProcess server({"/usr/bin/Xvfb", "-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
    std::string display;
    // Up to 500 turns of 20 ms, about 10 seconds. The newline is awaited because the number could
    // be read half written; "7\n" becomes ":7".
    for (int i = 0; i < 500 && display.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const std::string out = server.out();
        if (out.find('\n') != std::string::npos) display = ":" + out.substr(0, out.find('\n'));
    }
    ASSERT_FALSE(display.empty()) << "Xvfb did not start: " << server.err();
    ScratchDir scratch;
    std::string pictures[2];
    // Values for BIRD_GL_PRESENT: the first run leaves it empty, the second asks for EGL.
    const char* paths[2] = {"", "egl"};
    for (int i = 0; i < 2; ++i) {
        const std::string shot = scratch.file(std::string("shot") + std::to_string(i) + ".png");
        // A fixed step and a fixed frame count bring both runs to the same moment; with real-time
        // frames the pictures could differ for reasons that have nothing to do with how they are
        // presented.
        ChildProcess game({BIRDGAME_PATH, "--window-scale", "2", "--fixed-step", "--frames", "4", "--screenshot", shot,
                           "--home", scratch.file("home")},
                          {.unset = {"SDL_VIDEODRIVER", "WAYLAND_DISPLAY"},
                           .set = {"DISPLAY=" + display, std::string("BIRD_GL_PRESENT=") + paths[i],
                                   "ASAN_OPTIONS=detect_leaks=0:intercept_tls_get_addr=0"}});
        ASSERT_TRUE(game.wait());
        EXPECT_EQ(game.status(), 0) << game.err();
        EXPECT_FALSE(commandLineContains(game.err(), "presenting through EGL")) << game.err();
        std::ifstream png(shot, std::ios::binary);
        // The whole file is kept, so the comparison below is of the PNG bytes and not of decoded
        // pixels.
        pictures[i].assign(std::istreambuf_iterator<char>(png), {});
    }
    // The server may go only now, after both games have ended, since they draw on its display.
    server.signal(SIGTERM);
    EXPECT_TRUE(server.wait(20)) << "Xvfb did not end";
    // Two screenshots that were not written would read as two empty strings and compare equal, so
    // the size is checked first.
    ASSERT_GT(pictures[0].size(), 1000u) << "no screenshot";
    EXPECT_TRUE(pictures[0] == pictures[1]) << "the window's pictures differ between GLX and EGL";
}

// A window larger than the screen is fitted into the display's usable area,
// on an X server of 800 x 600 pixels.
TEST(Window, ALargerThanTheScreenWindowIsFittedAndSaysSo) {
    if (!fs::exists("/usr/bin/Xvfb")) GTEST_SKIP() << "Xvfb is not installed (scripts/install-deps installs xvfb)";
    // The same start as in the test above, but with a screen smaller than the window the game is
    // going to ask for.
    ChildProcess server({"/usr/bin/Xvfb", "-displayfd", "1", "-screen", "0", "800x600x24", "-nolisten", "tcp"});
    std::string display;
    for (int i = 0; i < 500 && display.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const std::string out = server.out();
        if (out.find('\n') != std::string::npos) display = ":" + out.substr(0, out.find('\n'));
    }
    ASSERT_FALSE(display.empty()) << "Xvfb did not start: " << server.err();
    ScratchDir scratch;
    const std::string shot = scratch.file("shot.png");
    // The iPad profile is 1024 x 768 points in landscape, so a scale of 2 asks for 2048 x 1536
    // pixels. That shape is 4:3, as is the 800 x 600 screen, so the fitted window fills the screen
    // exactly.
    ChildProcess game({BIRDGAME_PATH, "--device", "ipad", "--window-scale", "2", "--fixed-step", "--frames", "3",
                       "--screenshot", shot, "--home", scratch.file("home")},
                      // SDL's X11 start-up leaves an allocation of libdbus behind: not
                      // ours, and the headless runs check the game's own for leaks.
                      {.unset = {"SDL_VIDEODRIVER", "WAYLAND_DISPLAY"},
                       .set = {"DISPLAY=" + display, "ASAN_OPTIONS=detect_leaks=0:intercept_tls_get_addr=0"}});
    ASSERT_TRUE(game.wait());
    server.signal(SIGTERM);
    EXPECT_TRUE(server.wait(20)) << "Xvfb did not end";  // and removed its lock and socket
    EXPECT_EQ(game.status(), 0) << game.err();
    EXPECT_TRUE(commandLineContains(game.err(), "a window of 2048 x 1536 pixels does not fit the display's usable 800 x 600; "
                                     "opening it at 800 x 600"))
        << game.err();
    // The picture is the window's pixels: 800 x 600.
    std::ifstream png(shot, std::ios::binary);
    // A PNG begins with an 8-byte signature, then the header chunk's length and type at 4 bytes
    // each; the width follows at offset 16 and the height at 20, which makes 24 bytes enough.
    unsigned char header[24] = {};
    png.read(reinterpret_cast<char*>(header), sizeof header);
    ASSERT_TRUE(png.good()) << "no screenshot";
    // PNG stores its numbers with the high byte first: 800 arrives as 0, 0, 3, 32, and 3 * 256 +
    // 32 = 800.
    const auto be32 = [&](int at) { return header[at] << 24 | header[at + 1] << 16 | header[at + 2] << 8 | header[at + 3]; };
    EXPECT_EQ(be32(16), 800);
    EXPECT_EQ(be32(20), 600);
}

TEST_F(GameRun, OneSignalQuitsBetweenFramesASecondAtOnce) {
    // Real-time frames, no end: only a signal ends it.
    std::vector<std::string> args = {BIRDGAME_PATH, "--headless", "--home", scratch.file("home")};
    struct Case {
        std::vector<int> signals;  // sent back to back, before the loop can turn
        // -1 marks the case where either signal may be the one that ends the game, as two signals
        // sent this close together need not arrive in the order they were sent.
        int status;                // after two, 128 + the signal that ended it at once (either)
        const char* message;
    } cases[] = {{{SIGTERM}, 0, "quitting"},
                 {{SIGINT}, 0, "quitting"},
                 {{SIGINT, SIGTERM}, -1, "ending at once"}};
    for (const Case& c : cases) {
        ChildProcess game(args);
        // A signal sent before the game has set up its handling would simply kill it, so the test
        // waits for a start-up message and then two seconds more.
        ASSERT_TRUE(game.waitForError("birdgame: home")) << game.err();
        std::this_thread::sleep_for(std::chrono::seconds(2));  // into the frame loop
        for (int s : c.signals) game.signal(s);
        ASSERT_TRUE(game.wait(60));
        // Even the immediate end is the program's own exit with 130 (SIGINT, 2) or 143 (SIGTERM,
        // 15). status() gives the same numbers for a child killed by the signal, so only this
        // check tells the two apart.
        EXPECT_FALSE(game.killedBySignal());
        if (c.status >= 0) {
            EXPECT_EQ(game.status(), c.status) << game.err();
        } else {
            EXPECT_TRUE(game.status() == 128 + SIGINT || game.status() == 128 + SIGTERM) << game.status();
        }
        EXPECT_TRUE(commandLineContains(game.err(), c.message)) << game.err();
        // Checked in both directions: a single signal must not produce the message for an
        // immediate end.
        EXPECT_EQ(commandLineContains(game.err(), "ending at once"), c.signals.size() > 1) << game.err();
    }
}

TEST_F(GameRun, ASecondGameOnTheSameHomeNamesTheFirstAndExitsOne) {
    // Real-time frames, no end: the first runs until it is told to quit.
    ChildProcess first({BIRDGAME_PATH, "--headless", "--home", scratch.file("home")});
    // The second game must not start before the first is up, or the two would race for the home
    // and either could win.
    ASSERT_TRUE(first.waitForError("GameEngineBase: created")) << first.err();

    // Uses the same home as the first, and its two frames would let it end by itself if it were
    // wrongly let in.
    ChildProcess second(headless({}));
    ASSERT_TRUE(second.wait());
    EXPECT_EQ(second.status(), 1) << second.err();
    // ChildProcess executes the game directly, with no shell in between, so pid() is the number
    // the game itself has.
    EXPECT_TRUE(commandLineContains(second.err(), "is in use by another birdgame, process " + std::to_string(first.pid())))
        << second.err();
    EXPECT_FALSE(commandLineContains(second.err(), "GameEngineBase: created")) << "the second game started";

    // Another home is free, and so is this one once the first has ended.
    ChildProcess elsewhere(headless({"--home", scratch.file("other")}));
    ASSERT_TRUE(elsewhere.wait());
    EXPECT_EQ(elsewhere.status(), 0) << elsewhere.err();
    // The first game has to be gone, not merely signalled, before the last run tries its home;
    // wait() makes sure of that.
    first.signal(SIGTERM);
    ASSERT_TRUE(first.wait(60));
    EXPECT_EQ(first.status(), 0) << first.err();
    ChildProcess after(headless({}));
    ASSERT_TRUE(after.wait());
    EXPECT_EQ(after.status(), 0) << after.err();
}

// ./run starts the game where the caller stands, so relative paths given to
// the game mean what the caller sees. The install and build steps are
// stood in for; the script itself is the real one.
TEST(RunScript, TheGameStartsInTheCallersFolder) {
    ScratchDir scratch;
    const std::string root = scratch.file("project"), here = scratch.file("here"), bin = scratch.file("bin");
    for (const std::string& dir : {root + "/scripts", root + "/build/release", here, bin}) fs::create_directories(dir);
    fs::copy_file(std::string(BIRD_SOURCE_DIR) + "/run", root + "/run");
    writeFile(root + "/scripts/install-deps", "#!/bin/sh\nexit 0\n", true);
    // `bin` comes first in the PATH given below, so the script finds this cmake before an
    // installed one and nothing is built.
    writeFile(bin + "/cmake", "#!/bin/sh\nexit 0\n", true);
    writeFile(root + "/build/release/birdgame", "#!/bin/sh\npwd\necho \"$@\"\n", true);

    // The script is called by a path relative to `here`, so it has to find the project from its
    // own location and not from the working folder.
    ChildProcess run({"/bin/sh", "-c", "../project/run --frames 1 --screenshot shot.png"},
                     {.cwd = here, .set = {"PATH=" + bin + ":/usr/bin:/bin"}});
    ASSERT_TRUE(run.wait());
    EXPECT_EQ(run.status(), 0) << run.err();
    // The script puts --resources with the project's absolute path in front and passes the
    // caller's arguments on unchanged, shot.png still relative. canonical() resolves symbolic
    // links, so a scratch folder reached through one still matches the printed path.
    EXPECT_EQ(run.out(), fs::canonical(here).string() + "\n--resources " + fs::canonical(root).string() +
                             "/resources --frames 1 --screenshot shot.png\n");
}

}  // namespace
