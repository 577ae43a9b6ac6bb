/*
 * Turns the typed tables into vectors of plain structs and answers lookups on them. Text goes
 * through rowsOf(), split() and trim() into one struct a row, while charts and levels start as C++
 * rows. Each table function builds its vector in a local static on the first call and returns the
 * same one by reference afterwards. Some tables draw on others: sections() takes the level screens
 * from levelScreens(), and buttons() takes pads and videos from padScreens() and videoScreens(). A
 * failed check throws out of the first call that needs the table, and since the static is then
 * still unset, the next call tries and throws again.
 */
#include "seed_tables.h"

#include <algorithm>
#include <sstream>
#include <stdexcept>

// The tables are written as text or as plain rows in the layout of the
// tables they come from. Reading one checks what the table itself states
// (its counts, its note numbers, its delay ranges), so a slip in typing it
// stops every test that uses it with a message naming the row.

namespace seed {

namespace {
// The tables are laid out by hand, one row a line; the formatter leaves them so.
// clang-format off

// ---- [SECTION] Reading the text tables ------------------------------------

std::string trim(std::string s)
{
    // Only spaces and tabs count as blank. The npos test must come before the substr below, which
    // would throw for a start of npos.
    const auto a = s.find_first_not_of(" \t");
    if (a == std::string::npos)
        return "";
    // At least one other character exists by now, so b is found and is not less than a. For "  Cik
    // " a is 2 and b is 4, which gives 3 characters.
    const auto b = s.find_last_not_of(" \t");
    return s.substr(a, b - a + 1);
}

// Splits on a separator, trimming each piece.
std::vector<std::string> split(const std::string& s, char sep)
{
    // An empty string gives no pieces at all. An empty piece between two separators is kept as "",
    // but nothing is added after a separator that ends the string, so "a,b," gives two pieces.
    std::vector<std::string> out;
    std::istringstream in(s);
    for (std::string piece; std::getline(in, piece, sep);)
        out.push_back(trim(piece));
    return out;
}

// The rows of a "a | b | c" table, one a line; blank lines are skipped.
std::vector<std::vector<std::string>> rowsOf(const char* text, std::size_t columns)
{
    // Cells come back as trimmed text in column order, and the callers address them by index:
    // row[0] is the first column. The columns argument is what makes those indexes valid.
    std::vector<std::vector<std::string>> rows;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        // Each raw string starts with a line break, and the button table sets its groups apart
        // with empty lines. These would otherwise fail the column check below.
        if (trim(line).empty())
            continue;
        // Only the bars are cut here. A cell that lists several names, such as "Cik, Ser", stays
        // one string until the caller splits it on commas.
        auto cells = split(line, '|');
        if (cells.size() != columns)
            throw std::logic_error("seed table row has " + std::to_string(cells.size()) + " columns, not " +
                                   std::to_string(columns) + ": " + line);
        // Every row kept has exactly the asked number of cells, so callers index them without a
        // check of their own.
        rows.push_back(std::move(cells));
    }
    return rows;
}

// Stops the build of a table with a std::logic_error when a stated fact does not hold. The message
// is put together before the call even when the check passes, which costs little because each
// table is built once.
void require(bool ok, const std::string& what)
{
    if (!ok)
        throw std::logic_error("seed table: " + what);
}

// ---- [SECTION] Screens ----------------------------------------------------

// The screens, by section, with the count the table states. The Game
// section's 24 level screens are those of the level-screen table below.
const char* kSections = R"(
Shell     | MainMenu, ExitConfirm | 2
Ensembles | EnsembleIntro, EnsembleMenu, EnsemblePageA, EnsemblePageB, EnsemblePageC, BalasikPadsA, IcikPadsA, TamborinPadsA, RebanaPadsA, KetipungPadsA, JidorPadsA, BasStealPadsB, BasBanjariPadsB, BalasikPadsB, TamPadsB, IcikPadsB, MarawisPadsB, TamborinPadsB, IcikPadsC, TamborinPadsC, RebanaPadsC, KetipungPadsC, JidorPadsC, InertPadsB | 24
Game      | GameMenu, EasyMenu, MediumMenu, HardMenu, EasyRebanaChoice, EasyKetipungChoice, MediumRebanaChoice, MediumMarawisChoice, HardRebanaChoice, (the 24 level screens) | 33
Info      | InfoMenu, InfoPage1, InfoPage2 | 3
Videos    | VideoIntro, VideoMenu, BalasikVideo, KetipungVideo, BasBanjariVideo, BasStealVideo, JidorVideo, MarawisVideo, TamVideo, IcikVideo, TamborinVideo, RebanaVideo | 12
)";

// Every button of the section tables: screen | button | action, each
// screen's buttons in wiring order.
const char* kButtons = R"(
MainMenu            | ensembles        | shows EnsembleIntro
MainMenu            | game             | shows GameMenu
MainMenu            | info             | shows InfoMenu
MainMenu            | videos           | shows VideoIntro
MainMenu            | exit             | shows ExitConfirm
ExitConfirm         | cancel           | shows MainMenu
ExitConfirm         | quit             | quitApp

