/*
 * Builds a PDF in memory from dictionary entries, noting each object's byte offset as it is
 * written for the cross-reference table.
 */
#include "support/PdfWriter.h"

#include <cstdio>

std::string PdfDocument(const std::vector<std::string>& pageEntries,
                        const std::string& pagesEntries) {
    // Object 2, the page tree, stays empty until its kids are known, so the first page is object
    // 3.
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>", ""};
    std::string kids;
    for (const std::string& entries : pageEntries) {
        kids += std::to_string(objects.size() + 1) + " 0 R ";
        objects.push_back("<< /Type /Page /Parent 2 0 R " + entries + " >>");
    }
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " +
                 std::to_string(pageEntries.size()) + " " + pagesEntries + " >>";
    std::string pdf = "%PDF-1.4\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    size_t xref = pdf.size();
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (size_t offset : offsets) {
        char line[32];
        // Each entry must be exactly 20 bytes, hence the ten-digit offset and the space before the
        // newline.
        snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
        pdf += line;
    }
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) +
           " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}
