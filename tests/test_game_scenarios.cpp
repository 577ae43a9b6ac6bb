// The catch game and the lessons' players through the test driver: the
// built tabuh-sim (or the driver TABUH_SIM names) is started with pipes,
// sent commands one line at a time, and its JSON answers read back, as any
// outside scenario test would.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "driver_under_test.h"
#include "video/bar_layout.h"

namespace {

using nlohmann::json;

// One running driver with its standard input and output piped to us.
class SimProcess {
public:
    explicit SimProcess(const std::string& exe = driverUnderTest())
    {
        int toChild[2], fromChild[2];
        if (pipe(toChild) != 0 || pipe(fromChild) != 0)
            throw std::runtime_error("pipe failed");
        pid_ = fork();
        if (pid_ < 0)
            throw std::runtime_error("fork failed");
        if (pid_ == 0) {
            // In the child the read end of the first pipe becomes standard input and the write end
            // of the second becomes standard output. Standard error is left alone, so the driver's
            // messages still appear in the test's own output.
            dup2(toChild[0], 0);
            dup2(fromChild[1], 1);
            // The child must drop its copy of the write end of its own input, or it would never
            // see end of input when the test closes its side.
            close(toChild[1]);
            close(fromChild[0]);
            execl(exe.c_str(), exe.c_str(), static_cast<char*>(nullptr));
            // Reached only if the driver could not be started. `_exit` keeps this forked copy of
            // the test process from flushing inherited stdio buffers or running exit handlers.
            _exit(127);
        }
        // The parent gives up the child's ends. If it kept the write end of the answer pipe, a
        // driver that died would leave `read` blocked instead of giving it end of file.
        close(toChild[0]);
        close(fromChild[1]);
        in_ = fdopen(toChild[1], "w");
        out_ = fdopen(fromChild[0], "r");
    }
    ~SimProcess()
    {
        // Closing the input comes first because it gives the driver its end of input. The wait
        // below has no time limit and relies on the driver then exiting.
        if (in_)
            fclose(in_);
        if (out_)
            fclose(out_);
        int status = 0;
        waitpid(pid_, &status, 0);
    }
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    // Sends one command and returns its answer.
    json send(const std::string& line)
    {
        // A pipe is fully buffered by stdio, so without the flush the command could stay in this
        // process while `read` waits for its answer.
        std::fputs((line + "\n").c_str(), in_);
        std::fflush(in_);
        return read();
    }
    // Sends several commands at once and returns their answers in order.
    std::vector<json> sendAll(const std::vector<std::string>& lines)
    {
        // The whole batch is written before any answer is read, so a batch must stay small enough
        // for the pipes to hold it and its answers. One answer is expected per line.
        std::string all;
        for (const auto& l : lines)
            all += l + "\n";
        std::fputs(all.c_str(), in_);
        std::fflush(in_);
        std::vector<json> out;
        for (std::size_t i = 0; i < lines.size(); ++i)
            out.push_back(read());
        return out;
    }

private:
    json read()
    {
        std::string answer;
        // `c` is an int so that EOF stays distinct from every byte value. The newline is consumed
        // but not stored.
        for (int c; (c = std::fgetc(out_)) != EOF && c != '\n';)
            answer.push_back(char(c));
        // A closed pipe and a blank line both end here. The exception fails the running test.
        if (answer.empty())
            throw std::runtime_error(driverUnderTest() + " gave no answer");
        return json::parse(answer);
    }

    pid_t pid_ = -1;
    FILE* in_ = nullptr;
    FILE* out_ = nullptr;
};

class GameScenario : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so each scenario starts with its own driver
    // process and nothing carries over.
    SimProcess sim;