GameMenu            | home             | shows MainMenu
GameMenu            | Easy             | shows EasyMenu
GameMenu            | Medium           | shows MediumMenu
GameMenu            | Hard             | shows HardMenu
EasyMenu            | Rebana           | shows EasyRebanaChoice
EasyMenu            | Ketipung         | shows EasyKetipungChoice
EasyMenu            | Tamborin         | shows level screen Easy_D_Tamborin
EasyMenu            | Icik             | shows level screen Easy_D_Icik
EasyMenu            | Balasik          | shows level screen Easy_D_Balasik
EasyMenu            | Jidor            | shows level screen Easy_D_Jidor
EasyMenu            | back             | shows GameMenu
EasyRebanaChoice    | pattern 2        | shows level screen Easy_D_Rebana2
EasyRebanaChoice    | pattern 1        | shows level screen Easy_D_Rebana1
EasyRebanaChoice    | back             | shows EasyMenu
EasyKetipungChoice  | pattern 2        | shows level screen Easy_D_Ketipung2
EasyKetipungChoice  | pattern 1        | shows level screen Easy_D_Ketipung1
EasyKetipungChoice  | back             | shows EasyMenu
MediumMenu          | Rebana           | shows MediumRebanaChoice
MediumMenu          | Tamborin         | shows level screen Medium_Tamborin
MediumMenu          | Icik             | shows level screen Medium_Icik
MediumMenu          | Marawis          | shows MediumMarawisChoice
MediumMenu          | BasBanjari       | shows level screen Medium_BasBanjari
MediumMenu          | Tam              | shows level screen Medium_Tam1
MediumMenu          | BasSteal         | shows level screen Medium_BasSteal
MediumMenu          | back             | shows GameMenu
MediumRebanaChoice  | pattern 1        | shows level screen Medium_Rebana1
MediumRebanaChoice  | pattern 2        | shows level screen Medium_Rebana2
MediumRebanaChoice  | back             | shows MediumMenu
MediumMarawisChoice | pattern 1        | shows level screen Medium_Marawis1
MediumMarawisChoice | pattern 2        | shows level screen Medium_Marawis2
MediumMarawisChoice | back             | shows MediumMenu
HardMenu            | BasSteal         | shows level screen Hard_BasSteal
HardMenu            | Tam              | shows level screen Hard_Tam1
HardMenu            | Balasik          | shows level screen Hard_Balasik
HardMenu            | Rebana           | shows HardRebanaChoice
HardMenu            | Tamborin         | shows level screen Hard_Tamborin
HardMenu            | Icik             | shows level screen Hard_Icik
HardMenu            | back             | shows GameMenu
HardRebanaChoice    | pattern 1        | shows level screen Hard_Rebana1
HardRebanaChoice    | pattern 2        | shows level screen Hard_Rebana2
HardRebanaChoice    | back             | shows HardMenu

InfoMenu            | page 1           | shows InfoPage1
InfoMenu            | page 2           | shows InfoPage2
InfoMenu            | home             | shows MainMenu
InfoPage1           | back             | shows InfoMenu
InfoPage2           | back             | shows InfoMenu

EnsembleIntro       | next             | shows EnsembleMenu
EnsembleMenu        | page A           | shows EnsemblePageA
EnsembleMenu        | page C           | shows EnsemblePageC
EnsembleMenu        | page B           | shows EnsemblePageB
EnsembleMenu        | home             | shows MainMenu
EnsemblePageA       | Balasik          | shows BalasikPadsA
EnsemblePageA       | Jidor            | shows JidorPadsA
EnsemblePageA       | Ketipung         | shows KetipungPadsA
EnsemblePageA       | Tamborin         | shows TamborinPadsA
EnsemblePageA       | Icik             | shows IcikPadsA
EnsemblePageA       | Rebana           | shows RebanaPadsA
EnsemblePageA       | back             | shows EnsembleMenu
EnsemblePageB       | back             | shows EnsembleMenu
EnsemblePageB       | BasSteal         | shows BasStealPadsB
EnsemblePageB       | BasBanjari       | shows BasBanjariPadsB
EnsemblePageB       | Balasik          | shows BalasikPadsB
EnsemblePageB       | Tam              | shows TamPadsB
EnsemblePageB       | fifth instrument | shows InertPadsB
EnsemblePageB       | Tamborin         | shows TamborinPadsB
EnsemblePageB       | Icik             | shows IcikPadsB
EnsemblePageB       | Marawis          | shows MarawisPadsB
EnsemblePageC       | back             | shows EnsembleMenu
EnsemblePageC       | Jidor            | shows JidorPadsC
EnsemblePageC       | Ketipung         | shows KetipungPadsC
EnsemblePageC       | Rebana           | shows RebanaPadsC
EnsemblePageC       | Tamborin         | shows TamborinPadsC
EnsemblePageC       | Icik             | shows IcikPadsC

VideoIntro          | next             | shows VideoMenu
VideoMenu           | BasSteal         | shows BasStealVideo
VideoMenu           | Jidor            | shows JidorVideo
VideoMenu           | Icik             | shows IcikVideo
VideoMenu           | BasBanjari       | shows BasBanjariVideo
VideoMenu           | Balasik          | shows BalasikVideo
VideoMenu           | Ketipung         | shows KetipungVideo
VideoMenu           | Tamborin         | shows TamborinVideo
VideoMenu           | Rebana           | shows RebanaVideo
VideoMenu           | Marawis          | shows MarawisVideo
VideoMenu           | Tam              | shows TamVideo
VideoMenu           | home             | shows MainMenu
)";

// The three page buttons of every pad screen, after its pads.
const char* kPadScreenPageButtons = R"(
page C | shows EnsemblePageC
page B | shows EnsemblePageB
page A | shows EnsemblePageA
)";

// The one button of every video screen.
const char* kVideoScreenButtons = R"(
back | shows VideoMenu
)";

// ---- [SECTION] Back actions and level screens -----------------------------

