/*
 * Holds the app's screens as one table of rows, each giving a screen's section, its buttons and
 * what Back does there. Small helpers build the rows of each kind, makeTable strings them
 * together, and all keeps the result for the rest of the run. Screens refer to each other by name
 * only, so a misspelt target still compiles and makes find return null. Button order matters too:
 * App::buttonAt searches from the end, so a later button wins where two overlap.
 */
#include "app/screen_map.h"

namespace {
// The tables are laid out by hand, one row a line; the formatter leaves them so.
// clang-format off

// ---- [SECTION] Table helpers -------------------------------------------

ButtonDef show(std::string_view role, std::string_view target) { return {role, ActionKind::Show, target}; }
// One string serves as both role and sound. App records a strike under the sound and padStruckAt
// looks it up by role, so the two must stay equal for a pad to show its pressed look.
ButtonDef pad(std::string_view sound) { return {sound, ActionKind::Play, sound}; }
ButtonDef quit(std::string_view role) { return {role, ActionKind::Quit, {}}; }

// A plain screen with buttons and, where given, a Back action.
ScreenDef make(std::string_view name, Section s, std::vector<ButtonDef> buttons)
{
    ScreenDef d;
    d.name = name;
    d.section = s;
    d.buttons = std::move(buttons);
    return d;
}

// An empty back means no Back action at all, so a row that registers one without a target has to
// set backAction afterwards, as MainMenu does.
ScreenDef screen(std::string_view name, Section s, std::vector<ButtonDef> buttons, std::string_view back = {})
{
    ScreenDef d = make(name, s, std::move(buttons));
    d.backAction = !back.empty();
    d.backTarget = back;
    return d;
}

// A level screen: no buttons; creates its level and registers its Back action to its tier menu.
ScreenDef level(std::string_view id, std::string_view tierMenu)
{
    // The id doubles as screen name and level id. App checks whether level is empty to decide if
    // songs are to be prepared on entry and levels ended on leaving.
    ScreenDef d = make(id, Section::Game, {});
    d.level = id;
    d.backAction = true;
    d.backTarget = tierMenu;
    return d;
}

// A pad screen: its pads, then the three page buttons.
ScreenDef pads(std::string_view name, std::vector<ButtonDef> strokes)
{
    // Added after the pads, so a page button wins over a pad it overlaps; page A, added last, is
    // tried first.
    strokes.push_back(show("page C", "EnsemblePageC"));
    strokes.push_back(show("page B", "EnsemblePageB"));
    strokes.push_back(show("page A", "EnsemblePageA"));
    return make(name, Section::Ensembles, std::move(strokes));
}

// A video screen: a player set up on entry and one back button.
ScreenDef video(std::string_view name)
{
    ScreenDef d = make(name, Section::Videos, {show("back", "VideoMenu")});
    // Makes App offer pointer and key input to the video host before its own buttons are tried,
    // and call the host's leave when the screen is left.
    d.videoPlayer = true;
    return d;
}

// ---- [SECTION] The screen map ------------------------------------------

std::vector<ScreenDef> makeTable()
{
    using S = Section;
    std::vector<ScreenDef> t;

    // Shell
    t.push_back(screen("MainMenu", S::Shell,
        {show("ensembles", "EnsembleIntro"), show("game", "GameMenu"), show("info", "InfoMenu"),
         show("videos", "VideoIntro"), show("exit", "ExitConfirm")}));
    // back() is the row just pushed, so this line must stay right below it; the same holds for the
    // flags set on MediumMarawisChoice and InertPadsB.
    t.back().backAction = true;  // consumes the key press only
    t.push_back(screen("ExitConfirm", S::Shell, {show("cancel", "MainMenu"), quit("quit")}));

    // Game section
    t.push_back(screen("GameMenu", S::Game,
        {show("home", "MainMenu"), show("Easy", "EasyMenu"), show("Medium", "MediumMenu"), show("Hard", "HardMenu")}));
    // A button leads either straight to a level or to a choice between two patterns. This affects
    // loading: App::enteredScreen prepares levels one tap away, so entering EasyMenu prepares the
    // Tamborin, Icik, Balasik and Jidor levels, while the Rebana and Ketipung ones wait until
    // their choice screen is entered.
    t.push_back(screen("EasyMenu", S::Game,
        {show("Rebana", "EasyRebanaChoice"), show("Ketipung", "EasyKetipungChoice"),
         show("Tamborin", "Easy_D_Tamborin"), show("Icik", "Easy_D_Icik"), show("Balasik", "Easy_D_Balasik"),
         show("Jidor", "Easy_D_Jidor"), show("back", "GameMenu")}, "GameMenu"));
    t.push_back(screen("EasyRebanaChoice", S::Game,
        {show("pattern 2", "Easy_D_Rebana2"), show("pattern 1", "Easy_D_Rebana1"), show("back", "EasyMenu")}));
    t.push_back(screen("EasyKetipungChoice", S::Game,
        {show("pattern 2", "Easy_D_Ketipung2"), show("pattern 1", "Easy_D_Ketipung1"), show("back", "EasyMenu")}));
    t.push_back(screen("MediumMenu", S::Game,
        {show("Rebana", "MediumRebanaChoice"), show("Tamborin", "Medium_Tamborin"), show("Icik", "Medium_Icik"),
         show("Marawis", "MediumMarawisChoice"), show("BasBanjari", "Medium_BasBanjari"), show("Tam", "Medium_Tam1"),
         show("BasSteal", "Medium_BasSteal"), show("back", "GameMenu")}, "GameMenu"));
    t.push_back(screen("MediumRebanaChoice", S::Game,
        {show("pattern 1", "Medium_Rebana1"), show("pattern 2", "Medium_Rebana2"), show("back", "MediumMenu")}));
    t.push_back(screen("MediumMarawisChoice", S::Game,
        {show("pattern 1", "Medium_Marawis1"), show("pattern 2", "Medium_Marawis2"), show("back", "MediumMenu")}));
    // Gives this Game screen the same input path as the lesson screens: the video host sees a
    // touch first, and the pattern buttons get it only if the host does not take it.
    t.back().videoPlayer = true;
    t.push_back(screen("HardMenu", S::Game,
        {show("BasSteal", "Hard_BasSteal"), show("Tam", "Hard_Tam1"), show("Balasik", "Hard_Balasik"),
         show("Rebana", "HardRebanaChoice"), show("Tamborin", "Hard_Tamborin"), show("Icik", "Hard_Icik"),
         show("back", "GameMenu")}, "GameMenu"));
    t.push_back(screen("HardRebanaChoice", S::Game,
        {show("pattern 1", "Hard_Rebana1"), show("pattern 2", "Hard_Rebana2"), show("back", "HardMenu")}));

    // Level screens and the tier menu their Back action shows
    for (auto id : {"Easy_D_Rebana1", "Easy_D_Rebana2", "Easy_D_Ketipung1", "Easy_D_Ketipung2", "Easy_D_Tamborin",
                    "Easy_D_Icik", "Easy_D_Balasik", "Easy_D_Jidor"})
        t.push_back(level(id, "EasyMenu"));
    // Each id must equal a button target above. Back passes over the choice screen: Medium_Rebana1
    // is opened from MediumRebanaChoice, yet its action names MediumMenu.
    for (auto id : {"Medium_Rebana1", "Medium_Rebana2", "Medium_Marawis1", "Medium_Marawis2", "Medium_Tamborin",
                    "Medium_Icik", "Medium_BasBanjari", "Medium_Tam1", "Medium_BasSteal"})
        t.push_back(level(id, "MediumMenu"));
    for (auto id : {"Hard_Rebana1", "Hard_Rebana2", "Hard_BasSteal", "Hard_Tam1", "Hard_Balasik", "Hard_Tamborin",
                    "Hard_Icik"})
        t.push_back(level(id, "HardMenu"));

    // Info section
    t.push_back(screen("InfoMenu", S::Info,
        {show("page 1", "InfoPage1"), show("page 2", "InfoPage2"), show("home", "MainMenu")}, "MainMenu"));
    t.push_back(screen("InfoPage1", S::Info, {show("back", "InfoMenu")}, "InfoMenu"));
    t.push_back(screen("InfoPage2", S::Info, {show("back", "InfoMenu")}, "InfoMenu"));

    // Ensemble section
    t.push_back(screen("EnsembleIntro", S::Ensembles, {show("next", "EnsembleMenu")}, "MainMenu"));
    t.push_back(screen("EnsembleMenu", S::Ensembles,
        {show("page A", "EnsemblePageA"), show("page C", "EnsemblePageC"), show("page B", "EnsemblePageB"),
         show("home", "MainMenu")}, "MainMenu"));
    t.push_back(screen("EnsemblePageA", S::Ensembles,
        {show("Balasik", "BalasikPadsA"), show("Jidor", "JidorPadsA"), show("Ketipung", "KetipungPadsA"),
         show("Tamborin", "TamborinPadsA"), show("Icik", "IcikPadsA"), show("Rebana", "RebanaPadsA"),
         show("back", "EnsembleMenu")}));
    t.push_back(screen("EnsemblePageB", S::Ensembles,
        {show("back", "EnsembleMenu"), show("BasSteal", "BasStealPadsB"), show("BasBanjari", "BasBanjariPadsB"),
         show("Balasik", "BalasikPadsB"), show("Tam", "TamPadsB"), show("fifth instrument", "InertPadsB"),
         show("Tamborin", "TamborinPadsB"), show("Icik", "IcikPadsB"), show("Marawis", "MarawisPadsB")}));
    t.push_back(screen("EnsemblePageC", S::Ensembles,
        {show("back", "EnsembleMenu"), show("Jidor", "JidorPadsC"), show("Ketipung", "KetipungPadsC"),
         show("Rebana", "RebanaPadsC"), show("Tamborin", "TamborinPadsC"), show("Icik", "IcikPadsC")}));

    // Pad screens: the pads in wiring order, then the page buttons
    t.push_back(pads("BalasikPadsA", {pad("Balasik_Duk"), pad("Balasik_Tak")}));
    t.push_back(pads("JidorPadsA", {pad("BasSteal_Deg"), pad("Banjari_Deg"), pad("BasBanjari_Dung")}));
    t.push_back(pads("KetipungPadsA", {pad("Ketipung_Duk"), pad("Ketipung_Tung")}));
    t.push_back(pads("TamborinPadsA", {pad("Cik"), pad("Ser")}));
    // The sound Cik is a pad on six screens. App::leaveScreen clears the recorded strikes, so a
    // press here does not show on the next screen that has the same pad.
    t.push_back(pads("IcikPadsA", {pad("Cik")}));
    t.push_back(pads("RebanaPadsA", {pad("Rebana_tak"), pad("Rebana_dung")}));
    t.push_back(pads("BasStealPadsB", {pad("BasSteal_Deg")}));
    t.push_back(pads("BasBanjariPadsB", {pad("Banjari_Deg"), pad("BasBanjari_Dung")}));
    t.push_back(pads("BalasikPadsB", {pad("Balasik_Duk"), pad("Balasik_Tak")}));
    t.push_back(pads("TamPadsB", {pad("Tam_tung")}));
    t.push_back(pads("TamborinPadsB", {pad("Cik"), pad("Ser")}));
    t.push_back(pads("IcikPadsB", {pad("Cik")}));
    t.push_back(pads("MarawisPadsB", {pad("Marawis_Tak")}));
    t.push_back(pads("JidorPadsC", {pad("BasSteal_Deg"), pad("Banjari_Deg"), pad("BasBanjari_Dung")}));
    t.push_back(pads("KetipungPadsC", {pad("Ketipung_Duk"), pad("Ketipung_Tung")}));
    t.push_back(pads("RebanaPadsC", {pad("Rebana_dung"), pad("Rebana_tak")}));
    t.push_back(pads("TamborinPadsC", {pad("Cik"), pad("Ser")}));
    t.push_back(pads("IcikPadsC", {pad("Cik")}));
    // Looks like a pad screen, but its buttons are never wired and it registers nothing.
    t.push_back(pads("InertPadsB", {}));
    // The row still has its three page buttons, so findButton finds them; this flag is what sets
    // it apart from other pad rows.
    t.back().inert = true;

    // Video section
    t.push_back(screen("VideoIntro", S::Videos, {show("next", "VideoMenu")}, "MainMenu"));
    t.push_back(screen("VideoMenu", S::Videos,
        {show("BasSteal", "BasStealVideo"), show("Jidor", "JidorVideo"), show("Icik", "IcikVideo"),
         show("BasBanjari", "BasBanjariVideo"), show("Balasik", "BalasikVideo"), show("Ketipung", "KetipungVideo"),
         show("Tamborin", "TamborinVideo"), show("Rebana", "RebanaVideo"), show("Marawis", "MarawisVideo"),
         show("Tam", "TamVideo"), show("home", "MainMenu")}));
    for (auto name : {"BalasikVideo", "KetipungVideo", "BasBanjariVideo", "BasStealVideo", "JidorVideo",
                      "MarawisVideo", "TamVideo", "IcikVideo", "TamborinVideo", "RebanaVideo"})
        t.push_back(video(name));
    return t;
}

// clang-format on
}  // namespace

const std::vector<ScreenDef>& ScreenMap::all()
{
    // Built on the first call and never changed afterwards, so the pointers that find and
    // findButton return into it stay valid while the app runs.
    static const std::vector<ScreenDef> table = makeTable();
    return table;
}

const ScreenDef* ScreenMap::find(std::string_view name)
{
    // Compares names exactly, including case; with two rows of one name the first would win.
    for (const auto& s : all())
        if (s.name == name)
            return &s;
    return nullptr;
}

// A role is unique only within its screen, so the screen has to be given: Icik opens Easy_D_Icik
// from EasyMenu but IcikVideo from VideoMenu. An unknown role gives null, which App::tapRole tests
// for; App::pointerDown uses the result directly because its role came from buttonAt on the same
// screen.
const ButtonDef* ScreenMap::findButton(const ScreenDef& screen, std::string_view role)
{
    for (const auto& b : screen.buttons)
        if (b.role == role)
            return &b;
    return nullptr;
}
