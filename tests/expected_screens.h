/*
 * Flattens a typed button table, a map of pads and a list of video screens into one vector of Row
 * values that a test can walk. expectedRows() parses the text table first, cutting each line at
 * its two bars, then generates the rows that follow a fixed pattern: the pads with their page
 * buttons, and the video screens' back buttons. The Back actions stay apart in a map that is
 * looked up by screen. The tables are inline, so several test sources can include the header and
 * share one copy of each.
 */
#pragma once

// What every screen's buttons do and which screens register a Back action,
// written out independently of the app's own screen map so that tests can
// hold the map to it.

#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace expected {

// Every button of every screen, in wiring order, and what a tap on it does:
// a screen's name, "play NAME" for a pad, or "quit".
inline const char* kButtons = R"(
MainMenu | ensembles | EnsembleIntro
MainMenu | game | GameMenu
MainMenu | info | InfoMenu
MainMenu | videos | VideoIntro
MainMenu | exit | ExitConfirm
ExitConfirm | cancel | MainMenu
ExitConfirm | quit | quit
GameMenu | home | MainMenu
GameMenu | Easy | EasyMenu
GameMenu | Medium | MediumMenu
GameMenu | Hard | HardMenu
EasyMenu | Rebana | EasyRebanaChoice
EasyMenu | Ketipung | EasyKetipungChoice
EasyMenu | Tamborin | Easy_D_Tamborin
EasyMenu | Icik | Easy_D_Icik
EasyMenu | Balasik | Easy_D_Balasik
EasyMenu | Jidor | Easy_D_Jidor
EasyMenu | back | GameMenu
EasyRebanaChoice | pattern 2 | Easy_D_Rebana2
EasyRebanaChoice | pattern 1 | Easy_D_Rebana1
EasyRebanaChoice | back | EasyMenu
EasyKetipungChoice | pattern 2 | Easy_D_Ketipung2
EasyKetipungChoice | pattern 1 | Easy_D_Ketipung1
EasyKetipungChoice | back | EasyMenu
MediumMenu | Rebana | MediumRebanaChoice
MediumMenu | Tamborin | Medium_Tamborin
MediumMenu | Icik | Medium_Icik
MediumMenu | Marawis | MediumMarawisChoice
MediumMenu | BasBanjari | Medium_BasBanjari
MediumMenu | Tam | Medium_Tam1
MediumMenu | BasSteal | Medium_BasSteal
MediumMenu | back | GameMenu
MediumRebanaChoice | pattern 1 | Medium_Rebana1
MediumRebanaChoice | pattern 2 | Medium_Rebana2
MediumRebanaChoice | back | MediumMenu
MediumMarawisChoice | pattern 1 | Medium_Marawis1
MediumMarawisChoice | pattern 2 | Medium_Marawis2
MediumMarawisChoice | back | MediumMenu
HardMenu | BasSteal | Hard_BasSteal
HardMenu | Tam | Hard_Tam1
HardMenu | Balasik | Hard_Balasik
HardMenu | Rebana | HardRebanaChoice
HardMenu | Tamborin | Hard_Tamborin
HardMenu | Icik | Hard_Icik
HardMenu | back | GameMenu
HardRebanaChoice | pattern 1 | Hard_Rebana1
HardRebanaChoice | pattern 2 | Hard_Rebana2
HardRebanaChoice | back | HardMenu
InfoMenu | page 1 | InfoPage1
InfoMenu | page 2 | InfoPage2
InfoMenu | home | MainMenu
InfoPage1 | back | InfoMenu
InfoPage2 | back | InfoMenu
EnsembleIntro | next | EnsembleMenu
EnsembleMenu | page A | EnsemblePageA
EnsembleMenu | page C | EnsemblePageC
EnsembleMenu | page B | EnsemblePageB
EnsembleMenu | home | MainMenu
EnsemblePageA | Balasik | BalasikPadsA
EnsemblePageA | Jidor | JidorPadsA
EnsemblePageA | Ketipung | KetipungPadsA
EnsemblePageA | Tamborin | TamborinPadsA
EnsemblePageA | Icik | IcikPadsA
EnsemblePageA | Rebana | RebanaPadsA
EnsemblePageA | back | EnsembleMenu
EnsemblePageB | back | EnsembleMenu
EnsemblePageB | BasSteal | BasStealPadsB
EnsemblePageB | BasBanjari | BasBanjariPadsB
EnsemblePageB | Balasik | BalasikPadsB
EnsemblePageB | Tam | TamPadsB
EnsemblePageB | fifth instrument | InertPadsB
EnsemblePageB | Tamborin | TamborinPadsB
EnsemblePageB | Icik | IcikPadsB
EnsemblePageB | Marawis | MarawisPadsB
EnsemblePageC | back | EnsembleMenu
EnsemblePageC | Jidor | JidorPadsC
EnsemblePageC | Ketipung | KetipungPadsC
EnsemblePageC | Rebana | RebanaPadsC
EnsemblePageC | Tamborin | TamborinPadsC
EnsemblePageC | Icik | IcikPadsC
VideoIntro | next | VideoMenu
VideoMenu | BasSteal | BasStealVideo
VideoMenu | Jidor | JidorVideo
VideoMenu | Icik | IcikVideo
VideoMenu | BasBanjari | BasBanjariVideo
VideoMenu | Balasik | BalasikVideo
VideoMenu | Ketipung | KetipungVideo
VideoMenu | Tamborin | TamborinVideo
VideoMenu | Rebana | RebanaVideo
VideoMenu | Marawis | MarawisVideo
VideoMenu | Tam | TamVideo
VideoMenu | home | MainMenu
)";