// Owner | target ("none": consumes the key press only).
const char* kBackActions = R"(
MainMenu      | none
EnsembleIntro | MainMenu
EnsembleMenu  | MainMenu
InfoMenu      | MainMenu
InfoPage1     | InfoMenu
InfoPage2     | InfoMenu
VideoIntro    | MainMenu
EasyMenu      | GameMenu
MediumMenu    | GameMenu
HardMenu      | GameMenu
Easy_D_Rebana1, Easy_D_Rebana2, Easy_D_Ketipung1, Easy_D_Ketipung2, Easy_D_Tamborin, Easy_D_Icik, Easy_D_Balasik, Easy_D_Jidor | EasyMenu
Medium_Rebana1, Medium_Rebana2, Medium_Marawis1, Medium_Marawis2, Medium_Tamborin, Medium_Icik, Medium_BasBanjari, Medium_Tam1, Medium_BasSteal | MediumMenu
Hard_Rebana1, Hard_Rebana2, Hard_BasSteal, Hard_Tam1, Hard_Balasik, Hard_Tamborin, Hard_Icik | HardMenu
)";

// Level screen | entered from | tier menu.
const char* kLevelScreens = R"(
Easy_D_Rebana1, Easy_D_Rebana2                                                       | EasyRebanaChoice    | EasyMenu
Easy_D_Ketipung1, Easy_D_Ketipung2                                                   | EasyKetipungChoice  | EasyMenu
Easy_D_Tamborin, Easy_D_Icik, Easy_D_Balasik, Easy_D_Jidor                           | EasyMenu            | EasyMenu
Medium_Rebana1, Medium_Rebana2                                                       | MediumRebanaChoice  | MediumMenu
Medium_Marawis1, Medium_Marawis2                                                     | MediumMarawisChoice | MediumMenu
Medium_Tamborin, Medium_Icik, Medium_BasBanjari, Medium_Tam1, Medium_BasSteal        | MediumMenu          | MediumMenu
Hard_Rebana1, Hard_Rebana2                                                           | HardRebanaChoice    | HardMenu
Hard_BasSteal, Hard_Tam1, Hard_Balasik, Hard_Tamborin, Hard_Icik                     | HardMenu            | HardMenu
)";

// ---- [SECTION] Pads and video players -------------------------------------

// Pad screen | page whose instrument button shows it | pads, in wiring order.
const char* kPadScreens = R"(
BalasikPadsA    | EnsemblePageA | Balasik_Duk, Balasik_Tak
JidorPadsA      | EnsemblePageA | BasSteal_Deg, Banjari_Deg, BasBanjari_Dung
KetipungPadsA   | EnsemblePageA | Ketipung_Duk, Ketipung_Tung
TamborinPadsA   | EnsemblePageA | Cik, Ser
IcikPadsA       | EnsemblePageA | Cik
RebanaPadsA     | EnsemblePageA | Rebana_tak, Rebana_dung
BasStealPadsB   | EnsemblePageB | BasSteal_Deg
BasBanjariPadsB | EnsemblePageB | Banjari_Deg, BasBanjari_Dung
BalasikPadsB    | EnsemblePageB | Balasik_Duk, Balasik_Tak
TamPadsB        | EnsemblePageB | Tam_tung
InertPadsB      | EnsemblePageB | none
TamborinPadsB   | EnsemblePageB | Cik, Ser
IcikPadsB       | EnsemblePageB | Cik
MarawisPadsB    | EnsemblePageB | Marawis_Tak
JidorPadsC      | EnsemblePageC | BasSteal_Deg, Banjari_Deg, BasBanjari_Dung
KetipungPadsC   | EnsemblePageC | Ketipung_Duk, Ketipung_Tung
RebanaPadsC     | EnsemblePageC | Rebana_dung, Rebana_tak
TamborinPadsC   | EnsemblePageC | Cik, Ser
IcikPadsC       | EnsemblePageC | Cik
)";

// Video screen | instrument.
const char* kVideoScreens = R"(
BalasikVideo    | Balasik
KetipungVideo   | Ketipung
BasBanjariVideo | BasBanjari
BasStealVideo   | BasSteal
JidorVideo      | Jidor
MarawisVideo    | Marawis
TamVideo        | Tam
IcikVideo       | Icik
TamborinVideo   | Tamborin
RebanaVideo     | Rebana
)";

// The screen besides the video screens that sets up a player on entry.
const char* kGameScreenWithAPlayer = "MediumMarawisChoice";

// ---- [SECTION] The asset catalogue ----------------------------------------

// Stroke sound | pad screens that play it.
const char* kStrokes = R"(
Rebana_dung     | RebanaPadsA, RebanaPadsC
Rebana_tak      | RebanaPadsA, RebanaPadsC
Ketipung_Duk    | KetipungPadsA, KetipungPadsC
Ketipung_Tung   | KetipungPadsA, KetipungPadsC
Balasik_Duk     | BalasikPadsA, BalasikPadsB
Balasik_Tak     | BalasikPadsA, BalasikPadsB
Cik             | IcikPadsA, IcikPadsB, IcikPadsC, TamborinPadsA, TamborinPadsB, TamborinPadsC
Ser             | TamborinPadsA, TamborinPadsB, TamborinPadsC
Marawis_Tak     | MarawisPadsB
Tam_tung        | TamPadsB
BasSteal_Deg    | BasStealPadsB, JidorPadsA, JidorPadsC
Banjari_Deg     | BasBanjariPadsB, JidorPadsA, JidorPadsC
BasBanjari_Dung | BasBanjariPadsB, JidorPadsA, JidorPadsC
)";

// Note picture | hit sounds of the lanes that use it.
const char* kNotePictures = R"(
D | Rebana_dung, Ketipung_Duk, Balasik_Duk, BasSteal_Deg, Banjari_Deg, BasBanjari_Dung
T | Rebana_tak, Ketipung_Tung, Balasik_Tak, Marawis_Tak, Tam_tung
C | Cik
S | Ser
)";