    // A failed ASSERT returns only from this helper, so the calling test carries on with its next
    // line.
    void ok(const std::string& line) { ASSERT_EQ(sim.send(line)["ok"], true) << line; }
    json state() { return sim.send("state"); }
    // `at(0)` throws when no level is open, so this may be called only on a level's screen.
    json level() { return state()["levels"].at(0); }
    void enter(const std::vector<std::string>& taps)
    {
        ok("frames 153");
        for (const auto& t : taps)
            ok("tap " + t);
    }
    // The pointer x that centres the catcher under the lowest note still
    // catchable, a parked x if that note is to fall, or -1 for no change.
    static double steer(const json& lvl, bool catchIt)
    {
        const json& c = lvl["catcher"];
        const json* target = nullptr;
        for (const auto& n : lvl["notes"]) {
            // y grows downwards: a note whose top has reached the catcher's bottom edge can no
            // longer be caught.
            if (n["y"].get<double>() >= c["y"].get<double>() + c["h"].get<double>())
                continue;
            if (!target || n["y"].get<double>() > (*target)["y"].get<double>())
                target = &n;
        }
        if (!target)
            return -1;
        if (!catchIt)
            return 700;
        // The pointer sets the catcher's left edge, so half its width is taken off the note's
        // centre. A 50 wide note at 325 and a 100 wide catcher would give 325 + 25 - 50 = 300.
        return (*target)["x"].get<double>() + (*target)["w"].get<double>() / 2 - c["w"].get<double>() / 2;
    }
    // Plays frame by frame, catching every note, until the level leaves Playing.
    json playOut(int maxFrames, bool catchAll = true)
    {
        json lvl = level();
        for (int f = 0; f < maxFrames && lvl["state"] == "Playing"; ++f) {
            std::vector<std::string> cmds;
            const double x = steer(lvl, catchAll);
            // The pointer goes before the frame so that the frame already runs with the new
            // position; `state` goes last because only the final answer is kept. With no target, x
            // is -1 and the catcher stays where it is.
            if (x >= 0)
                cmds.push_back("pointer " + std::to_string(x));
            cmds.push_back("frames 1");
            cmds.push_back("state");
            lvl = sim.sendAll(cmds).back()["levels"].at(0);
        }
        // The level may still be Playing here if the frames ran out, so callers that need an
        // ending check the state.
        return lvl;
    }
    // Reading empties the driver's log: each call returns just the events since the previous one.
    std::vector<json> events() { return sim.send("sounds")["events"].get<std::vector<json>>(); }
};

