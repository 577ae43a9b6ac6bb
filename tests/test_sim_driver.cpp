/*
 * Sends text commands to the simulator driver and checks its JSON answers, first by calling
 * SimDriver in the same process and then by piping a script through a separate driver program. In
 * process, each test makes its own DriverFixture, sends commands in order and reads their effect
 * back with the state command. The order matters: no screen can be tapped until the intro's 153
 * frames have run. The reading of decimal numbers is tested apart from the driver, with one table
 * of words held against stated values and, where the library allows, against std::from_chars.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "driver_under_test.h"
#include "seed_tables.h"
#include "sim/decimal_word.h"
#include "sim/sim_driver.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>

namespace {

using nlohmann::json;

// Made as a local variable in each test, so no test sees another's app. The base is built before
// the driver member, which is why core can be handed to it.
struct DriverFixture : AppFixture {
    SimDriver driver{core, nullptr, nullptr};
    // Parsing throws on anything but valid JSON, so every command sent this way also checks the
    // form of its answer.
    json send(const std::string& line) { return json::parse(driver.handle(line)); }
};

// A malformed or out-of-range command answers ok:false with an error and changes nothing.
class DriverErrors : public testing::TestWithParam<const char*> {};

TEST_P(DriverErrors, AnswerNotOkAndChangeNothing)
{
    DriverFixture f;
    // Runs past the intro and opens a menu, so that there is a screen, a clock and a Back registry
    // that a wrongly accepted command could disturb.
    f.send("frames 153");
    f.send("tap game");
    const json before = f.send("state");
    const json answer = f.send(GetParam());
    EXPECT_EQ(answer["ok"], false) << GetParam();
    // Must come before the next line: answer is const, and indexing a const json object requires
    // the key to exist.
    ASSERT_TRUE(answer.contains("error"));
    EXPECT_FALSE(answer["error"].get<std::string>().empty());
    // The whole state is compared, time and frame count included, so a command that ran partly
    // before failing is noticed.
    EXPECT_EQ(f.send("state"), before) << GetParam();
}

// Besides wrong words and argument counts, there are well-formed numbers refused for their value,
// such as "pointer 1e3". The cases with bytes that are not UTF-8 also require an error text that
// is still valid JSON, because the parser rejects such bytes. Cases are named by index, as test
// names may not contain spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(Cases, DriverErrors,
    testing::Values("", "   ", "frobnicate", "FRAMES 1", "frames", "frames x", "frames -1", "frames 1.5", "frames 1 2",
        "frames 99999999999", "advance", "advance -5", "advance abc", "advance nan", "advance inf", "advance 1e12",
        "tap", "tap nowhere", "tap Rebana", "tapat 1", "tapat 1 2 3", "tapat -1 10", "tapat 10 481", "tapat x y",
        "pointer", "pointer 900", "pointer -0.5", "back now", "key", "key a b", "state please", "sounds 1", "shot",
        "shot /tmp/x.png 0", "shot /tmp/x.png 5", "shot /tmp/x.png 2 3", "quit now", "tap \xf7\xfe", "\xff\x80 frames",
        "frames \xc3", "advance +5", "advance 0x10", "advance 1e", "advance 1e+", "advance .", "advance -",
        "advance 5_", "advance 1,5", "advance 1e400", "advance 1e-400", "advance INFINITY", "advance -inf",
        "pointer 1e3", "tapat .5 -.5"),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(Driver, StateHasTheProtocolsFieldsInOrder)
{
    DriverFixture f;
    const json s = f.send("state");
    std::vector<std::string> keys;
    for (auto it = s.begin(); it != s.end(); ++it)
        keys.push_back(it.key());
    // nlohmann::json sorts keys; the field set is what matters here.
    for (const char* k :
        {"ok", "timeMs", "frame", "quit", "intro", "screen", "backRegistry", "buttons", "levels", "playing", "video"})
        EXPECT_TRUE(s.contains(k)) << k;
    EXPECT_EQ(s["timeMs"], 0.0);
    EXPECT_EQ(s["intro"]["frame"], 1);
    EXPECT_TRUE(s["screen"].is_null());
    // The parsed object has lost the written order, so order is checked on the raw text. The
    // quotes in the search keep a key from matching inside a longer word.
    const std::string raw = f.driver.handle("state");
    EXPECT_LT(raw.find("\"ok\""), raw.find("\"timeMs\""));
    EXPECT_LT(raw.find("\"backRegistry\""), raw.find("\"buttons\""));
    EXPECT_LT(raw.find("\"playing\""), raw.find("\"video\""));
}

TEST(Driver, FramesAdvanceTapAndBackFollowTheApp)
{
    DriverFixture f;
    // One frame short of the end of the intro: the tap below is still refused, and one more frame
    // brings up the main menu.
    EXPECT_EQ(f.send("frames 152")["ok"], true);
    EXPECT_EQ(f.send("state")["intro"]["frame"], 152);
    EXPECT_EQ(f.send("tap game")["ok"], false);  // no screen during the intro
    f.send("frames 1");
    json s = f.send("state");
    EXPECT_EQ(s["screen"], "MainMenu");
    EXPECT_EQ(s["frame"], 153);
    // At 60 frames a second, 153 frames take 153 * 1000 / 60 = 2550 ms.
    EXPECT_DOUBLE_EQ(s["timeMs"].get<double>(), 2550.0);
    const auto menu = seed::buttonsOf("MainMenu");
    ASSERT_EQ(s["buttons"].size(), menu.size());
    for (std::size_t i = 0; i < menu.size(); ++i)
        EXPECT_EQ(s["buttons"][i]["role"], menu[i].role);
    f.send("advance 1000");
    s = f.send("state");
    EXPECT_DOUBLE_EQ(s["timeMs"].get<double>(), 3550.0);
    // 1000 ms more is 60 frames, and 153 + 60 = 213.
    EXPECT_EQ(s["frame"], 213);
    f.send("tap info");
    f.send("tap page 1");
    f.send("back");
    s = f.send("state");
    EXPECT_EQ(s["screen"], "InfoMenu");
    // Back returns to InfoMenu but does not take InfoPage1 out of the registry.
    EXPECT_EQ(s["backRegistry"], json({"MainMenu", "InfoMenu", "InfoPage1"}));
}

TEST(Driver, TapAtHitsTheButtonUnderThePoint)
{
    DriverFixture f;
    f.send("frames 153");
    const json s = f.send("state");
    const json& game = s["buttons"][1];
    ASSERT_EQ(game["role"], "game");
    // Aims at the middle of the button's rectangle, worked out from what state reports, so the
    // test does not depend on the layout.
    const double x = game["x"].get<double>() + game["w"].get<double>() / 2;
    const double y = game["y"].get<double>() + game["h"].get<double>() / 2;
    // A point on no button is still a valid command: it answers ok and changes nothing, unlike a
    // tap on an unknown role, which is refused.
    EXPECT_EQ(f.send("tapat 1 1")["ok"], true);
    EXPECT_EQ(f.send("state")["screen"], "MainMenu");
    f.send("tapat " + std::to_string(x) + " " + std::to_string(y));
    EXPECT_EQ(f.send("state")["screen"], "GameMenu");
}

TEST(Driver, AfterTheAppQuitsEveryAnswerSaysSo)
{
    DriverFixture f;
    f.send("frames 153");
    f.send("tap exit");
    const json q = f.send("tap quit");
    EXPECT_EQ(q["ok"], true);
    EXPECT_EQ(q["quit"], true);
    // Once the app has quit, even an unknown command reports it.
    for (const char* cmd : {"state", "frames 10", "back", "bogus"}) {
        const json a = f.send(cmd);
        EXPECT_EQ(a["quit"], true) << cmd;
    }
    // The app's end is not the driver's end: the driver goes on answering until it gets the quit
    // command itself.
    EXPECT_FALSE(f.driver.finished());
    EXPECT_EQ(f.send("quit")["ok"], true);
    EXPECT_TRUE(f.driver.finished());
}

TEST(Driver, BackDuringTheIntroEndsTheApp)
{
    DriverFixture f;
    // 20 frames are well inside the intro, so there is no screen yet to go back from.
    f.send("frames 20");
    const json a = f.send("back");
    EXPECT_EQ(a["ok"], true);
    EXPECT_EQ(a["quit"], true);
    EXPECT_EQ(f.send("state")["quit"], true);
}

// The real binary (or the driver TABUH_SIM names): one JSON line per
// command, nothing else on stdout, and shots are PNGs (or, from a driver
// with no renderer, refused).
TEST(DriverBinary, AnswersEveryLineAndWritesShots)
{
    // The process id in the name keeps test runs going on at the same time out of each other's
    // folder.
    const auto dir = std::filesystem::temp_directory_path() / ("tabuh-sim-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto script = dir / "in.txt";
    const auto shot = dir / "menu.png";
    {
        // The inner block closes the stream, and so writes out its buffer, before the driver is
        // started on the script.
        std::ofstream in(script);
        in << "frames 153\nstate\nbogus\nshot " << shot.string() << " 2\ntap game\nsounds\n"
           << "tap home\ntap videos\ntap next\ntap Rebana\nadvance 500\nkey Space\nadvance 500\nstate\nquit\nstate\n";
    }
    const std::string cmd = driverUnderTest() + " < " + script.string() + " 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::vector<json> answers;
    char buf[1 << 16];
    // Reads one answer a line. Any other output on stdout fails to parse and throws, as would a
    // line too long for the buffer, since it would arrive in pieces.
    while (fgets(buf, sizeof buf, p))
        answers.push_back(json::parse(buf));
    EXPECT_EQ(pclose(p), 0);
    // The script has 16 commands; quit is the 15th, so the state after it must stay unanswered.
    // Answers are indexed from 0 in script order: 3 is the shot, 5 the sounds and 13 the last
    // state before quit.
    ASSERT_EQ(answers.size(), 15u);  // nothing after quit
    EXPECT_EQ(answers[1]["screen"], "MainMenu");
    EXPECT_EQ(answers[2]["ok"], false);
    if (driverWritesShots()) {
        EXPECT_EQ(answers[3]["ok"], true);
        ASSERT_TRUE(std::filesystem::exists(shot));
        std::ifstream png(shot, std::ios::binary);
        char sig[8];
        png.read(sig, 8);
        // The second to fourth bytes of a PNG signature are the letters PNG; the first is not a
        // printable character.
        EXPECT_EQ(std::string(sig + 1, 3), "PNG");
    } else {
        EXPECT_EQ(answers[3]["ok"], false);
        EXPECT_EQ(answers[3]["error"], kNoRendererError);
        EXPECT_FALSE(std::filesystem::exists(shot));
    }
    EXPECT_TRUE(answers[5]["events"].is_array());
    // A key other than Back reaches the video player: Space pauses the lesson.
    const json& video = answers[13]["video"];
    ASSERT_TRUE(video.is_object());
    EXPECT_EQ(video["screen"], "RebanaVideo");
    EXPECT_EQ(video["playing"], false);
    std::filesystem::remove_all(dir);
}

// Numbers in commands: the same words are numbers, with the same values,
// as a floating-point std::from_chars reads them whole.
struct DecimalCase {
    const char* word;
    // Empty means that the word must be refused as a number.
    std::optional<double> value;
};

// The extremes sit on both sides of what a double can hold: 4.9e-324 rounds to the smallest value
// above zero, while 2e-324 would round to zero and is refused. A written zero such as 0e-999 is
// accepted.
const DecimalCase kDecimalCases[] = {
    {"0", 0.0},
    {"-0", -0.0},
    {"7", 7.0},
    {"00012", 12.0},
    {"1.", 1.0},
    {".5", 0.5},
    {"-.5", -0.5},
    {"2550.25", 2550.25},
    {"1e3", 1000.0},
    {"1E3", 1000.0},
    {"1.5e-3", 0.0015},
    {"2e+2", 200.0},
    {"0.1", 0.1},
    {"123456789.123456789", 123456789.123456789},
    {"1.7976931348623157e308", 1.7976931348623157e308},
    {"4.9e-324", 4.9406564584124654e-324},
    {"1e-310", 1e-310},
    {"0e-999", 0.0},
    {"0.000", 0.0},
    {"", std::nullopt},
    {"-", std::nullopt},
    {".", std::nullopt},
    {"-.", std::nullopt},
    {"+1", std::nullopt},
    {" 1", std::nullopt},
    {"1 ", std::nullopt},
    {"0x10", std::nullopt},
    {"1e", std::nullopt},
    {"1e+", std::nullopt},
    {"e5", std::nullopt},
    {"1_0", std::nullopt},
    {"1..2", std::nullopt},
    {"1.2.3", std::nullopt},
    {"--1", std::nullopt},
    {"inf", std::nullopt},
    {"-inf", std::nullopt},
    {"INFINITY", std::nullopt},
    {"nan", std::nullopt},
    {"nan(1)", std::nullopt},
    {"1e400", std::nullopt},
    {"1.7976931348623159e308", std::nullopt},
    {"1e-400", std::nullopt},
    {"2e-324", std::nullopt},
    {"-1e-400", std::nullopt},
    {"1\xc3", std::nullopt},
};

TEST(DecimalWord, ReadsExactlyTheWholeDecimalWords)
{
    for (const auto& c : kDecimalCases) {
        const auto v = readDecimalWord(c.word);
        // Asserted first, as the values below may be read only when both sides have one.
        ASSERT_EQ(v.has_value(), c.value.has_value()) << c.word;
        if (v) {
            EXPECT_EQ(*v, *c.value) << c.word;
            // -0.0 and 0.0 compare equal, so the sign needs a check of its own.
            EXPECT_EQ(std::signbit(*v), std::signbit(*c.value)) << c.word;
        }
    }
}

#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
// Compiled only where the library's from_chars reads floating-point numbers. That function stops
// at the first character it cannot use and accepts inf and nan, so a word counts as a number here
// only if it was read to its end and is finite: "1 " stops before the space and is refused.
TEST(DecimalWord, AgreesWithFromCharsOnEveryCase)
{
    for (const auto& c : kDecimalCases) {
        const char* end = c.word + std::strlen(c.word);
        double fc = 0;
        const auto [p, ec] = std::from_chars(c.word, end, fc);
        const bool fcNumber = ec == std::errc() && p == end && std::isfinite(fc);
        const auto v = readDecimalWord(c.word);
        ASSERT_EQ(v.has_value(), fcNumber) << c.word;
        if (v) {
            EXPECT_EQ(*v, fc) << c.word;
        }
    }
}
#endif

// A number's value reaches the app: fractions, exponents and a leading point.
TEST(Driver, NumbersInEveryWrittenFormAdvanceTheClock)
{
    DriverFixture f;
    for (const char* cmd : {"advance .5", "advance 1.", "advance 1e1", "advance 2.5E-1", "advance -0", "advance 0007"})
        EXPECT_EQ(f.send(cmd)["ok"], true) << cmd;
    // The total is 18.75: -0 is accepted and adds nothing, and 0007 counts as plain 7.
    EXPECT_DOUBLE_EQ(f.send("state")["timeMs"].get<double>(), 0.5 + 1 + 10 + 0.25 + 7);
}

}  // namespace