// ---- [SECTION] Charts -----------------------------------------------------

// A run of notes as the tables give it: notes first to last, delays from
// firstMs to lastMs every 1000 ms, and their lanes.
struct Run {
    // Both ends are included, so a run holds last - first + 1 notes. lanes[k] is the lane of note
    // first + k, counted from 0. The numbers overlap on purpose: fromRuns() checks them against
    // each other.
    int first, last, firstMs, lastMs;
    std::vector<int> lanes;
};

// The shared chart: six Easy levels and all nine Medium levels.
const std::vector<Run> kSharedChart = {
    // notes     delayMs         lanes
    { 1,  8,   500,  7500, {0, 1, 1, 0, 0, 0, 1, 1}},
    { 9, 16,  8500, 15500, {0, 1, 1, 0, 0, 0, 1, 1}},
    {17, 24, 16500, 23500, {0, 1, 1, 0, 0, 0, 1, 1}},
    {25, 32, 24500, 31500, {0, 1, 1, 0, 0, 0, 1, 1}},
    {33, 40, 32500, 39500, {0, 1, 1, 0, 0, 0, 1, 1}},
    {41, 43, 40500, 42500, {0, 1, 1}},
};

// The jidor chart (Easy_D_Jidor).
const std::vector<Run> kJidorChart = {
    // notes     delayMs         lanes
    { 1,  8,   500,  7500, {0, 1, 1, 2, 0, 2, 1, 1}},
    { 9, 16,  8500, 15500, {0, 1, 1, 2, 0, 0, 2, 2}},
    {17, 24, 16500, 23500, {0, 1, 1, 2, 0, 0, 1, 1}},
    {25, 32, 24500, 31500, {0, 1, 1, 0, 0, 0, 1, 1}},
    {33, 40, 32500, 39500, {0, 2, 1, 0, 0, 2, 1, 1}},
    {41, 43, 40500, 42500, {0, 1, 1}},
};

// One note as the tables give it: note | delayMs | lane.
struct NoteRow {
    // Used for the charts whose spacing varies, where a run with a fixed step would not do. The
    // note number counts from 1 and serves the order check in fromRows(); it is not carried into
    // the result.
    int note, delayMs, lane;
};

// The balasik chart (Easy_D_Balasik).
const std::vector<NoteRow> kBalasikChart = {
    { 1,   500, 0}, { 2,  1000, 0}, { 3,  1700, 1}, { 4,  2200, 0}, { 5,  2700, 0},
    { 6,  3200, 1}, { 7,  3700, 1}, { 8,  4200, 1}, { 9,  4700, 1}, {10,  5200, 0},
    {11,  6200, 1}, {12,  6700, 1}, {13, 12500, 0}, {14, 13500, 0}, {15, 14500, 1},
    {16, 15500, 1}, {17, 16500, 1}, {18, 17500, 1}, {19, 18500, 0}, {20, 19500, 0},
    {21, 20500, 1}, {22, 21500, 1}, {23, 22500, 1}, {24, 23500, 1}, {25, 24500, 0},
    {26, 25500, 1}, {27, 26500, 1}, {28, 27500, 0}, {29, 28500, 0}, {30, 29500, 1},
    {31, 30500, 1}, {32, 31500, 1}, {33, 32500, 1}, {34, 33500, 0}, {35, 34500, 0},
    {36, 35500, 1}, {37, 36500, 0}, {38, 37500, 0}, {39, 38500, 1}, {40, 39500, 1},
    {41, 40500, 1}, {42, 41500, 1}, {43, 42500, 0},
};

// The Hard chart (all seven Hard levels).
const std::vector<NoteRow> kHardChart = {
    { 1,   500, 0}, { 2,  1000, 1}, { 3,  1500, 1}, { 4,  2000, 0}, { 5,  2500, 0},
    { 6,  3000, 0}, { 7,  3500, 1}, { 8,  4000, 1}, { 9,  4500, 0}, {10,  5000, 1},
    {11,  5500, 1}, {12,  6000, 0}, {13,  6500, 0}, {14,  7000, 0}, {15,  7500, 1},
    {16,  8000, 1}, {17,  8500, 0}, {18,  9000, 1}, {19,  9500, 1}, {20, 10000, 0},
    {21, 10500, 0}, {22, 11000, 0}, {23, 11500, 1}, {24, 12000, 1}, {25, 12500, 0},
    {26, 13000, 1}, {27, 13500, 1}, {28, 14000, 0}, {29, 14500, 0}, {30, 15000, 0},
    {31, 15500, 1}, {32, 16000, 1}, {33, 16500, 0}, {34, 17000, 1}, {35, 17700, 1},
    {36, 18400, 0}, {37, 19100, 0}, {38, 19800, 0}, {39, 21500, 1}, {40, 22200, 1},
    {41, 22700, 0}, {42, 23500, 1}, {43, 24200, 1}, {44, 24900, 0}, {45, 25600, 1},
    {46, 26300, 1}, {47, 27000, 0}, {48, 27700, 1}, {49, 28500, 1}, {50, 29500, 1},
    {51, 30000, 1},
};

