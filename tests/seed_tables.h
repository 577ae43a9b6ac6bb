#pragma once

// The tests' own copy of the app's fixed tables: the screens and their
// buttons, the Back actions, the pad screens, the video players, the 24
// level records with their charts, and the asset catalogue's names. It is
// written out apart from the product's code, in the layout of the tables it
// comes from, so that it can be read against them line by line. One test
// holds the product's tables to it field by field; every other test that
// needs one of these tables takes it from here.
//
// Nothing in this header includes the product: a slip on either side shows
// as a difference, never as an agreement.

#include <string>
#include <string_view>
#include <vector>

namespace seed {

// ---- [SECTION] Screens ----------------------------------------------------

// One section of the app and its screens, in the order the table lists them.
struct Section {
    std::string name;  // Shell, Ensembles, Game, Info, Videos
    std::vector<std::string> screens;
};

// The five sections and their 74 screens.
const std::vector<Section>& sections();
// Every screen's name, section by section.
std::vector<std::string> allScreens();
// The section a screen belongs to ("" for none).
std::string sectionOf(std::string_view screen);

// What a button does.
enum class Action { Show, Play, Quit };

// One button: its screen, its role and its action (the screen it shows, or
// the stroke a pad plays; nothing for quit).
struct Button {
    std::string screen, role;
    Action action;
    std::string target;
};

// Every button of every screen, each screen's in wiring order: the section
// tables, the pads and page buttons of the pad screens, the back button of
// each video screen. The buttons of the inert pad screen are not in it: they
// are drawn but never wired.
const std::vector<Button>& buttons();
// The buttons of one screen, in wiring order.
std::vector<Button> buttonsOf(std::string_view screen);
// The role of the button on `from` that shows `to` ("" if there is none).
std::string roleShowing(std::string_view from, std::string_view to);

// ---- [SECTION] Back actions and level screens -----------------------------

// A Back action: the screen that registers it and the screen it shows
// ("" for the main menu's, which only consumes the press).
struct BackAction {
    std::string owner, target;
};

// The 34 Back actions, by owner.
const std::vector<BackAction>& backActions();
// The Back action of a screen, or nullptr if it registers none.
const BackAction* backActionOf(std::string_view screen);

// A level screen: the screen whose button enters it and the tier menu its Back action shows.
struct LevelScreen {
    std::string level, enteredFrom, tierMenu;
};

// The 24 level screens.
const std::vector<LevelScreen>& levelScreens();

// ---- [SECTION] Pads and video players -------------------------------------

// A pad screen: the ensemble page whose instrument button shows it and the
// strokes of its pads, in wiring order.
struct PadScreen {
    std::string screen, page;
    std::vector<std::string> pads;
};

// The 18 pad screens (the inert one is not among them).
const std::vector<PadScreen>& padScreens();
// The pad screen that shows its artwork and does nothing.
inline const std::string kInertPadScreen = "InertPadsB";

// A screen with a video player and the instrument whose lesson it plays
// ("" for the game screen's player, whose lesson is not fixed by the tables).
struct VideoPlayer {
    std::string screen, instrument;
};

// The ten video screens.
const std::vector<VideoPlayer>& videoScreens();
// The eleven screens that set up a player on entry: the ten video screens and the game screen's.
std::vector<std::string> playerScreens();

// ---- [SECTION] Levels -----------------------------------------------------

// One lane of a level: note picture, tag, x and the stroke a catch sounds.
struct Lane {
    std::string symbol, typestr;
    double x;
    std::string hitSound;
};

// One note of a chart: milliseconds from the level's creation, and its lane.
struct Note {
    int delayMs;
    int lane;
};

// One level record, with its chart by name (shared, jidor, balasik, hard).
struct Level {
    std::string id, tier;
    double speed;
    std::string song;
    int winScore, missPenalty;
    double catcherX, catcherY;
    int scoreTextSize;
    std::vector<Lane> lanes;
    std::string chart;
};

// The 24 level records: Easy in its menu's order, Medium in its menu's
// order (pattern 1 before pattern 2), Hard in order of id.
const std::vector<Level>& levels();
// The record of that id; throws if there is none.
const Level& level(std::string_view id);
// A chart by name, note 1 first; throws if there is none.
const std::vector<Note>& chart(std::string_view name);
// The chart of a level.
inline const std::vector<Note>& chartOf(const Level& l) { return chart(l.chart); }

// ---- [SECTION] The asset catalogue ----------------------------------------

// A stroke sound and the pad screens that play it.
struct Stroke {
    std::string name;
    std::vector<std::string> padScreens;
};

// The 13 stroke sounds.
const std::vector<Stroke>& strokes();
// Their names.
std::vector<std::string> strokeNames();
// The three songs, Easy, Medium and Hard.
const std::vector<std::string>& songNames();
// The four game pictures: catcher, miss line, win and lose overlays.
const std::vector<std::string>& gamePictureNames();

// A note picture and the hit sounds of the lanes that show it.
struct NotePicture {
    std::string name;
    std::vector<std::string> hitSounds;
};

// The four note pictures.
const std::vector<NotePicture>& notePictures();
// Their names.
std::vector<std::string> notePictureNames();

}  // namespace seed
