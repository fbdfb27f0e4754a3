/*
 * Converts an open presentation into a PDF document held in memory. The chosen slides are rendered
 * to PDF bytes, which are opened as a document and then corrected in place: page boxes, page links
 * and, for tagged output, the structure tree. Next each page is offered to the caller's listener,
 * which may change its content, with a check for cancelling before each page. Only a run that gets
 * to its end hands the document over; on earlier exits it is closed here. Page content is acquired
 * and released under one shared client address, so both calls must name the same one.
 */
#include "engine_document.h"
#include "powerpoint/om/host.h"

#include <charconv>
#include <cstring>
#include <exception>
#include <string_view>
#include <utility>
#include <vector>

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

// Converts to 16.16 fixed point, rounding to the nearest step. The cast cuts towards zero, so the
// half is added with the number's own sign: 0.1 gives 6553.6 + 0.5, cut to 6554, and -0.1 gives
// -6554.
Fixed fixed(double points) { return Fixed(points * 65536.0 + (points < 0 ? -0.5 : 0.5)); }

void retype(PDSElement element, FolioAtom slide_stand_in, FolioAtom text_stand_in, FolioAtom slide, FolioAtom text_box,
            FolioAtom struct_elem) {
    FolioAtom type = PDSElementGetType(element);
    if (type == slide_stand_in)
        PDSElementSetType(element, slide);
    else if (type == text_stand_in)
        PDSElementSetType(element, text_box);
    // Retyping neither adds nor removes kids, so one count serves the whole loop. The walks below
    // that move or remove kids read the count again on every turn.
    const int32_t kids = PDSElementGetNumKids(element);
    for (int32_t i = 0; i < kids; ++i) {
        CosObj kid;
        PDEContainer container = nullptr;
        CosObj page;
        if (PDSElementGetKid(element, i, &kid, &container, &page) == struct_elem)
            retype(kid, slide_stand_in, text_stand_in, slide, text_box, struct_elem);
    }
}

// Tells a Link that holds only its annotation from one that wraps elements of its own; the latter
// stays where it is.
bool has_element_kids(PDSElement element, FolioAtom struct_elem) {
    const int32_t kids = PDSElementGetNumKids(element);
    for (int32_t i = 0; i < kids; ++i) {
        CosObj kid;
        PDEContainer container = nullptr;
        CosObj page;
        if (PDSElementGetKid(element, i, &kid, &container, &page) == struct_elem) return true;
    }
    return false;
}

struct LinkAtoms {
    FolioAtom struct_elem = AtomFromString("StructElem");
    FolioAtom link = AtomFromString("Link");
    FolioAtom p = AtomFromString("P");
    FolioAtom h1 = AtomFromString("H1");
    FolioAtom lbody = AtomFromString("LBody");
};

// A text run's Link follows its paragraph's element, holding only its
// annotation (see structure_tagger.h): it moves inside that element, after
// the paragraph's content.
void nest_text_links(PDSElement element, const LinkAtoms& a) {
    // The element that following Links move into. It is not replaced when a Link moves, so a row
    // of Links lands in the same paragraph in order: for P, Link, Link, Figure, the first Link
    // leaves slot 1, the second slides into slot 1 and follows it, and Figure is then met there.
    // That is why the index stands still after a move.
    PDSElement previous{};
    bool previous_is_text = false;
    for (int32_t i = 0; i < PDSElementGetNumKids(element);) {
        CosObj kid;
        PDEContainer container = nullptr;
        CosObj page;
        if (PDSElementGetKid(element, i, &kid, &container, &page) != a.struct_elem) {
            previous_is_text = false;
            ++i;
            continue;
        }
        const FolioAtom type = PDSElementGetType(kid);
        if (type == a.link && previous_is_text && !has_element_kids(kid, a.struct_elem)) {
            PDSElementInsertKid(previous, FOLIO_AFTER_LAST, kid);  // leaves `element`
            continue;
        }
        // The paragraph's own kids are walked before any Link is moved into it, so moved Links are
        // not visited again.
        nest_text_links(kid, a);
        previous = kid;
        previous_is_text = type == a.p || type == a.h1 || type == a.lbody;
        ++i;
    }
}