// Spreads the runs out into single notes, in order, so that note n ends up at index n - 1. The
// name is used in the error messages only.
std::vector<Note> fromRuns(const std::vector<Run>& runs, const std::string& name)
{
    std::vector<Note> out;
    for (const Run& r : runs) {
        // Names the run in each message below, for example "shared chart, notes 9 to 16".
        const std::string where = name + " chart, notes " + std::to_string(r.first) + " to " + std::to_string(r.last);
        // The vector's size is the number of the last note added. After notes 1 to 8 it is 8, so
        // the next run must start at 9; a gap, an overlap or a swapped run stops here.
        require(r.first == int(out.size()) + 1, where + ": does not follow the run before it");
        // Notes 17 to 24 need 24 - 17 + 1 = 8 lanes. The loop below goes by the number of lanes,
        // so a lane too many or too few would shift every note after it.
        require(int(r.lanes.size()) == r.last - r.first + 1, where + ": wrong number of lanes");
        // There is one step fewer than there are notes: for notes 41 to 43, 42500 - 40500 = 2000 =
        // 1000 * 2.
        require(r.lastMs - r.firstMs == 1000 * (r.last - r.first), where + ": delays are not 1000 ms apart");
        // Delays are worked out from the run's start. In the run from 8500, k = 2 gives 8500 +
        // 2000 = 10500 ms, which is note 11, in lane 1.
        for (std::size_t k = 0; k < r.lanes.size(); ++k)
            out.push_back({r.firstMs + 1000 * int(k), r.lanes[k]});
    }
    return out;
}

// Keeps each delay exactly as typed, for charts with uneven gaps such as balasik's, where note 12
// at 6700 ms is followed by note 13 at 12500 ms.
std::vector<Note> fromRows(const std::vector<NoteRow>& rows, const std::string& name)
{
    std::vector<Note> out;
    for (const NoteRow& r : rows) {
        // Row numbers must run 1, 2, 3 without a gap, so a row left out, doubled or moved is
        // caught at the first number that does not fit.
        require(r.note == int(out.size()) + 1, name + " chart: note " + std::to_string(r.note) + " is out of order");
        // The number is dropped because the position now stands for it: index 0 holds note 1.
        out.push_back({r.delayMs, r.lane});
    }
    return out;
}

// ---- [SECTION] Level records ----------------------------------------------

// Easy tier: song Easy_R1, winScore 3500, missPenalty 1000.
// id | speed | lane 0 | lane 1 | lane 2 | chart | catcherX, catcherY | scoreTextSize
Level easy(std::string id, double speed, std::vector<Lane> lanes, std::string chart, double cx, double cy, int size)
{
    // The members of Level are filled by position, so this list must follow their order. 3500 is
    // the winScore and 1000 the missPenalty; swapped, they would still compile.
    return {std::move(id), "Easy", speed, "Easy_R1", 3500, 1000, cx, cy, size, std::move(lanes), std::move(chart)};
}

// Medium tier: speed 6, song Medium, missPenalty 1000, catcher at 1, 325, the shared chart.
// id | lane 0 | lane 1 | scoreTextSize | winScore
Level medium(std::string id, std::vector<Lane> lanes, int size, int winScore)
{
    // The leading 6 is the speed. The arguments come in another order than the members: size is
    // passed before winScore, but winScore goes in ahead of the catcher's 1, 325 and size after
    // it.
    return {std::move(id), "Medium", 6, "Medium", winScore, 1000, 1, 325, size, std::move(lanes), "shared"};
}

// Hard tier: song Hard, winScore 4700, missPenalty 500, catcher at 1, 325.
// id | speed | lane 0 | lane 1 | chart | scoreTextSize
Level hard(std::string id, double speed, std::vector<Lane> lanes, std::string chart, int size)
{
    // Here 4700 is the winScore and 500 the missPenalty, half of what the other tiers take. The
    // chart is passed before the size but stored last, after the lanes.
    return {std::move(id), "Hard", speed, "Hard", 4700, 500, 1, 325, size, std::move(lanes), std::move(chart)};
}