TEST_F(GameScenario, TheRoadOfOneGameToItsWinAndBack)
{
    enter({"game", "Easy", "Icik"});
    json s = state();
    EXPECT_EQ(s["screen"], "Easy_D_Icik");
    json lvl = s["levels"].at(0);
    EXPECT_EQ(lvl["id"], "Easy_D_Icik");
    EXPECT_EQ(lvl["state"], "Playing");
    EXPECT_EQ(lvl["score"], 0);
    EXPECT_EQ(lvl["winScore"], 3500);
    EXPECT_EQ(lvl["catcher"]["x"], 1.0);
    EXPECT_EQ(lvl["catcher"]["y"], 325.0);
    EXPECT_EQ(lvl["notes"], json::array());
    EXPECT_EQ(lvl["scoreText"], (json{{"shown", false}, {"text", "0"}, {"size", 40}}));
    EXPECT_TRUE(lvl["overlay"].is_null());
    EXPECT_EQ(lvl["timersPending"], 43);
    EXPECT_EQ(lvl["stack"], (json{"Catcher", "misCatcher"}));
    EXPECT_EQ(s["playing"], (json{{{"name", "Easy_R1"}, {"id", 1}}}));

    // The first note: a "C" at the top of lane 0 at 500 ms.
    ok("advance 499");
    // 499 ms and then 1 ms pin the spawn to exactly 500 ms; a note one millisecond early would
    // fail here.
    EXPECT_EQ(level()["notes"].size(), 0u);
    ok("advance 1");
    lvl = level();
    ASSERT_EQ(lvl["notes"].size(), 1u);
    EXPECT_EQ(lvl["notes"][0]["n"], 0);
    EXPECT_EQ(lvl["notes"][0]["symbol"], "C");
    EXPECT_EQ(lvl["notes"][0]["typestr"], "good");
    EXPECT_EQ(lvl["notes"][0]["x"], 325.0);
    EXPECT_EQ(lvl["notes"][0]["y"], 7.0);  // its first pass ran at the same instant
    EXPECT_EQ(lvl["timersPending"], 42);

    lvl = playOut(4000);
    EXPECT_EQ(lvl["state"], "Won");
    EXPECT_EQ(lvl["score"], 3500);
    EXPECT_EQ(lvl["overlay"], "Menang");
    EXPECT_EQ(lvl["notes"], json::array());
    EXPECT_EQ(lvl["scoreText"], (json{{"shown", true}, {"text", "3500"}, {"size", 40}}));
    EXPECT_EQ(lvl["stack"], (json{"Catcher", "misCatcher", "score", "Menang"}));
    EXPECT_EQ(state()["playing"], json::array());
    const auto ev = events();
    // At 100 points a catch, 35 strokes make the winning 3500.
    ASSERT_EQ(ev.size(), 37u);  // the song, 35 strokes, the stop
    EXPECT_EQ(ev[0]["name"], "Easy_R1");
    for (std::size_t k = 1; k <= 35; ++k)
        EXPECT_EQ(ev[k]["name"], "Cik");
    EXPECT_EQ(ev[36]["op"], "stopAll");
    EXPECT_EQ(ev[36]["t"], ev[35]["t"]);

    // A later note repeats the clean-up.
    ok("advance 1100");
    // The earlier call took the first 37 events, so this holds only what the last 1100 ms added.
    const auto again = events();
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0]["op"], "stopAll");

    ok("back");
    s = state();
    EXPECT_EQ(s["screen"], "EasyMenu");
    EXPECT_EQ(s["levels"], json::array());
    const auto stop = events();
    ASSERT_EQ(stop.size(), 1u);
    EXPECT_EQ(stop[0]["op"], "stopOwner");
    ok("advance 20000");
    EXPECT_EQ(events().size(), 0u);  // the ended level's timers never fire
}

TEST_F(GameScenario, AHardLevelLostAtTheFirstMissKeepsSpawningItsLastNotes)
{
    enter({"game", "Hard", "Rebana", "pattern 1"});
    EXPECT_EQ(level()["id"], "Hard_Rebana1");
    // `steer` gives no position until a note exists, so the catcher is parked by hand for the
    // frames before the first one.
    ok("pointer 700");
    json lvl = playOut(400, false);
    EXPECT_EQ(lvl["state"], "Lost");
    EXPECT_EQ(lvl["score"], -500);
    EXPECT_EQ(lvl["overlay"], "Kalah");
    EXPECT_EQ(lvl["notes"], json::array());
    EXPECT_EQ(lvl["scoreText"], (json{{"shown", true}, {"text", "-500"}, {"size", 30}}));
    // Taken before the clock moves on, since the remaining timers all fire in the next advance.
    const int pending = lvl["timersPending"];
    EXPECT_GT(pending, 40);
    ok("advance 40000");
    lvl = level();
    EXPECT_EQ(lvl["timersPending"], 0);
    EXPECT_EQ(lvl["score"], -500);
    int stops = 0;
    for (const auto& e : events())
        stops += e["op"] == "stopAll";
    // One stop comes from the loss itself and one from each timer still pending then: 42 pending
    // would make 43.
    EXPECT_EQ(stops, 1 + pending);
}

