#include "game/level_tables.h"

#include <array>
#include <cstddef>

// The level records of the catch game. Each chart is written once, in the
// layout of the tables it was taken from, and shared by every level that
// plays it.

namespace {
// The tables are laid out by hand, one row a line; the formatter leaves them so.
// clang-format off

// ---- [SECTION] Charts ----------------------------------------------------

// The common timing of the Easy and Medium charts: note i (from 0) appears
// 500 + 1000 * i ms after the level's creation.
template <std::size_t N>
constexpr std::array<ChartEntry, N> everySecondFrom500(const std::array<int, N>& lanes)
{
    std::array<ChartEntry, N> chart{};
    for (std::size_t i = 0; i < N; ++i)
        chart[i] = {500 + 1000 * int(i), lanes[i]};
    return chart;
}

// The shared chart: six Easy levels and all nine Medium levels.
constexpr auto kSharedChart = everySecondFrom500<43>({
    0, 1, 1, 0, 0, 0, 1, 1,  // notes  1 to  8:   500 to  7500 ms
    0, 1, 1, 0, 0, 0, 1, 1,  // notes  9 to 16:  8500 to 15500 ms
    0, 1, 1, 0, 0, 0, 1, 1,  // notes 17 to 24: 16500 to 23500 ms
    0, 1, 1, 0, 0, 0, 1, 1,  // notes 25 to 32: 24500 to 31500 ms
    0, 1, 1, 0, 0, 0, 1, 1,  // notes 33 to 40: 32500 to 39500 ms
    0, 1, 1,                 // notes 41 to 43: 40500 to 42500 ms
});

// The jidor chart: the common timing over three lanes.
constexpr auto kJidorChart = everySecondFrom500<43>({
    0, 1, 1, 2, 0, 2, 1, 1,  // notes  1 to  8:   500 to  7500 ms
    0, 1, 1, 2, 0, 0, 2, 2,  // notes  9 to 16:  8500 to 15500 ms
    0, 1, 1, 2, 0, 0, 1, 1,  // notes 17 to 24: 16500 to 23500 ms
    0, 1, 1, 0, 0, 0, 1, 1,  // notes 25 to 32: 24500 to 31500 ms
    0, 2, 1, 0, 0, 2, 1, 1,  // notes 33 to 40: 32500 to 39500 ms
    0, 1, 1,                 // notes 41 to 43: 40500 to 42500 ms
});

// The balasik chart: {delayMs, lane}, note 1 first, ten notes a line.
constexpr ChartEntry kBalasikChart[] = {
    {500, 0},   {1000, 0},  {1700, 1},  {2200, 0},  {2700, 0},  {3200, 1},  {3700, 1},  {4200, 1},  {4700, 1},  {5200, 0},   // 1-10
    {6200, 1},  {6700, 1},  {12500, 0}, {13500, 0}, {14500, 1}, {15500, 1}, {16500, 1}, {17500, 1}, {18500, 0}, {19500, 0},  // 11-20
    {20500, 1}, {21500, 1}, {22500, 1}, {23500, 1}, {24500, 0}, {25500, 1}, {26500, 1}, {27500, 0}, {28500, 0}, {29500, 1},  // 21-30
    {30500, 1}, {31500, 1}, {32500, 1}, {33500, 0}, {34500, 0}, {35500, 1}, {36500, 0}, {37500, 0}, {38500, 1}, {39500, 1},  // 31-40
    {40500, 1}, {41500, 1}, {42500, 0},                                                                                      // 41-43
};

// The Hard chart: {delayMs, lane}, note 1 first, ten notes a line.
constexpr ChartEntry kHardChart[] = {
    {500, 0},   {1000, 1},  {1500, 1},  {2000, 0},  {2500, 0},  {3000, 0},  {3500, 1},  {4000, 1},  {4500, 0},  {5000, 1},   // 1-10
    {5500, 1},  {6000, 0},  {6500, 0},  {7000, 0},  {7500, 1},  {8000, 1},  {8500, 0},  {9000, 1},  {9500, 1},  {10000, 0},  // 11-20
    {10500, 0}, {11000, 0}, {11500, 1}, {12000, 1}, {12500, 0}, {13000, 1}, {13500, 1}, {14000, 0}, {14500, 0}, {15000, 0},  // 21-30
    {15500, 1}, {16000, 1}, {16500, 0}, {17000, 1}, {17700, 1}, {18400, 0}, {19100, 0}, {19800, 0}, {21500, 1}, {22200, 1},  // 31-40
    {22700, 0}, {23500, 1}, {24200, 1}, {24900, 0}, {25600, 1}, {26300, 1}, {27000, 0}, {27700, 1}, {28500, 1}, {29500, 1},  // 41-50
    {30000, 1},                                                                                                              // 51
};

// ---- [SECTION] Record builders -------------------------------------------

// A lane in the order the level tables give it: symbol, typestr, x, hitSound.
Lane lane(std::string_view symbol, std::string_view typestr, double x, std::string_view hitSound)
{
    return {typestr, symbol, x, hitSound};
}

// An Easy level: song Easy_R1, won at 3500, 1000 off per miss.
LevelDefinition easy(std::string_view id, double speed, std::vector<Lane> lanes, std::span<const ChartEntry> chart,
                     double catcherX, double catcherY, int scoreTextSize)
{
    return {id, Tier::Easy, speed, "Easy_R1", 3500, 1000, catcherX, catcherY, scoreTextSize, std::move(lanes), chart};
}

// A Medium level: speed 6, song Medium, 1000 off per miss, catcher at (1, 325), the shared chart.
LevelDefinition medium(std::string_view id, std::vector<Lane> lanes, int scoreTextSize, int winScore)
{
    return {id, Tier::Medium, 6, "Medium", winScore, 1000, 1, 325, scoreTextSize, std::move(lanes), kSharedChart};
}

// A Hard level: song Hard, won at 4700, 500 off per miss, catcher at (1, 325), the Hard chart.
LevelDefinition hard(std::string_view id, double speed, std::vector<Lane> lanes, int scoreTextSize)
{
    return {id, Tier::Hard, speed, "Hard", 4700, 500, 1, 325, scoreTextSize, std::move(lanes), kHardChart};
}

// ---- [SECTION] The 24 levels ---------------------------------------------

const std::vector<LevelDefinition>& table()
{
    static const std::vector<LevelDefinition> levels = {
        // Easy: id, speed, lanes (symbol, typestr, x, hitSound), chart, catcherX, catcherY, scoreTextSize
        easy("Easy_D_Rebana1", 5.5, {lane("D", "good", 250, "Rebana_dung"), lane("T", "bad", 450, "Rebana_tak")},
             kSharedChart, 1, 325, 30),
        easy("Easy_D_Rebana2", 5.5, {lane("D", "good", 250, "Rebana_dung"), lane("T", "bad", 450, "Rebana_tak")},
             kSharedChart, 1, 364.85, 30),
        easy("Easy_D_Ketipung1", 5.5, {lane("D", "good", 300, "Ketipung_Duk"), lane("T", "bad", 450, "Ketipung_Tung")},
             kSharedChart, 345.85, 353.75, 30),
        easy("Easy_D_Ketipung2", 5.5, {lane("D", "good", 300, "Ketipung_Duk"), lane("T", "bad", 450, "Ketipung_Tung")},
             kSharedChart, 345.85, 353.75, 30),
        easy("Easy_D_Tamborin", 7, {lane("C", "good", 250, "Cik"), lane("S", "bad", 450, "Ser")},
             kSharedChart, 1, 325, 40),
        easy("Easy_D_Icik", 7, {lane("C", "good", 325, "Cik"), lane("C", "bad", 450, "Cik")},
             kSharedChart, 1, 325, 40),
        easy("Easy_D_Balasik", 7, {lane("D", "good", 250, "Balasik_Duk"), lane("T", "bad", 450, "Balasik_Tak")},
             kBalasikChart, 364, 368, 40),
        easy("Easy_D_Jidor", 7,
             {lane("D", "good", 225, "BasSteal_Deg"), lane("D", "bad", 350, "Banjari_Deg"),
              lane("D", "sad", 475, "BasBanjari_Dung")},
             kJidorChart, 1, 325, 40),

        // Medium: id, lanes (symbol, typestr, x, hitSound), scoreTextSize, winScore
        medium("Medium_Rebana1", {lane("D", "good", 250, "Rebana_dung"), lane("T", "bad", 450, "Rebana_tak")}, 30, 4000),
        medium("Medium_Rebana2", {lane("D", "good", 250, "Rebana_dung"), lane("T", "bad", 450, "Rebana_tak")}, 30, 4000),
        medium("Medium_Tamborin", {lane("C", "good", 250, "Cik"), lane("S", "bad", 450, "Ser")}, 40, 4000),
        medium("Medium_Icik", {lane("C", "good", 325, "Cik"), lane("C", "bad", 450, "Cik")}, 40, 3500),
        medium("Medium_Marawis1", {lane("T", "good", 325, "Marawis_Tak"), lane("T", "bad", 450, "Marawis_Tak")}, 40, 4000),
        medium("Medium_Marawis2", {lane("T", "good", 325, "Marawis_Tak"), lane("T", "bad", 450, "Marawis_Tak")}, 40, 4000),
        medium("Medium_BasBanjari", {lane("D", "good", 225, "Banjari_Deg"), lane("D", "bad", 350, "BasBanjari_Dung")}, 40, 4000),
        medium("Medium_Tam1", {lane("T", "good", 325, "Tam_tung"), lane("T", "bad", 450, "Tam_tung")}, 40, 4000),
        medium("Medium_BasSteal", {lane("D", "good", 325, "BasSteal_Deg"), lane("D", "bad", 450, "BasSteal_Deg")}, 40, 4000),

        // Hard: id, speed, lanes (symbol, typestr, x, hitSound), scoreTextSize
        hard("Hard_Balasik", 5, {lane("D", "good", 250, "Balasik_Duk"), lane("T", "bad", 450, "Balasik_Tak")}, 40),
        hard("Hard_BasSteal", 5, {lane("D", "good", 325, "BasSteal_Deg"), lane("D", "bad", 450, "BasSteal_Deg")}, 40),
        hard("Hard_Icik", 5, {lane("C", "good", 325, "Cik"), lane("C", "bad", 450, "Cik")}, 40),
        hard("Hard_Rebana1", 5, {lane("D", "good", 250, "Rebana_dung"), lane("T", "bad", 450, "Rebana_tak")}, 30),
        hard("Hard_Rebana2", 5, {lane("D", "good", 250, "Rebana_dung"), lane("T", "bad", 450, "Rebana_tak")}, 30),
        hard("Hard_Tam1", 5, {lane("T", "good", 325, "Tam_tung"), lane("T", "bad", 450, "Tam_tung")}, 40),
        hard("Hard_Tamborin", 5, {lane("C", "good", 250, "Cik"), lane("S", "bad", 450, "Ser")}, 40),
    };
    return levels;
}

// clang-format on
}  // namespace

std::span<const LevelDefinition> allLevels() { return table(); }

const LevelDefinition* findLevel(std::string_view id)
{
    for (const auto& level : table())
        if (level.id == id)
            return &level;
    return nullptr;
}