// Lists the 24 levels, Easy then Medium then Hard, through the tier helpers that add what a tier
// has in common. A level's lanes are indexed by the lane numbers of its chart, so the two must
// fit: jidor is the one chart that uses lane 2, and Easy_D_Jidor, which names it, is the one level
// with three lanes. Medium_Icik is the Medium level whose winScore is 3500 instead of 4000.
std::vector<Level> makeLevels()
{
    // clang-format off
    return {
        // id                  speed  lane 0                              lane 1                              lane 2                                   chart      catcherX, catcherY  size
        easy("Easy_D_Rebana1",   5.5, {{"D", "good", 250, "Rebana_dung"},  {"T", "bad", 450, "Rebana_tak"}},                                            "shared",  1,      325,      30),
        easy("Easy_D_Rebana2",   5.5, {{"D", "good", 250, "Rebana_dung"},  {"T", "bad", 450, "Rebana_tak"}},                                            "shared",  1,      364.85,   30),
        easy("Easy_D_Ketipung1", 5.5, {{"D", "good", 300, "Ketipung_Duk"}, {"T", "bad", 450, "Ketipung_Tung"}},                                         "shared",  345.85, 353.75,   30),
        easy("Easy_D_Ketipung2", 5.5, {{"D", "good", 300, "Ketipung_Duk"}, {"T", "bad", 450, "Ketipung_Tung"}},                                         "shared",  345.85, 353.75,   30),
        easy("Easy_D_Tamborin",  7,   {{"C", "good", 250, "Cik"},          {"S", "bad", 450, "Ser"}},                                                   "shared",  1,      325,      40),
        easy("Easy_D_Icik",      7,   {{"C", "good", 325, "Cik"},          {"C", "bad", 450, "Cik"}},                                                   "shared",  1,      325,      40),
        easy("Easy_D_Balasik",   7,   {{"D", "good", 250, "Balasik_Duk"},  {"T", "bad", 450, "Balasik_Tak"}},                                           "balasik", 364,    368,      40),
        easy("Easy_D_Jidor",     7,   {{"D", "good", 225, "BasSteal_Deg"}, {"D", "bad", 350, "Banjari_Deg"},  {"D", "sad", 475, "BasBanjari_Dung"}},   "jidor",   1,      325,      40),

        // id                      lane 0                              lane 1                               size  winScore
        medium("Medium_Rebana1",    {{"D", "good", 250, "Rebana_dung"},  {"T", "bad", 450, "Rebana_tak"}},      30, 4000),
        medium("Medium_Rebana2",    {{"D", "good", 250, "Rebana_dung"},  {"T", "bad", 450, "Rebana_tak"}},      30, 4000),
        medium("Medium_Tamborin",   {{"C", "good", 250, "Cik"},          {"S", "bad", 450, "Ser"}},             40, 4000),
        medium("Medium_Icik",       {{"C", "good", 325, "Cik"},          {"C", "bad", 450, "Cik"}},             40, 3500),
        medium("Medium_Marawis1",   {{"T", "good", 325, "Marawis_Tak"},  {"T", "bad", 450, "Marawis_Tak"}},     40, 4000),
        medium("Medium_Marawis2",   {{"T", "good", 325, "Marawis_Tak"},  {"T", "bad", 450, "Marawis_Tak"}},     40, 4000),
        medium("Medium_BasBanjari", {{"D", "good", 225, "Banjari_Deg"},  {"D", "bad", 350, "BasBanjari_Dung"}}, 40, 4000),
        medium("Medium_Tam1",       {{"T", "good", 325, "Tam_tung"},     {"T", "bad", 450, "Tam_tung"}},        40, 4000),
        medium("Medium_BasSteal",   {{"D", "good", 325, "BasSteal_Deg"}, {"D", "bad", 450, "BasSteal_Deg"}},    40, 4000),

        // id                speed  lane 0                              lane 1                           chart   size
        hard("Hard_Balasik",  5, {{"D", "good", 250, "Balasik_Duk"},  {"T", "bad", 450, "Balasik_Tak"}},  "hard", 40),
        hard("Hard_BasSteal", 5, {{"D", "good", 325, "BasSteal_Deg"}, {"D", "bad", 450, "BasSteal_Deg"}}, "hard", 40),
        hard("Hard_Icik",     5, {{"C", "good", 325, "Cik"},          {"C", "bad", 450, "Cik"}},          "hard", 40),
        hard("Hard_Rebana1",  5, {{"D", "good", 250, "Rebana_dung"},  {"T", "bad", 450, "Rebana_tak"}},   "hard", 30),
        hard("Hard_Rebana2",  5, {{"D", "good", 250, "Rebana_dung"},  {"T", "bad", 450, "Rebana_tak"}},   "hard", 30),
        hard("Hard_Tam1",     5, {{"T", "good", 325, "Tam_tung"},     {"T", "bad", 450, "Tam_tung"}},     "hard", 40),
        hard("Hard_Tamborin", 5, {{"C", "good", 250, "Cik"},          {"S", "bad", 450, "Ser"}},          "hard", 40),
    };
    // clang-format on
}

// ---- [SECTION] Building the tables ----------------------------------------

Button buttonOf(const std::string& screen, const std::string& role, const std::string& action)
{
    // Both prefixes end in a space, so cutting one off leaves the bare screen name. The longer one
    // begins with the shorter, which is why it has to be tried first.
    const std::string shows = "shows ", level = "shows level screen ";
    if (action == "quitApp")
        return {screen, role, Action::Quit, ""};
    // rfind() starting at 0 can match only at the very beginning, so this is a starts-with test.
    // "shows level screen Easy_D_Icik" gives the target Easy_D_Icik; tested against the short
    // prefix first, it would give "level screen Easy_D_Icik". A level screen gets the same action
    // as any other screen.
    if (action.rfind(level, 0) == 0)
        return {screen, role, Action::Show, action.substr(level.size())};
    // Whatever is neither quitApp nor a form of "shows" is a typing slip. Without this check the
    // line below would cut six characters off it and pass the rest on as a screen name.
    require(action.rfind(shows, 0) == 0, "unknown action \"" + action + "\" of " + screen + " / " + role);
    // "shows GameMenu" without its first six characters is GameMenu.
    return {screen, role, Action::Show, action.substr(shows.size())};
}

// The word none stands for an empty list; split() alone would return one item called "none".
// Otherwise the names come back in the cell's order, which for pads is their wiring order.
std::vector<std::string> listOf(const std::string& cell)
{
    return cell == "none" ? std::vector<std::string>{} : split(cell, ',');
}

// clang-format on
}  // namespace

// ---- [SECTION] Screens ----------------------------------------------------

const std::vector<Section>& sections()
{
    // The lambda runs once, on the first call. The reference handed out stays good for the rest of
    // the program, because the table is not changed afterwards.
    static const std::vector<Section> table = [] {
        std::vector<Section> out;
        for (const auto& row : rowsOf(kSections, 3)) {
            // Starts with the section's name and no screens; the loop below fills them in.
            Section s{row[0], {}};
            for (const auto& name : split(row[1], ',')) {
                // A placeholder in the table's text, compared after trimming. It has no comma
                // inside, so split() leaves it in one piece. Any change to its wording must be
                // made in both places, or it would be taken for a screen's name and the Game
                // section's count would fail.
                if (name == "(the 24 level screens)") {
                    // Puts the level screens where the placeholder stood, in the order of
                    // levelScreens().
                    for (const auto& l : levelScreens())
                        s.screens.push_back(l.level);
                } else {
                    s.screens.push_back(name);
                }
            }
            // The count is compared as text, after the placeholder has been replaced: the Game
            // section has 9 names of its own and 24 level screens, which makes "33".
            require(std::to_string(s.screens.size()) == row[2],
                "section " + s.name + " does not have " + row[2] + " screens");
            out.push_back(std::move(s));
        }
        return out;
    }();
    return table;
}