// The root's direct kids are only entered, never moved, so their count holds for the loop. A
// document without a structure tree is left as it is.
void nest_text_links(PDDoc doc) {
    PDSTreeRoot root;
    if (!PDDocGetStructTreeRoot(doc, &root)) return;
    const LinkAtoms atoms;
    const int32_t kids = PDSTreeRootGetNumKids(root);
    for (int32_t i = 0; i < kids; ++i) {
        PDSElement kid;
        PDSTreeRootGetKid(root, i, &kid);
        nest_text_links(kid, atoms);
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
    // Readers that know only the standard types rely on these mappings, so a new type given to
    // elements here needs a mapping as well.
    PDSRoleMap map;
    PDSTreeRootCreateRoleMap(root, &map);
    PDSRoleMapMap(map, slide, AtomFromString("Sect"));
    PDSRoleMapMap(map, text_box, AtomFromString("Div"));
    // The add-in's own grouping of the engine's elements on this route.
    PDSRoleMapMap(map, AtomFromString("Group"), AtomFromString("Div"));
    PDSRoleMapMap(map, AtomFromString("Shape"), AtomFromString("Figure"));
}

// What an element drew beside its children sits in a decoration leaf (see
// structure_tagger.h). It only lays out what the element already is, so it
// becomes a Layout artifact (ISO 32000 14.8.2.2) and the leaf leaves the
// tree; a leaf that caught nothing leaves the page too.
void drop_decoration_elements(PDSElement element, FolioAtom decoration, FolioAtom struct_elem) {
    for (int32_t i = 0; i < PDSElementGetNumKids(element);) {
        CosObj kid;
        PDEContainer container = nullptr;
        CosObj page;
        if (PDSElementGetKid(element, i, &kid, &container, &page) != struct_elem) {
            ++i;
            continue;
        }
        if (PDSElementGetType(kid) != decoration) {
            drop_decoration_elements(kid, decoration, struct_elem);
            ++i;
            continue;
        }
        // Removing a kid moves the next one to index 0, so that index is read until none is left.
        // A kid without a container cannot be removed this way and would come back at index 0
        // forever, hence the break.
        while (PDSElementGetNumKids(kid) > 0) {
            CosObj mc;
            PDEContainer drawn = nullptr;
            CosObj on;
            PDSElementGetKid(kid, 0, &mc, &drawn, &on);
            if (!drawn) break;
            PDSElementRemoveMCKid(kid, on, drawn);
        }
        // The next sibling slides into slot i, so the index is not advanced.
        PDSElementRemoveKid(element, kid);
    }
}

void mark_decorations_as_artifacts(PDEContent content, FolioAtom decoration, FolioAtom artifact, CosObj layout) {
    for (int32_t i = 0; i < PDEContentGetNumElems(content);) {
        PDEElement e = PDEContentGetElem(content, i);
        if (PDEObjectGetType(e) != kPDEContainer) {
            ++i;
            continue;
        }
        PDEContent inner = PDEContainerGetContent(e);
        if (PDEContainerGetMCTag(e) != decoration) {
            if (inner) mark_decorations_as_artifacts(inner, decoration, artifact, layout);
            ++i;
            continue;
        }
        if (!inner || PDEContentGetNumElems(inner) == 0) {
            PDEContentRemoveElem(content, i);
            continue;
        }
        // A marked-content tag cannot change in place: a new container takes
        // the content.
        PDEContainer replacement = PDEContainerCreate(artifact, &layout, true);
        // The new container gets the content before the old one is removed. AddElem inserts after
        // the given index, so i - 1 restores the old position: with i = 3 the replacement goes
        // after element 2, and with i = 0 the index is -1, before the first element.
        PDEContainerSetContent(replacement, inner);
        PDEContentRemoveElem(content, i);
        PDEContentAddElem(content, i - 1, replacement);
        // Gives up only the reference from creating it; the page content keeps the container.
        PDERelease(replacement);
        ++i;
    }
}

void release_decorations(PDDoc doc) {
    PDSTreeRoot root;
    if (!PDDocGetStructTreeRoot(doc, &root)) return;
    // The pages' content is held while the tree is walked: the marked
    // content found through the tree is that content's.
    std::vector<std::pair<PDPage, PDEContent>> held;
    const int32_t pages = PDDocGetNumPages(doc);
    for (int32_t i = 0; i < pages; ++i) {
        PDPage page = PDDocAcquirePage(doc, i);
        held.emplace_back(page, PDPageAcquirePDEContent(page, &g_content_client));
    }
    // The tree is cleared before the content is changed, because its leaves refer to the
    // containers that are about to be replaced.
    const FolioAtom decoration = AtomFromString(kDecorationStandIn), struct_elem = AtomFromString("StructElem");
    const int32_t kids = PDSTreeRootGetNumKids(root);
    for (int32_t i = 0; i < kids; ++i) {
        PDSElement kid;
        PDSTreeRootGetKid(root, i, &kid);
        drop_decoration_elements(kid, decoration, struct_elem);
    }
    CosDoc cos = PDDocGetCosDoc(doc);
    CosObj layout = CosNewDict(cos, false, 1);
    CosDictPut(layout, AtomFromString("Type"), CosNewName(cos, false, AtomFromString("Layout")));
    for (auto& [page, content] : held) {
        mark_decorations_as_artifacts(content, decoration, AtomFromString("Artifact"), layout);
        // Writes the changed content back into the page; releasing it without this step would lose
        // the changes.
        PDPageSetPDEContent(page, &g_content_client);
        PDPageReleasePDEContent(page, &g_content_client);
        PDPageRelease(page);
    }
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

// The tagger's jumps name their target page (kPageDestination + N); each
// becomes an explicit destination (ISO 32000 12.3.2.2): [page /XYZ 0 top 0],
// the page's top left corner at the zoom in force. A name past the last page
// leaves the annotation without a destination.
void resolve_page_links(PDDoc doc, double top) {
    CosDoc cos = PDDocGetCosDoc(doc);
    const int32_t pages = PDDocGetNumPages(doc);
    const FolioAtom annots_key = AtomFromString("Annots"), dest_key = AtomFromString("Dest");
    const std::string_view prefix = kPageDestination;
    // Collected for all pages before any link is resolved, because a link may point to a later
    // page.
    std::vector<CosObj> page_objects;
    for (int32_t i = 0; i < pages; ++i) {
        PDPage page = PDDocAcquirePage(doc, i);
        page_objects.push_back(PDPageGetCosObj(page));
        PDPageRelease(page);
    }
    for (const CosObj& page : page_objects) {
        CosObj annots = CosDictGet(page, annots_key);
        if (CosObjGetType(annots) != kCosArray) continue;
        for (int32_t j = 0; j < CosArrayLength(annots); ++j) {
            CosObj annot = CosArrayGet(annots, j);
            if (CosObjGetType(annot) != kCosDict) continue;
            CosObj dest = CosDictGet(annot, dest_key);
            if (CosObjGetType(dest) != kCosString) continue;
            int64_t length = 0;
            const char* bytes = CosStringValue(dest, &length);
            const std::string_view name(bytes, size_t(length));
            if (!name.starts_with(prefix)) continue;
            int target = 0;
            // The rest of the name must be a whole page number counted from 1. In a document of 5
            // pages, 3 selects page_objects[2], while 0, 6, 2x, an empty rest or a number too
            // large for int removes the destination.
            auto [end, error] = std::from_chars(name.data() + prefix.size(), name.data() + name.size(), target);
            if (error != std::errc() || end != name.data() + name.size() || target < 1 || target > pages) {
                CosDictRemove(annot, dest_key);
                continue;
            }
            CosObj explicit_dest = CosNewArray(cos, false, 5);
            CosArrayPut(explicit_dest, 0, page_objects[size_t(target - 1)]);
            CosArrayPut(explicit_dest, 1, CosNewName(cos, false, AtomFromString("XYZ")));
            CosArrayPut(explicit_dest, 2, CosNewInteger(cos, false, 0));
            CosArrayPut(explicit_dest, 3, CosNewFixed(cos, false, fixed(top)));
            CosArrayPut(explicit_dest, 4, CosNewInteger(cos, false, 0));
            CosDictPut(annot, dest_key, explicit_dest);
        }
    }
}

// Owns the document until release() hands it over, so each early return closes it. The close runs
// under guarded, which keeps a library error from leaving the destructor.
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
    // Also reached when the listener threw, so the changes it made up to then are kept and the
    // page is still released.
    PDPageSetPDEContent(page, &g_content_client);
    PDPageReleasePDEContent(page, &g_content_client);
    PDPageRelease(page);
}

}  // namespace

