#include "powerpoint/om/host.h"
#include "engine_document.h"

#include <cstring>
#include <exception>
#include <utility>

#include "engine_tables.h"
#include "page_renderer.h"
#include "powerpoint/model/presentation.h"
#include "slide_selection.h"
#include "structure_tagger.h"

namespace scbx_engine {

namespace {

// The save the add-in makes of the engine's document: a full save with
// compressed object streams (the low word), and the second flags word.
constexpr uint32_t kSaveFlags = 0x21;
constexpr uint32_t kSaveFlags2 = 1;

// The client the engine acquires page content as.
int g_content_client;

Fixed fixed(double points) { return Fixed(points * 65536.0 + (points < 0 ? -0.5 : 0.5)); }

void retype(PDSElement element, FolioAtom slide_stand_in, FolioAtom text_stand_in, FolioAtom slide,
            FolioAtom text_box, FolioAtom struct_elem) {
    FolioAtom type = PDSElementGetType(element);
    if (type == slide_stand_in) PDSElementSetType(element, slide);
    else if (type == text_stand_in) PDSElementSetType(element, text_box);
    const int32_t kids = PDSElementGetNumKids(element);
    for (int32_t i = 0; i < kids; ++i) {
        CosObj kid;
        PDEContainer container = nullptr;
        CosObj page;
        if (PDSElementGetKid(element, i, &kid, &container, &page) == struct_elem)
            retype(kid, slide_stand_in, text_stand_in, slide, text_box, struct_elem);
    }
}

// The engine's own types, with the standard types they stand for.
void give_engine_types(PDDoc doc) {
    PDSTreeRoot root;
    if (!PDDocGetStructTreeRoot(doc, &root)) return;
    const FolioAtom slide = AtomFromString("Slide"), text_box = AtomFromString("TextBox");
    const FolioAtom slide_stand_in = AtomFromString(kSlideStandIn), text_stand_in = AtomFromString(kTextBoxStandIn);
    const FolioAtom struct_elem = AtomFromString("StructElem");
    const int32_t kids = PDSTreeRootGetNumKids(root);
    for (int32_t i = 0; i < kids; ++i) {
        PDSElement kid;
        PDSTreeRootGetKid(root, i, &kid);
        retype(kid, slide_stand_in, text_stand_in, slide, text_box, struct_elem);
    }
    PDSRoleMap map;
    PDSTreeRootCreateRoleMap(root, &map);
    PDSRoleMapMap(map, slide, AtomFromString("Sect"));
    PDSRoleMapMap(map, text_box, AtomFromString("Div"));
}

void fit_pages(PDDoc doc, double width, double height) {
    const FixedRect box{0, fixed(height), fixed(width), 0};
    const int32_t pages = PDDocGetNumPages(doc);
    for (int32_t i = 0; i < pages; ++i) {
        PDPage page = PDDocAcquirePage(doc, i);
        PDPageSetMediaBox(page, &box);
        PDPageRelease(page);
    }
}

struct OpenDocument {
    PDDoc doc = nullptr;
    ~OpenDocument() {
        if (doc) guarded([&] { PDDocClose(doc); });
    }
    PDDoc release() { return std::exchange(doc, nullptr); }
};

// Hands one page to the listener; the page's content, as the listener left
// it, is written back into the page.
void hand_over_page(PDDoc doc, int32_t index, IScbxEngineListener* listener) {
    PDPage page = PDDocAcquirePage(doc, index);
    PDEContent content = PDPageAcquirePDEContent(page, &g_content_client);
    if (listener) {
        try {
            listener->OnPage(doc, page, content);
        } catch (...) {
            // The add-in's code catches its own errors; nothing crosses back.
        }
    }
    PDPageSetPDEContent(page, &g_content_client);
    PDPageReleasePDEContent(page, &g_content_client);
    PDPageRelease(page);
}

}  // namespace

int convert_document(int kind, EngineRequest* request, EngineListenerContext* context, PDDoc* document,
                     EngineResult* result) {
    if (!tables_ready()) return kEngineNotInitialised;
    if (kind != kEngineConvertKind || !request || request->size != sizeof(EngineRequest) || !context || !document ||
        !result)
        return kEngineBadRequest;
    *document = nullptr;
    powerpoint::model::Presentation* deck = powerpoint::om::model_of(context->presentation);
    if (!deck) return kEngineBadRequest;

    RenderedPages rendered;
    try {
        std::vector<int> slides = select_slides(*deck, *request, context->application);
        if (slides.empty()) return kEngineFailed;
        RenderOptions options;
        options.tagged = request->createTaggedPdf != 0;
        options.convert_links = request->convertExternalLinks != 0;
        rendered = render_pages(*deck, slides, options);
    } catch (const std::exception&) {
        return kEngineFailed;
    }

    OpenDocument open;
    if (guarded([&] {
            open.doc = PDDocOpenFromMemory(rendered.pdf.data(), rendered.pdf.size());
            fit_pages(open.doc, rendered.width, rendered.height);
            if (request->createTaggedPdf) give_engine_types(open.doc);
        }))
        return kEngineFailed;
    rendered.pdf.clear();

    int32_t pages = 0;
    if (guarded([&] { pages = PDDocGetNumPages(open.doc); })) return kEngineFailed;
    for (int32_t i = 0; i < pages; ++i) {
        if (context->keepGoing && context->keepGoing() != 1) return kEngineCancelled;
        if (guarded([&] { hand_over_page(open.doc, i, context->listener); })) return kEngineFailed;
    }

    std::memset(result, 0, sizeof(EngineResult));
    result->size = sizeof(EngineResult);
    result->saveFlags = kSaveFlags;
    result->saveFlags2 = kSaveFlags2;
    // Tagged PDF with role maps as PDF/UA reads them: version 1.7.
    result->versionMajor = 1;
    result->versionMinor = 7;
    *document = open.release();
    return kEngineDone;
}

}  // namespace scbx_engine