// Joins the sections in table order, 2 + 24 + 33 + 3 + 12 = 74 names. InertPadsB is among them,
// although padScreens() leaves it out. The vector is built anew on every call.
std::vector<std::string> allScreens()
{
    std::vector<std::string> out;
    for (const auto& s : sections())
        out.insert(out.end(), s.screens.begin(), s.screens.end());
    return out;
}

// Gives the first section that lists the screen, or "" for a name that is in none, so a caller has
// to tell that case apart itself.
std::string sectionOf(std::string_view screen)
{
    for (const auto& s : sections())
        if (std::find(s.screens.begin(), s.screens.end(), screen) != s.screens.end())
            return s.name;
    return "";
}

// Joins three sources: the buttons written out one by one, then those of the pad screens, then
// those of the video screens. Rows of one screen stay next to each other and in wiring order,
// which buttonsOf() and roleShowing() depend on.
const std::vector<Button>& buttons()
{
    static const std::vector<Button> table = [] {
        std::vector<Button> out;
        for (const auto& row : rowsOf(kButtons, 3))
            out.push_back(buttonOf(row[0], row[1], row[2]));
        // The inert pad screen is not in padScreens(), so it gets neither pads nor page buttons
        // here.
        for (const auto& p : padScreens()) {
            // Pads go in before the page buttons because they are wired first. The target of a
            // Play button is a stroke's name, not a screen's.
            for (const auto& stroke : p.pads)
                out.push_back({p.screen, stroke, Action::Play, stroke});  // a pad's role is its stroke's name
            // BalasikPadsA, with two pads, ends up with five buttons: Balasik_Duk, Balasik_Tak,
            // page C, page B and page A.
            for (const auto& row : rowsOf(kPadScreenPageButtons, 2))
                out.push_back(buttonOf(p.screen, row[0], row[1]));
        }
        // The shared text has a single row, so every video screen gets one button, back, which
        // shows VideoMenu.
        for (const auto& v : videoScreens())
            for (const auto& row : rowsOf(kVideoScreenButtons, 2))
                out.push_back(buttonOf(v.screen, row[0], row[1]));
        return out;
    }();
    return table;
}

// Returns copies in wiring order. The result is empty both for a name that is not a screen and for
// InertPadsB, which has no buttons in the table.
std::vector<Button> buttonsOf(std::string_view screen)
{
    std::vector<Button> out;
    for (const auto& b : buttons())
        if (b.screen == screen)
            out.push_back(b);
    return out;
}

// Finds which button leads from one screen straight to another: from EnsemblePageB to InertPadsB
// it is "fifth instrument". The action is tested too because a Play button's target is a sound.
// The first match in wiring order wins, and "" means that no button goes there directly.
std::string roleShowing(std::string_view from, std::string_view to)
{
    for (const auto& b : buttons())
        if (b.screen == from && b.action == Action::Show && b.target == to)
            return b.role;
    return "";
}

// ---- [SECTION] Back actions and level screens -----------------------------

const std::vector<BackAction>& backActions()
{
    static const std::vector<BackAction> table = [] {
        std::vector<BackAction> out;
        // The first column may name several owners that share a target, and each becomes an entry
        // of its own. A target of none is stored as "", as for MainMenu, whose action takes the
        // key press and shows nothing.
        for (const auto& row : rowsOf(kBackActions, 2))
            for (const auto& owner : split(row[0], ','))
                out.push_back({owner, row[1] == "none" ? "" : row[1]});
        // Ten owners have a row to themselves and the level screens add 8 + 9 + 7 = 24, which
        // makes 34.
        require(out.size() == 34, "there are not 34 Back actions");
        return out;
    }();
    return table;
}

// Returns a pointer into the static table, so it stays valid and must not be deleted. A null
// result means that the screen has no Back action, as with GameMenu; that is not the same as
// MainMenu's action, which exists but has an empty target.
const BackAction* backActionOf(std::string_view screen)
{
    for (const auto& a : backActions())
        if (a.owner == screen)
            return &a;
    return nullptr;
}

// Keeps the screen a level is entered from apart from its tier's menu, since they can differ:
// Easy_D_Rebana1 is entered from EasyRebanaChoice but belongs to EasyMenu, which is also its Back
// target.
const std::vector<LevelScreen>& levelScreens()
{
    static const std::vector<LevelScreen> table = [] {
        std::vector<LevelScreen> out;
        // Every name in the first cell gets the other two cells of its row.
        for (const auto& row : rowsOf(kLevelScreens, 3))
            for (const auto& id : split(row[0], ','))
                out.push_back({id, row[1], row[2]});
        // The rows hold 2 + 2 + 4 + 2 + 2 + 5 + 2 + 5 names. sections() needs this number as well,
        // for the Game section's total.
        require(out.size() == 24, "there are not 24 level screens");
        return out;
    }();
    return table;
}

// ---- [SECTION] Pads and video players -------------------------------------