TEST_F(GameScenario, BalasikAndHardChartsSpawnOnTime)
{
    enter({"game", "Easy", "Balasik"});
    // `enter` runs no frames after its last tap, so these times count from the level's start: 6699
    // + 1 + 5799 + 1 = 12500.
    ok("advance 6699");
    EXPECT_EQ(level()["timersPending"], 32);
    ok("advance 1");
    EXPECT_EQ(level()["timersPending"], 31);
    ok("advance 5799");
    EXPECT_EQ(level()["timersPending"], 31);  // nothing between 6700 and 12500 ms
    ok("advance 1");
    EXPECT_EQ(level()["timersPending"], 30);

    ok("back");
    // The `back` command left the level for its menu; this taps that menu's own back button to
    // reach the difficulty choice.
    ok("tap back");
    ok("tap Hard");
    ok("tap Tam");
    EXPECT_EQ(level()["id"], "Hard_Tam1");
    ok("advance 29999");
    EXPECT_EQ(level()["timersPending"], 1);
    ok("advance 1");
    EXPECT_EQ(level()["timersPending"], 0);
}

TEST_F(GameScenario, PointerOutOfRangeIsRefusedAndChangesNothing)
{
    enter({"game", "Medium", "Tamborin"});
    ok("pointer 400");
    ok("advance 600");
    const json before = level();
    EXPECT_EQ(before["catcher"]["x"], 400.0);
    // Above the range, below it, not a number, and missing altogether.
    for (const char* bad : {"pointer 801", "pointer -1", "pointer x", "pointer"}) {
        const json a = sim.send(bad);
        EXPECT_EQ(a["ok"], false) << bad;
        EXPECT_TRUE(a["error"].is_string()) << bad;
    }
    // A frame is run so that a refused position, had it been kept, would get the chance to move
    // the catcher.
    ok("frames 1");
    EXPECT_EQ(level()["catcher"]["x"], 400.0);
}