int convert_document(int kind, EngineRequest* request, EngineListenerContext* context, PDDoc* document,
                     EngineResult* result) {
    if (!tables_ready()) return kEngineNotInitialised;
    // The size check turns away a caller built with another layout of EngineRequest. Until these
    // checks pass, nothing is written through the caller's pointers.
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
    // A true result from guarded means failure. The order matters: decoration leaves go first,
    // since one standing between a paragraph and its Link would keep nest_text_links from joining
    // them. The top passed for the links is the height just given to the pages.
    if (guarded([&] {
            open.doc = PDDocOpenFromMemory(rendered.pdf.data(), rendered.pdf.size());
            fit_pages(open.doc, rendered.width, rendered.height);
            if (request->convertExternalLinks) resolve_page_links(open.doc, rendered.height);
            if (request->createTaggedPdf) {
                release_decorations(open.doc);
                if (request->convertExternalLinks) nest_text_links(open.doc);
                give_engine_types(open.doc);
            }
        }))
        return kEngineFailed;
    rendered.pdf.clear();

    int32_t pages = 0;
    if (guarded([&] { pages = PDDocGetNumPages(open.doc); })) return kEngineFailed;
    for (int32_t i = 0; i < pages; ++i) {
        // Asked before each page; any answer but 1 cancels, and a missing callback means the run
        // cannot be cancelled. The caller's document pointer is then still null and the result
        // untouched.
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
    // From here the caller owns the document and has to close it.
    return kEngineDone;
}

}  // namespace scbx_engine