// The pads of each pad screen, in wiring order; each screen also has page C, page B and page A.
inline const std::map<std::string, std::vector<std::string>> kPads = {
    {"BalasikPadsA", {"Balasik_Duk", "Balasik_Tak"}},
    {"JidorPadsA", {"BasSteal_Deg", "Banjari_Deg", "BasBanjari_Dung"}},
    {"KetipungPadsA", {"Ketipung_Duk", "Ketipung_Tung"}},
    {"TamborinPadsA", {"Cik", "Ser"}},
    {"IcikPadsA", {"Cik"}},
    {"RebanaPadsA", {"Rebana_tak", "Rebana_dung"}},
    {"BasStealPadsB", {"BasSteal_Deg"}},
    {"BasBanjariPadsB", {"Banjari_Deg", "BasBanjari_Dung"}},
    {"BalasikPadsB", {"Balasik_Duk", "Balasik_Tak"}},
    {"TamPadsB", {"Tam_tung"}},
    {"TamborinPadsB", {"Cik", "Ser"}},
    {"IcikPadsB", {"Cik"}},
    {"MarawisPadsB", {"Marawis_Tak"}},
    {"JidorPadsC", {"BasSteal_Deg", "Banjari_Deg", "BasBanjari_Dung"}},
    {"KetipungPadsC", {"Ketipung_Duk", "Ketipung_Tung"}},
    {"RebanaPadsC", {"Rebana_dung", "Rebana_tak"}},
    {"TamborinPadsC", {"Cik", "Ser"}},
    {"IcikPadsC", {"Cik"}},
};

// Each name here becomes exactly one row, a back button to VideoMenu. The list's order is the
// order of those rows; it differs from the order of VideoMenu's own buttons, so it is no guide to
// that screen's wiring.
inline const std::vector<std::string> kVideoScreens = {"BalasikVideo", "KetipungVideo", "BasBanjariVideo", "BasStealVideo",
                                                "JidorVideo", "MarawisVideo", "TamVideo", "IcikVideo",
                                                "TamborinVideo", "RebanaVideo"};

// One expected button. The result keeps the table's wording, so a reader tells the cases apart by
// the text: "play " and a stroke name for a pad, "quit" alone, otherwise the name of the screen
// shown.
struct Row {
    std::string screen, role, result;
};