TEST_F(GameScenario, ALevelInPlayCanBeShot)
{
    enter({"game", "Easy", "Jidor"});
    playOut(150);
    // The process id keeps test processes running side by side out of each other's directory.
    const auto dir = std::filesystem::temp_directory_path() / ("tabuh-game-shot-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const auto path = dir / "level.png";
    if (driverWritesShots()) {
        ok("shot " + path.string());
        ASSERT_TRUE(std::filesystem::exists(path));
        EXPECT_GT(std::filesystem::file_size(path), 1000u);
    } else {
        const json a = sim.send("shot " + path.string());
        EXPECT_EQ(a["ok"], false);
        EXPECT_EQ(a["error"], kNoRendererError);
        EXPECT_FALSE(std::filesystem::exists(path));
    }
    std::filesystem::remove_all(dir);
}

// ---- [SECTION] The lessons' players ----------------------------------------

class PlayerScenario : public GameScenario {
protected:
    json video() { return state()["video"]; }
    // The player's layout as the driver reports its area.
    BarLayout layout()
    {
        const json r = video()["rect"];
        return BarLayout::of({r["x"], r["y"], r["w"], r["h"]}, video()["fullScreen"].get<bool>());
    }
    void tapAt(const Rect& r) { ok("tapat " + std::to_string(r.x + r.w / 2) + " " + std::to_string(r.y + r.h / 2)); }
    // Taps a control of the bar, bringing the bar first if it hid.
    void tapOn(const Rect& r)
    {
        if (!video()["barShown"].get<bool>())
            tapAt(layout().picture);
        tapAt(r);
    }
    // The lesson's position after the clock runs ms on.
    double playedOver(double ms)
    {
        const double from = video()["positionS"];
        ok("advance " + std::to_string(ms));
        return video()["positionS"].get<double>() - from;
    }

    // Taps over the whole player at its lesson's end, 20 units apart (but
    // on the repeat, which would hold the lesson off its end): the
    // learner stays on the screen.
    void tapAllOverAtTheEnd(const char* screen)
    {
        ASSERT_EQ(state()["screen"], screen);
        const BarLayout l = layout();
        std::vector<std::string> cmds;
        for (double y = l.area.y + 3; y < l.area.y + l.area.h; y += 20)
            for (double x = l.area.x + 3; x < l.area.x + l.area.w; x += 20) {
                if (l.loop.touch.contains(x, y))
                    continue;
                // To the end again (a replay, a stop or a seek may have left it), then a tap there.
                for (const char* c : {"key Escape", "key End", "frames 2", "state"})
                    cmds.push_back(c);
                cmds.push_back("tapat " + std::to_string(x) + " " + std::to_string(y));
                cmds.push_back("state");
            }
        const auto answers = sim.sendAll(cmds);
        for (std::size_t i = 0; i < answers.size(); ++i) {
            ASSERT_EQ(answers[i]["ok"], true) << cmds[i];
            if (cmds[i] == "state") {
                ASSERT_EQ(answers[i]["screen"], screen) << "after " << cmds[i - 1];
                if (cmds[i - 1] == "frames 2") {
                    ASSERT_EQ(answers[i]["video"]["ended"], true) << "before " << cmds[i + 1];
                }
            }
        }
    }
};

// Only the screen's own buttons lead away from a lesson's end.
TEST_F(PlayerScenario, TheEndOfALessonLeadsNowhereButTheVideoScreensBackButton)
{
    enter({"videos", "next", "Rebana"});
    tapAllOverAtTheEnd("RebanaVideo");
    ok("tap back");
    EXPECT_EQ(state()["screen"], "VideoMenu");
}

TEST_F(PlayerScenario, TheEndOfTheGameScreensLessonLeadsNowhereButItsOwnButtons)
{
    enter({"game", "Medium", "Marawis"});
    tapAllOverAtTheEnd("MediumMarawisChoice");
    ok("tap pattern 2");
    EXPECT_EQ(state()["screen"], "Medium_Marawis2");
}

TEST_F(PlayerScenario, EveryPlayerStartsFromItsOwnSettingsOnEveryEntry)
{
    enter({"videos", "next", "Rebana"});
    const json fresh = video();
    EXPECT_EQ(fresh["muted"], false);
    EXPECT_EQ(fresh["volume"], 100.0);
    EXPECT_EQ(fresh["captions"], true);
    EXPECT_EQ(fresh["fullScreen"], false);
    EXPECT_NEAR(playedOver(2000), 2.0, 0.05) << "at its own speed";
    // Muted, quieter, slower, captions off, a stretch repeated, in full screen.
    for (const char* k : {"key M", "key Down", "key Down", "key S", "key S", "key C", "key R", "key F"})
        ok(k);
    const json changed = video();
    ASSERT_EQ(changed["muted"], true);
    ASSERT_EQ(changed["volume"], 80.0);
    ASSERT_EQ(changed["captions"], false);
    ASSERT_EQ(changed["fullScreen"], true);
    ASSERT_NEAR(playedOver(2000), 1.0, 0.05) << "half speed";
    ok("key Escape");  // out of full screen, to the screen's back button
    ok("tap back");
    struct Next {
        std::vector<std::string> taps;
        const char* screen;
    };
    for (const Next& next : {Next{{"Tam"}, "TamVideo"}, Next{{"Rebana"}, "RebanaVideo"},
             Next{{"home", "game", "Medium", "Marawis"}, "MediumMarawisChoice"}}) {
        SCOPED_TRACE(next.screen);
        for (const auto& t : next.taps)
            ok("tap " + t);
        json v = video();
        ASSERT_EQ(v["screen"], next.screen);
        EXPECT_EQ(v["muted"], false);
        EXPECT_EQ(v["volume"], 100.0);
        EXPECT_EQ(v["captions"], true);
        EXPECT_EQ(v["fullScreen"], false);
        if (!v["playing"].get<bool>())
            ok("key Space");  // the game screen's player waits for a tap
        EXPECT_NEAR(playedOver(2000), 2.0, 0.05) << "at its own speed again";
        EXPECT_NEAR(playedOver(3000), 3.0, 0.05) << "with no stretch repeated";
        for (const char* k : {"key M", "key S", "key C"})
            ok(k);
        ok("tap back");
    }
}

// The game screen's player has the speed and repeat buttons of the others.
TEST_F(PlayerScenario, TheGameScreensPlayerHasSpeedAndRepeat)
{
    enter({"game", "Medium", "Marawis"});
    BarLayout l = layout();
    ASSERT_TRUE(l.hasSpeed);
    ASSERT_TRUE(l.hasLoop);
    tapOn(l.playPause.touch);
    ASSERT_EQ(video()["playing"], true);
    tapOn(l.speed.touch);
    tapOn(l.speed.touch);
    EXPECT_NEAR(playedOver(2000), 1.0, 0.05) << "half speed";
    tapOn(l.speed.touch);
    EXPECT_NEAR(playedOver(1000), 1.0, 0.05) << "and back to 1x";
    // The repeat holds playback inside the section it stands in.
    tapOn(l.loop.touch);
    const double start = video()["positionS"];
    double latest = start;
    for (int k = 0; k < 40; ++k) {
        ok("advance 1000");
        latest = video()["positionS"];
        EXPECT_GE(latest, 0.0);
    }
    EXPECT_LT(latest, start + 40 - 1) << "it went round rather than on";
    tapOn(l.loop.touch);
    EXPECT_NEAR(playedOver(1000), 1.0, 0.05) << "off again: it plays on";
}

// The desktop driver loads its renderer from the module beside it at the
// first shot: without the module, a shot says why and the driver goes on.
TEST(DriverRenderer, IsLoadedAtTheFirstShotFromBesideTheDriver)
{
    namespace fs = std::filesystem;
    const fs::path module = fs::path(TABUH_BINARY_DIR) / "libtabuh-sim-shots.so";
    if (!TABUH_SIM_RENDERER || driverUnderTest() != std::string(TABUH_BINARY_DIR) + "/tabuh-sim")
        GTEST_SKIP() << "only the desktop driver with a renderer loads it as a module";
    ASSERT_TRUE(fs::exists(module)) << module;
    for (const bool withModule : {true, false}) {
        // The driver is copied to a directory of its own, so the module can be absent beside it
        // without touching the build directory.
        const fs::path dir = fs::temp_directory_path() / ("tabuh-driver-renderer-" + std::to_string(getpid()) +
                                                             (withModule ? "-with" : "-without"));
        // `copy_file` fails on an existing target, so leftovers of an earlier run with the same
        // process id must go first.
        fs::remove_all(dir);
        fs::create_directories(dir);
        fs::copy_file(driverUnderTest(), dir / "tabuh-sim");
        fs::create_directory_symlink(TABUH_ASSET_DIR, dir / "assets");
        if (withModule)
            fs::copy_file(module, dir / module.filename());
        {
            // The inner block ends the driver and waits for it before its directory is removed.
            SimProcess sim((dir / "tabuh-sim").string());
            EXPECT_EQ(sim.send("frames 160")["ok"], true);
            const json a = sim.send("shot " + (dir / "menu.png").string());
            if (withModule) {
                EXPECT_EQ(a["ok"], true) << a.dump();
                EXPECT_GT(fs::file_size(dir / "menu.png"), 1000u);
            } else {
                EXPECT_EQ(a["ok"], false);
                // Only the fixed part of the message is matched, leaving room for further detail
                // around it.
                EXPECT_NE(a["error"].get<std::string>().find("the renderer cannot be loaded"), std::string::npos)
                    << a.dump();
                EXPECT_FALSE(fs::exists(dir / "menu.png"));
            }
            EXPECT_EQ(sim.send("tap game")["ok"], true) << "the driver goes on after a shot";
            EXPECT_EQ(sim.send("state")["screen"], "GameMenu");
            sim.send("quit");
        }
        fs::remove_all(dir);
    }
}

}  // namespace
