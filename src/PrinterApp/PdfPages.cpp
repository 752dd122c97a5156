#include "PrinterApp/PdfPages.h"

#include <qpdf/QPDFMatrix.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

int LayPagesPortrait(QPDF& pdf) {
    pdf.pushInheritedAttributesToPage();
    QPDFPageDocumentHelper document(pdf);
    bool flattened = false;
    int redrawn = 0;
    for (QPDFPageObjectHelper& page : document.getAllPages()) {
        QPDFObjectHandle rotate = page.getObjectHandle().getKey("/Rotate");
        // A turn other than a multiple of 90° is no PDF page's: Ghostscript's judgement stands.
        if (!page.getTrimBox().isRectangle() ||
            (!rotate.isNull() && (!rotate.isInteger() || rotate.getIntValue() % 90 != 0)))
            continue;
        const bool turned = rotate.isInteger() && rotate.getIntValue() % 360 != 0;
        QPDFObjectHandle form = page.getFormXObjectForPage();
        QPDFObjectHandle matrix = form.getDict().getKey("/Matrix");
        QPDFMatrix toShown =
            matrix.isMatrix() ? QPDFMatrix(matrix.getArrayAsMatrix()) : QPDFMatrix();
        QPDFObjectHandle::Rectangle shown =
            toShown.transformRectangle(form.getDict().getKey("/BBox").getArrayAsRectangle());
        const double width = shown.urx - shown.llx;
        const double height = shown.ury - shown.lly;
        const bool landscape = width > height;
        if (!turned && !landscape)
            continue;
        // The annotations' places are the old page's: drawn into the pages first.
        if (!flattened) {
            document.flattenAnnotations();
            flattened = true;
            form = page.getFormXObjectForPage();
        }
        // The page as shown, its lower left corner at the origin; a landscape one then turned
        // a quarter clockwise onto the portrait page: (x, y) to (y, width - x).
        QPDFMatrix place;
        if (landscape)
            place = QPDFMatrix(0, -1, 1, 0, 0, width);
        place.translate(-shown.llx, -shown.lly);
        // A page of its own in the old one's place: the form reads the old page's contents as
        // it is written.
        QPDFObjectHandle objects = QPDFObjectHandle::newDictionary();
        objects.replaceKey("/Fx0", form);
        QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
        resources.replaceKey("/XObject", objects);
        QPDFObjectHandle dict = QPDFObjectHandle::newDictionary();
        dict.replaceKey("/Type", QPDFObjectHandle::newName("/Page"));
        dict.replaceKey("/MediaBox",
                        QPDFObjectHandle::newFromRectangle(
                            landscape ? QPDFObjectHandle::Rectangle(0, 0, height, width)
                                      : QPDFObjectHandle::Rectangle(0, 0, width, height)));
        dict.replaceKey("/Resources", resources);
        dict.replaceKey("/Contents", QPDFObjectHandle::newStream(
                                         &pdf, "q\n" + place.unparse() + " cm\n/Fx0 Do\nQ\n"));
        document.addPageAt(QPDFPageObjectHelper(pdf.makeIndirectObject(dict)), false, page);
        document.removePage(page);
        ++redrawn;
    }
    return redrawn;
}
