// Content streams of any bytes: parsed into elements, every element's box
// and text read, written back and parsed again. Nothing may crash.
#include <qpdf/QPDF.hh>

#include <cstddef>
#include <cstdint>
#include <string>

#include "content_parser.h"
#include "content_writer.h"
#include "pde_text.h"

namespace {

// One document and one set of resources for all inputs, with simple and composite fonts, graphics
// state, marked content and an indexed colour space for the parsed names to find.
struct Fixture {
    QPDF q;
    CosDocRec* doc;
    QPDFObjectHandle resources;
    Fixture() {
        q.emptyPDF();
        // The deleter does nothing, because q is a member and the shared pointer must not free it.
        doc = folio::cos_doc_create(std::shared_ptr<QPDF>(&q, [](QPDF*) {}));
        resources = QPDFObjectHandle::parse(
            "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /X /FirstChar 32 /Widths [250 500 600] >>"
            " /F2 << /Type /Font /Subtype /Type0 /Encoding /Identity-H /DescendantFonts [<< /W [1 [500 600] 5 9 700] >>] >> >>"
            " /ExtGState << /G << /ca 0.5 /LW 3 /Font [null 12] >> >>"
            " /Properties << /P1 << /MCID 7 >> >> /ColorSpace << /C [/Indexed /DeviceRGB 1 <000000FFFFFF>] >> >>");
    }
};

// Counts the boxes that are not empty, though the caller ignores the number; the point is to have
// bbox run on each element. Containers below depth 64 are not entered, which bounds the recursion.
int64_t walk(folio::PDEContentRec& c, int depth) {
    int64_t n = 0;
    for (const auto& e : c.elems) {
        folio::Box b = e->bbox();
        n += b.empty ? 0 : 1;
        if (e->kind == kPDEContainer && depth < 64) {
            auto* mc = static_cast<folio::PDEContainerRec*>(e.get());
            if (mc->content) n += walk(*mc->content, depth + 1);
        }
    }
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Fixture* f = new Fixture;
    std::string bytes(reinterpret_cast<const char*>(data), size);
    try {
        auto content = folio::parse_content(bytes, f->resources, f->doc);
        walk(*content, 0);
        folio::WrittenContent w = folio::write_content(*content, f->resources, f->q);
        // Parsed with the resources the writer returned, since the written stream refers to names
        // in those.
        auto again = folio::parse_content(w.data, w.resources, f->doc);
        walk(*again, 0);
    } catch (const std::exception&) {
        // qpdf may refuse what it cannot represent; an exception is an answer.
    }
    return 0;
}
