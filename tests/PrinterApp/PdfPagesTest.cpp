#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <qpdf/QPDFMatrix.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>
#include <string>
#include <vector>

#include "PrinterApp/PdfPages.h"

namespace {

struct Point {
    double x, y;
};

// Where a point of the page's drawing lies on the page that shows it.
Point Placed(QPDFPageObjectHelper& page, Point at) {
    std::shared_ptr<Buffer> data = page.getObjectHandle().getKey("/Contents").getStreamData();
    std::string content(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
    double m[6] = {};
    EXPECT_EQ(std::sscanf(content.c_str(), "q %lf %lf %lf %lf %lf %lf cm /Fx0 Do Q", &m[0], &m[1],
                          &m[2], &m[3], &m[4], &m[5]),
              6)
        << content;
    QPDFObjectHandle form =
        page.getObjectHandle().getKey("/Resources").getKey("/XObject").getKey("/Fx0");
    QPDFObjectHandle matrix = form.getDict().getKey("/Matrix");
    // The form's matrix first, then the page's.
    QPDFMatrix placed(m[0], m[1], m[2], m[3], m[4], m[5]);
    if (matrix.isMatrix())
        placed.concat(QPDFMatrix(matrix.getArrayAsMatrix()));
    Point to{};
    placed.transform(at.x, at.y, to.x, to.y);
    return to;
}

// Each page as shown (its /Rotate, inherited too), on a portrait page of its size: portrait
// upright, landscape a quarter clockwise (shown top left at the top right). Portrait pages
// without a turn, and turns that are no multiple of 90°, stay as they are.
TEST(PdfPages, ShownPagesArePortraitLandscapeOnesTurnedClockwise) {
    struct Row {
        QPDFObjectHandle::Rectangle box;
        std::optional<int> rotate;  // none: the page tree's 270
        bool redrawn;
        double width, height;  // of the new page
        // Two points of the drawing and where they land on the new page.
        Point from1, to1, from2, to2;
    };
    const Row rows[] = {
        {{0, 0, 157, 243}, 0, false, 0, 0, {}, {}, {}, {}},
        // Shown landscape: its top left at the top right, its bottom right at the bottom left.
        {{0, 0, 243, 157}, 0, true, 157, 243, {0, 157}, {157, 243}, {243, 0}, {0, 0}},
        // Turned by /Rotate 90, shown landscape: the drawing's bottom left is the shown top left.
        {{0, 0, 157, 243}, 90, true, 157, 243, {0, 0}, {157, 243}, {157, 243}, {0, 0}},
        // A box off the origin turned by the tree's 270: shown portrait, the drawing's top right
        // at the top left.
        {{10, 20, 253, 177},
         std::nullopt,
         true,
         157,
         243,
         {253, 177},
         {0, 243},
         {10, 20},
         {157, 0}},
        {{0, 0, 157, 243}, 180, true, 157, 243, {0, 243}, {157, 0}, {157, 0}, {0, 243}},
        {{0, 0, 243, 157}, 45, false, 0, 0, {}, {}, {}, {}},
        {{0, 0, 200, 200}, 0, false, 0, 0, {}, {}, {}, {}},
    };
    const std::string drawing = "0 0 1 1 re f\n";
    QPDF made;
    made.emptyPDF();
    int expected = 0;
    for (const Row& row : rows) {
        QPDFObjectHandle page = QPDFObjectHandle::parse("<< /Type /Page >>");
        page.replaceKey("/MediaBox", QPDFObjectHandle::newFromRectangle(row.box));
        if (row.rotate)
            page.replaceKey("/Rotate", QPDFObjectHandle::newInteger(*row.rotate));
        page.replaceKey("/Contents", QPDFObjectHandle::newStream(&made, drawing));
        QPDFPageDocumentHelper(made).addPage(QPDFPageObjectHelper(made.makeIndirectObject(page)),
                                             false);
        expected += row.redrawn ? 1 : 0;
    }
    // Read back as a file: qpdf moves a tree's attributes into the pages as it adds them.
    made.getRoot().getKey("/Pages").replaceKey("/Rotate", QPDFObjectHandle::newInteger(270));
    QPDFWriter writer(made);
    writer.setOutputMemory();
    writer.write();
    std::shared_ptr<Buffer> file(writer.getBufferSharedPointer());
    QPDF pdf;
    pdf.processMemoryFile("pages.pdf", reinterpret_cast<const char*>(file->getBuffer()),
                          file->getSize());
    QPDFPageDocumentHelper document(pdf);
    EXPECT_EQ(LayPagesPortrait(pdf), expected);
    std::vector<QPDFPageObjectHelper> pages = document.getAllPages();
    ASSERT_EQ(pages.size(), std::size(rows));
    for (size_t i = 0; i < pages.size(); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE("page " + std::to_string(i + 1));
        QPDFObjectHandle::Rectangle box = pages[i].getMediaBox().getArrayAsRectangle();
        if (!row.redrawn) {
            EXPECT_EQ(box.urx, row.box.urx);
            std::shared_ptr<Buffer> data =
                pages[i].getObjectHandle().getKey("/Contents").getStreamData();
            EXPECT_EQ(
                std::string(reinterpret_cast<const char*>(data->getBuffer()), data->getSize()),
                drawing);
            continue;
        }
        EXPECT_FALSE(pages[i].getAttribute("/Rotate", false).isInteger() &&
                     pages[i].getAttribute("/Rotate", false).getIntValue() != 0);
        EXPECT_NEAR(box.urx - box.llx, row.width, 1e-6);
        EXPECT_NEAR(box.ury - box.lly, row.height, 1e-6);
        for (const auto& [from, to] :
             {std::make_pair(row.from1, row.to1), std::make_pair(row.from2, row.to2)}) {
            Point at = Placed(pages[i], from);
            EXPECT_NEAR(at.x, to.x, 1e-6) << from.x << "," << from.y;
            EXPECT_NEAR(at.y, to.y, 1e-6) << from.x << "," << from.y;
        }
    }
}

}  // namespace