// Strips spaces at both ends but leaves inner ones, so a role such as "page 1" stays whole. Tabs
// are not stripped.
inline std::string trim(std::string s)
{
    // On a blank string the search gives npos, and erasing npos characters from 0 empties the
    // string.
    s.erase(0, s.find_first_not_of(' '));
    // If the line above emptied the string, the search gives npos again; adding 1 wraps to 0, and
    // erasing from 0 does nothing.
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

// The whole expectation: the table above, the pad screens and the video screens.
inline std::vector<Row> expectedRows()
{
    // Rows of one screen stay together and in wiring order, so a test can compare a screen's
    // buttons by position.
    std::vector<Row> rows;
    std::istringstream in(kButtons);
    for (std::string line; std::getline(in, line);) {
        // The raw string opens with a line break, so the first line read is empty and has no bars
        // to cut at.
        if (line.empty())
            continue;
        // In "MainMenu | game | GameMenu" a is 9 and b is 16. The second search starts past the
        // first bar, or it would find that same bar again.
        const auto a = line.find('|'), b = line.find('|', a + 1);
        // The middle piece is what lies strictly between the bars: 16 - 9 - 1 = 6 characters, "
        // game ", trimmed to "game".
        rows.push_back({trim(line.substr(0, a)), trim(line.substr(a + 1, b - a - 1)), trim(line.substr(b + 1))});
    }
    // The map yields its screens in alphabetical order, not as typed above; the pads inside each
    // screen keep their typed order. InertPadsB has no entry and so adds no rows.
    for (const auto& [screen, pads] : kPads) {
        // A pad's role is the name of the stroke it plays: IcikPadsA gives the role "Cik" with the
        // result "play Cik".
        for (const auto& p : pads)
            rows.push_back({screen, p, "play " + p});
        // The page buttons are wired after the pads, in the order C, B, A. With them the 18 pad
        // screens give 32 + 18 * 3 = 86 rows.
        rows.push_back({screen, "page C", "EnsemblePageC"});
        rows.push_back({screen, "page B", "EnsemblePageB"});
        rows.push_back({screen, "page A", "EnsemblePageA"});
    }
    for (const auto& v : kVideoScreens)
        rows.push_back({v, "back", "VideoMenu"});
    // 92 rows from the table, 86 from the pad screens and 10 from the video screens make 188.
    return rows;
}

// The Back action of every screen that has one: owner and target ("" for none).
inline const std::map<std::string, std::string> kBackActions = {
    {"MainMenu", ""},
    {"EnsembleIntro", "MainMenu"}, {"EnsembleMenu", "MainMenu"}, {"InfoMenu", "MainMenu"},
    {"InfoPage1", "InfoMenu"}, {"InfoPage2", "InfoMenu"}, {"VideoIntro", "MainMenu"},
    {"EasyMenu", "GameMenu"}, {"MediumMenu", "GameMenu"}, {"HardMenu", "GameMenu"},
    {"Easy_D_Rebana1", "EasyMenu"}, {"Easy_D_Rebana2", "EasyMenu"}, {"Easy_D_Ketipung1", "EasyMenu"},
    {"Easy_D_Ketipung2", "EasyMenu"}, {"Easy_D_Tamborin", "EasyMenu"}, {"Easy_D_Icik", "EasyMenu"},
    {"Easy_D_Balasik", "EasyMenu"}, {"Easy_D_Jidor", "EasyMenu"},
    {"Medium_Rebana1", "MediumMenu"}, {"Medium_Rebana2", "MediumMenu"}, {"Medium_Marawis1", "MediumMenu"},
    {"Medium_Marawis2", "MediumMenu"}, {"Medium_Tamborin", "MediumMenu"}, {"Medium_Icik", "MediumMenu"},
    {"Medium_BasBanjari", "MediumMenu"}, {"Medium_Tam1", "MediumMenu"}, {"Medium_BasSteal", "MediumMenu"},
    {"Hard_Rebana1", "HardMenu"}, {"Hard_Rebana2", "HardMenu"}, {"Hard_BasSteal", "HardMenu"},
    {"Hard_Tam1", "HardMenu"}, {"Hard_Balasik", "HardMenu"}, {"Hard_Tamborin", "HardMenu"},
    {"Hard_Icik", "HardMenu"},
};

}  // namespace expected
