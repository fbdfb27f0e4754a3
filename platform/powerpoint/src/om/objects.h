// The objects of a presentation by model node: each call for the same node
// hands out the same COM object (a new reference).
#pragma once

#include <functional>
#include <vector>

#include "doc_context.h"
#include "text_host.h"

namespace powerpoint::om {

IDispatchPtr slide_object(const DocRef& doc, model::Slide* slide);
IDispatchPtr master_object(const DocRef& doc, model::SlideMaster* master);
IDispatchPtr layout_object(const DocRef& doc, model::SlideLayout* layout);
IDispatchPtr notes_object(const DocRef& doc, model::NotesSlide* notes);
// The slide, layout, master or notes page, whichever the sheet is.
IDispatchPtr sheet_object(const DocRef& doc, model::SlideBase* sheet);
IDispatchPtr slides_object(const DocRef& doc);
IDispatchPtr slide_range_object(const DocRef& doc, std::vector<model::Slide*> slides);
IDispatchPtr design_object(const DocRef& doc, model::SlideMaster* master);

IDispatchPtr shape_object(const DocRef& doc, model::Shape* shape);
// The shape of a table cell; the cells of one merge answer one object.
IDispatchPtr cell_shape_object(const DocRef& doc, model::Shape* frame, int row, int col);
IDispatchPtr shapes_object(const DocRef& doc, model::SlideBase* sheet);
IDispatchPtr group_shapes_object(const DocRef& doc, model::Shape* group);
IDispatchPtr shape_range_object(const DocRef& doc, std::vector<model::Shape*> shapes);
IDispatchPtr tags_object(const DocRef& doc, model::Tags* tags, model::SlideBase* sheet);

IDispatchPtr text_frame_object(const DocRef& doc, const TextHost& host);
IDispatchPtr text_frame2_object(const DocRef& doc, const TextHost& host);
// 0-based start; a length of -1 is the whole text, following its edits.
IDispatchPtr text_range_object(const DocRef& doc, const TextHost& host, long start, long length);
IDispatchPtr table_object(const DocRef& doc, model::Shape* frame);
// Before PowerPoint 12 a table is a group of its cell shapes (a merge is one
// cell): GroupItems lists them, Ungroup puts them in the table's place.
IDispatchPtr table_cell_items_object(const DocRef& doc, model::Shape* frame);
std::vector<model::Shape*> ungroup_table(const DocRef& doc, model::Shape& frame);

IDispatchPtr fill_object(const DocRef& doc, const TextHost& host);
IDispatchPtr line_object(const DocRef& doc, model::Shape* shape);
IDispatchPtr border_object(const DocRef& doc, model::Shape* frame, int row, int col, int side);
IDispatchPtr shadow_object(const DocRef& doc, model::Shape* shape);
IDispatchPtr effect_format_object(const DocRef& doc, model::Shape* shape, int which);
IDispatchPtr picture_format_object(const DocRef& doc, model::Shape* shape);
IDispatchPtr background_object(const DocRef& doc, model::SlideBase* sheet);
// A ColorFormat reading get() (0xRRGGBB); set may be empty for a colour that
// cannot be changed there.
IDispatchPtr color_object(std::uint32_t rgb);
IDispatchPtr color_format(std::function<std::uint32_t()> get, std::function<void(std::uint32_t)> set);

IDispatchPtr action_settings_object(const DocRef& doc, model::Action* click, model::Action* hover, model::Shape* owner);
IDispatchPtr headers_footers_object(const DocRef& doc, model::SlideBase* sheet);
IDispatchPtr transition_object(const DocRef& doc, model::Slide* slide);
IDispatchPtr timeline_object(const DocRef& doc, model::Slide* slide);
IDispatchPtr animation_settings_object(const DocRef& doc, model::Shape* shape);
IDispatchPtr hyperlinks_object(const DocRef& doc, model::SlideBase* sheet);
IDispatchPtr comments_object(const DocRef& doc, model::Slide* slide);
IDispatchPtr window_object(const DocRef& doc);
IDispatchPtr page_setup_object(const DocRef& doc);
IDispatchPtr print_options_object(const DocRef& doc);
IDispatchPtr document_properties_object(const DocRef& doc, bool custom);
IDispatchPtr fonts_object(const DocRef& doc);
IDispatchPtr designs_object(const DocRef& doc);

// The effect numbering PowerPoint reports for a transition as the package writes it.
long entry_effect_of(const model::Transition& t);

}  // namespace powerpoint::om