const std::vector<PadScreen>& padScreens()
{
    // Besides the screens, the pads are counted over all of them, so that a stroke missing from
    // one row is noticed even when the number of rows is right.
    static const std::vector<PadScreen> table = [] {
        std::vector<PadScreen> out;
        std::size_t pads = 0;
        for (const auto& row : rowsOf(kPadScreens, 3)) {
            // The table keeps a row for the screen without pads, to show where it is entered from,
            // but the result leaves it out. Its row must say none, so pads typed there by mistake
            // are reported and not silently dropped.
            if (row[0] == kInertPadScreen) {
                require(row[2] == "none", "the inert pad screen has pads");
                continue;
            }
            // An entry holds the screen, the page that leads to it and the pads in wiring order.
            out.push_back({row[0], row[1], listOf(row[2])});
            pads += out.back().pads.size();
        }
        // The text has 19 rows, and the inert screen's is not kept.
        require(out.size() == 18, "there are not 18 pad screens");
        // A stroke counts once for each screen it is on; Cik alone makes up 6 of the 32.
        require(pads == 32, "there are not 32 pads");
        return out;
    }();
    return table;
}

const std::vector<VideoPlayer>& videoScreens()
{
    static const std::vector<VideoPlayer> table = [] {
        std::vector<VideoPlayer> out;
        // Pairs each screen with its instrument, in the order of the text. buttons() and
        // playerScreens() follow that order.
        for (const auto& row : rowsOf(kVideoScreens, 2))
            out.push_back({row[0], row[1]});
        require(out.size() == 10, "there are not ten video screens");
        return out;
    }();
    return table;
}

// The ten video screens and, last, the one game screen that also sets up a player, which makes
// eleven. That screen has no entry in videoScreens(), so code that needs every player must ask
// here.
std::vector<std::string> playerScreens()
{
    std::vector<std::string> out;
    for (const auto& v : videoScreens())
        out.push_back(v.screen);
    out.push_back(kGameScreenWithAPlayer);
    return out;
}

// ---- [SECTION] Levels -----------------------------------------------------

const std::vector<Level>& levels()
{
    // makeLevels() builds a new vector each time it runs; keeping the result here is what lets
    // level() hand out references into it.
    static const std::vector<Level> table = [] {
        auto out = makeLevels();
        require(out.size() == 24, "there are not 24 levels");
        return out;
    }();
    return table;
}

// Matches the full id, such as "Medium_Tam1", and returns a reference into the static table.
const Level& level(std::string_view id)
{
    for (const auto& l : levels())
        if (l.id == id)
            return l;
    // An unknown id throws, so a misspelt level cannot pass for an empty one.
    // std::invalid_argument derives from the std::logic_error that the table checks throw, so one
    // handler can catch both.
    throw std::invalid_argument("seed table: no level " + std::string(id));
}

// Looks up a chart by the name that a level record carries in its chart member, so the four names
// here must match those that makeLevels() and medium() use. All four charts are built on the first
// call, whichever is asked for, and a slip in one of them therefore fails every lookup. The hard
// chart has 51 notes, the others 43 each.
const std::vector<Note>& chart(std::string_view name)
{
    static const std::vector<Note> shared = fromRuns(kSharedChart, "shared");
    static const std::vector<Note> jidor = fromRuns(kJidorChart, "jidor");
    static const std::vector<Note> balasik = fromRows(kBalasikChart, "balasik");
    static const std::vector<Note> hardChart = fromRows(kHardChart, "hard");
    if (name == "shared")
        return shared;
    if (name == "jidor")
        return jidor;
    if (name == "balasik")
        return balasik;
    if (name == "hard")
        return hardChart;
    // Reached when no name matched; a new chart needs its own static and its own test above.
    throw std::invalid_argument("seed table: no chart " + std::string(name));
}

// ---- [SECTION] The asset catalogue ----------------------------------------

const std::vector<Stroke>& strokes()
{
    static const std::vector<Stroke> table = [] {
        std::vector<Stroke> out;
        // The second cell lists the pad screens that play the stroke. It states the pad table's
        // facts from the other side, so the two must be changed together: a pad added to a screen
        // also belongs in its stroke's row.
        for (const auto& row : rowsOf(kStrokes, 2))
            out.push_back({row[0], listOf(row[1])});
        require(out.size() == 13, "there are not 13 stroke sounds");
        return out;
    }();
    return table;
}

// Gives the names alone, in the order of strokes(), as a new vector on each call.
std::vector<std::string> strokeNames()
{
    std::vector<std::string> out;
    for (const auto& s : strokes())
        out.push_back(s.name);
    return out;
}

// These are the song names that easy(), medium() and hard() write into the level records. They are
// typed separately there, so a new or renamed song has to be changed in both places.
const std::vector<std::string>& songNames()
{
    static const std::vector<std::string> names = {"Easy_R1", "Medium", "Hard"};
    return names;
}

// The note pictures are not among these; notePictureNames() lists them.
const std::vector<std::string>& gamePictureNames()
{
    static const std::vector<std::string> names = {"Catcher", "misCatcher", "Menang", "Kalah"};
    return names;
}

// Pairs a picture with the hit sounds of the lanes that show it. The four rows hold 6 + 5 + 1 + 1
// = 13 sounds, each stroke exactly once, so a sound settles its picture: a lane that plays
// Tam_tung uses T.
const std::vector<NotePicture>& notePictures()
{
    static const std::vector<NotePicture> table = [] {
        std::vector<NotePicture> out;
        for (const auto& row : rowsOf(kNotePictures, 2))
            out.push_back({row[0], listOf(row[1])});
        return out;
    }();
    return table;
}

// Returns D, T, C and S in table order, the same names that open the lanes in makeLevels().
std::vector<std::string> notePictureNames()
{
    std::vector<std::string> out;
    for (const auto& n : notePictures())
        out.push_back(n.name);
    return out;
}

}  // namespace seed
