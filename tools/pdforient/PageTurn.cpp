/*
 * Finds the pages of a PDF that the job's orientation options would print upside down, and turns
 * them by half a circle. RequestedTurn makes an angle of the options; NetOut takes it, gets each
 * page's shape from Landscape and asks TurnedOver whether the print would differ. Both calls need
 * the same landscapeTurn.
 */
#include "PageTurn.h"

#include <cups/cups.h>
#include <strings.h>

#include <cstdlib>
#include <optional>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <utility>

namespace pdforient {

namespace {

// Case does not matter, and any other value, even an empty one, counts as true.
bool IsFalse(const char* value) {
    for (const char* word : {"false", "no", "off"})
        if (strcasecmp(value, word) == 0)
            return true;
    return false;
}

// The page's shape as pdftopdf judges it: its trim box (or crop or media box), turned by its
// /Rotate, inherited too. Nothing when either is not what a page may hold.
std::optional<bool> Landscape(QPDFPageObjectHelper& page) {
    QPDFObjectHandle rotate = page.getAttribute("/Rotate", false);
    bool quarter = false;
    if (!rotate.isNull()) {
        if (!rotate.isInteger() || rotate.getIntValue() % 90 != 0)
            return std::nullopt;
        // Negative angles work too: -90 % 180 is -90, so it counts as a quarter.
        quarter = rotate.getIntValue() % 180 != 0;
    }
    QPDFObjectHandle box = page.getTrimBox();
    if (!box.isRectangle())
        return std::nullopt;
    QPDFObjectHandle::Rectangle r = box.getArrayAsRectangle();
    double width = r.urx - r.llx, height = r.ury - r.lly;
    if (quarter)
        std::swap(width, height);
    // A square page counts as portrait.
    return width > height;
}

}  // namespace

int RequestedTurn(const char* options, int landscapeTurn) {
    cups_option_t* list = nullptr;
    int count = cupsParseOptions(options != nullptr ? options : "", 0, &list);
    int turn = 0;
    const char* nup = cupsGetOption("number-up", count, list);
    const char* landscape = cupsGetOption("landscape", count, list);
    const char* requested = cupsGetOption("orientation-requested", count, list);
    if (nup != nullptr && atoi(nup) > 1) {
        turn = 0;
    } else if (landscape != nullptr) {
        turn = IsFalse(landscape) ? 0 : landscapeTurn;
    } else if (requested != nullptr) {
        switch (atoi(requested)) {
            case 4:
                turn = 90;
                break;
            case 5:
                turn = 270;
                break;
            case 6:
                turn = 180;
                break;
        }
    }
    // The option values point into the list, so it is freed after their last use.
    cupsFreeOptions(count, list);
    return turn;
}

bool TurnedOver(bool landscapePage, int turn, int landscapeTurn) {
    // The card is portrait, so a quarter turn makes the frame landscape.
    bool landscapeFrame = turn % 180 != 0;
    // With landscapeTurn 270 and turn 90, a landscape page fits the frame and stays at 90 against
    // 270 unturned, so it is turned over. A portrait page gets 90 + 270 = 360, which is 0, the
    // same as unturned.
    int printed = (turn + (landscapePage != landscapeFrame ? landscapeTurn : 0)) % 360;
    int unturned = landscapePage ? landscapeTurn : 0;
    return printed != unturned;
}

int NetOut(QPDF& pdf, int turn, int landscapeTurn) {
    int turned = 0;
    for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(pdf).getAllPages()) {
        std::optional<bool> landscape = Landscape(page);
        if (landscape && TurnedOver(*landscape, turn, landscapeTurn)) {
            // The angle is relative: it adds to the page's own /Rotate instead of replacing it.
            page.rotatePage(180, true);
            ++turned;
        }
    }
    return turned;
}

}  // namespace pdforient
