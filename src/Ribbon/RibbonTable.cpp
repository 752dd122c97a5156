/*
 * Holds the panel ribbons as constant rows and finds a row by its ribbon value. The special panels
 * come first because the rows point at them, and short constants name the page and band rules that
 * the rows use. Each row joins those rules with send orders, whose letters pick the colour, black
 * or special panels. A row with fewer than kMaxSpecialPanels special panels leaves the remaining
 * panel pointers null.
 */
#include "Ribbon/RibbonTable.h"

namespace {

// The one panel here with overlayArea set; at 656 by 1016 it is also smaller than the others,
// which are 1324 by 2112.
const SpecialPanel kOverlay{
    'O', "OverCort", 656, 1016, 200, {"oValid.bmp", "oValidR.bmp"}, PanelRule::kShaped, true};
const SpecialPanel kFluor{
    'F', "Fluor", 1324, 2112, 180, {"fValid.bmp", "fValidR.bmp"}, PanelRule::kShaped, false};
const SpecialPanel kHeatSeal{
    'H', "HeatSeal", 1324, 2112, 255, {"hValid.bmp", "hValidR.bmp"}, PanelRule::kShaped, false};
const SpecialPanel kSilver{
    'S', "Silver", 1324, 2112, 255, {"sValid.bmp", "sValidR.bmp"}, PanelRule::kShaped, false};
const SpecialPanel kWhite{
    'W', "White", 1324, 2112, 255, {"wValid.bmp", "wValidR.bmp"}, PanelRule::kShaped, false};
// Its rule makes the order of a row's panels matter: RBN_YMCKSI lists kSilver before this one, so
// silver is left off the interval's area.
const SpecialPanel kInterval{
    'I', "Interval", 1324, 2112, 255, {"iValid.bmp", "iValidR.bmp"}, PanelRule::kInterval, false};

constexpr PageRule kBlack = PageRule::kBlackOnly;
constexpr PageRule kColour = PageRule::kColourOnly;
// The split orders follow this rule: RBN_YMCKO sends YMCO for the front and K for the back.
constexpr PageRule kYMCK = PageRule::kSplitColourFrontBlackBack;
constexpr PageRule kYMCKK = PageRule::kSplitBlackBack;
constexpr BandRule kWhole = BandRule::kWholePage;
constexpr BandRule kInked = BandRule::kInkedBlackRows;
constexpr BandRule kHalfFirst = BandRule::kHalfColourFirstRows;
constexpr BandRule kHalfLast = BandRule::kHalfColourLastRows;
// Shared by the rows except RBN_K2_PLASTIC and RBN_K3_PAPER, which bring their own names and log
// lines.
constexpr BlackPanel kK{"Black", "Method PrintK in"};

// clang-format off
const RibbonRow kRibbons[] = {
    // ribbon, its creation's debug line, page, band, marks split, black panel, special panels,
    // send orders {normal, mono, split front, split back}
    {RBN_YMCK, "Create ribbon ymck", kYMCK, kWhole, true, kK, {},
     {"YMCK", "K", "YMC", "K"}},
    {RBN_YMCKK, "Create ribbon ymckk", kYMCKK, kWhole, true, kK, {},
     {"YMCK", "K", nullptr, "K"}},
    {RBN_YMCK_HALF, "Create ribbon ymck-half", kYMCK, kHalfFirst, true, kK, {},
     {"YMCK", "K", "YMC", "K"}},
    {RBN_YMCKO, "Create ribbon ymcko", kYMCK, kWhole, true, kK,
     {{&kOverlay, "RbnYMCKO Load oValid bitmap failed", nullptr}},
     {"YMCKO", "KO", "YMCO", "K"}},
    {RBN_YMCKH, "Create ribbon ymckh", kYMCK, kWhole, true, kK,
     {{&kHeatSeal, "RbnYMCKH Load hValid bitmap failed", nullptr}},
     {"YMCKH", "KH", "YMC", "KH"}},
    {RBN_YMCFK, "Create ribbon ymcfk", kYMCK, kWhole, true, kK,
     {{&kFluor, "RbnYMCFK Load fValid bitmap failed", nullptr}},
     {"YMCFK", "FK", "YMCF", "K"}},
    {RBN_YMCKI, "Create ribbon ymcki", kYMCK, kWhole, true, kK,
     {{&kInterval, "RbnYMCKI Load iValid bitmap failed", nullptr}},
     {"YMCKI", "KI", "YMC", "KI"}},
    {RBN_K, "Create ribbon K-Only", kBlack, kInked, false, kK, {},
     {"K", "K", "K", "K"}},
    {RBN_YMCKO_HALF, "Create ribbon ymcko-half", kYMCK, kHalfLast, true, kK,
     {{&kOverlay, "RbnYMCKO Load oValid bitmap failed", nullptr}},
     {"YMCKO", "KO", "YMCO", "K"}},
    {RBN_YMCS, "Create ribbon ymcs", kColour, kWhole, false, kK,
     {{&kSilver, "RbnYMCS Load sValid bitmap failed", nullptr}},
     {"YMCS", "YMCS", "YMCS", "YMCS"}},
    {RBN_YMCSK, "Create ribbon ymcsk", kYMCK, kWhole, true, kK,
     {{&kSilver, "RbnYMCS Load sValid bitmap failed", nullptr}},
     {"YMCSK", "K", "YMCS", "K"}},
    {RBN_YMCKS, "Create ribbon ymcks", kYMCK, kWhole, true, kK,
     {{&kSilver, "RbnYMCS Load sValid bitmap failed", nullptr}},
     {"YMCKS", "K", "YMC", "KS"}},
    {RBN_YMCKSI, "Create ribbon ymcksi", kYMCK, kWhole, true, kK,
     {{&kSilver, nullptr, "RbnYMCKSI Load sValid bitmap succeeded!"},
      {&kInterval, nullptr, "RbnYMCKSI Load iValid bitmap succeeded!"}},
     {"YMCKSI", "KSI", "YMC", "KSI"}},
    {RBN_YMCWK, "Create ribbon ymcwk", kYMCK, kWhole, true, kK,
     {{&kWhite, "RbnYMCWK Load wValid bitmap failed", nullptr}},
     {"YMCWK", "WK", "YMCW", "K"}},
    {RBN_K2_PLASTIC, "Create ribbon K2-Plastic", kBlack, kInked, false,
     {"BlackPl", "Method PrintK2Plastic in"}, {},
     {"K", "K", "K", "K"}},
    {RBN_K3_PAPER, "Create ribbon K3-Paper", kBlack, kInked, false,
     {"BlackPa", "Method PrintK3Paper in"}, {},
     {"K", "K", "K", "K"}},
};
// clang-format on

}  // namespace

// The scan stops at the first match, so a second row for the same ribbon would never be reached.
// The pointer refers to the static table: it stays valid for the whole run and must not be freed.
const RibbonRow* FindRibbon(rbn_type_e ribbon) {
    for (const RibbonRow& row : kRibbons) {
        if (row.ribbon == ribbon)
            return &row;
    }
    return nullptr;
}
