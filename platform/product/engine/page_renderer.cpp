/*
 * Paints the chosen slides into one PDF held in a string. Cairo hands its output to append in
 * chunks while the painter draws slide after slide on one context, with the tagger listening when
 * tagging is on. Cairo keeps drawing errors in the context or the surface, so they are checked
 * once, after the last page.
 */
#include "page_renderer.h"

#include <cairo-pdf.h>

#include <stdexcept>

#include "powerpoint/model/slide.h"
#include "powerpoint/paint/slide_painter.h"
#include "structure_tagger.h"

namespace scbx_engine {

namespace {

cairo_status_t append(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

RenderedPages render_pages(const powerpoint::model::Presentation& deck, const std::vector<int>& slides,
                           const RenderOptions& options) {
    RenderedPages out;
    out.width = powerpoint::model::emu_to_points(deck.slide_size.cx);
    out.height = powerpoint::model::emu_to_points(deck.slide_size.cy);
    if (out.width <= 0 || out.height <= 0) throw std::runtime_error("the slide size is empty");
    cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(&append, &out.pdf, out.width + 1, out.height + 1);
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "ScbxEngine");
    std::vector<const powerpoint::model::Slide*> pages;
    // Index 1 reads slides[0]; an index outside the deck is skipped and makes no page.
    for (int index : slides)
        if (index >= 1 && size_t(index) <= deck.slides.size()) pages.push_back(deck.slides[size_t(index - 1)].get());
    StructureTagger tagger(options.convert_links, pages);
    powerpoint::paint::PaintOptions paint;
    paint.listener = options.tagged ? &tagger : nullptr;
    paint.clip_to_slide = true;
    powerpoint::paint::SlidePainter painter(deck, paint);
    cairo_t* cr = cairo_create(surface);
    for (const powerpoint::model::Slide* slide : pages) {
        cairo_save(cr);
        // A 720 by 540 slide gets a 721 by 541 surface; y grows downward, so the shift puts the
        // slide at y 1 to 541.
        cairo_translate(cr, 0, 1);
        painter.paint_slide(cr, *slide);
        cairo_restore(cr);
        cairo_show_page(cr);
        ++out.pages;
    }
    cairo_status_t status = cairo_status(cr);
    cairo_destroy(cr);
    // Finishing writes the rest of the file through append, so out.pdf is complete only after this
    // call, and a late failure shows in the surface's status.
    cairo_surface_finish(surface);
    if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error(std::string("cannot render the pages: ") + cairo_status_to_string(status));
    return out;
}

}  // namespace scbx_engine
