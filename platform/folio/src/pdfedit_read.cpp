// PDFEditRead: what callers read of page-content elements. Objects handed
// out here are borrowed from their owner; a caller that keeps one acquires it.
#include <cstring>

#include "content_parser.h"
#include "pde_text.h"

namespace folio {
namespace {

// The caller's record must have exactly the size this code was built with; otherwise filling it
// through out could write past its end.
template <class R>
void check_size(size_t size) {
    if (size != sizeof(R)) raise(kFolioErrBadRecordSize);
}

int32_t object_type(PDEObject o) { return pde_checked(o)->kind; }

PDEContentRec* content_of(PDEContent c) { return pde_as<PDEContentRec>(c, kPDEContent); }
int32_t content_num(PDEContent c) { return int32_t(content_of(c)->elems.size()); }
PDEElement content_elem(PDEContent c, int32_t i) {
    PDEContentRec* r = content_of(c);
    // The negative test comes first because the cast to size_t would turn -1 into a huge number.
    if (i < 0 || size_t(i) >= r->elems.size()) raise(kCosErrBadIndex);
    return r->elems[size_t(i)].get();
}
// Content without a resource dictionary answers the zero object, not an error.
CosObj content_resources(PDEContent c) {
    PDEContentRec* r = content_of(c);
    return r->resources.isInitialized() && r->resources.isDictionary() ? cos_of(r, r->resources) : CosObj{0, 0};
}

// Guards the downcast: just the kinds listed are page elements, so a font, a colour space or a
// content object ends in the default branch and raises.
PDEElementRec* element_of(PDEObject o) {
    PDEObjectRec* r = pde_checked(o);
    switch (r->kind) {
        case kPDEText:
        case kPDEPath:
        case kPDEImage:
        case kPDEForm:
        case kPDEContainer:
        case kPDEPlace:
        case kPDEShading:
            return static_cast<PDEElementRec*>(r);
        default:
            raise(kPDEErrWrongKind);
    }
}

void elem_bbox(PDEElement e, FixedRect* out) {
    if (!out) raise(kFolioErrBadParameter);
    // The box is computed inside guarded and stored after it returns, so a failure leaves the
    // caller's rectangle as it was.
    PDEElementRec* r = element_of(e);
    *out = guarded([&] { return r->bbox().fixed(); });
}
// Paths and text carry their transforms in their coordinates; the others
// are placed by the transform they were drawn under.
void elem_matrix(PDEElement e, FixedMatrix* out) {
    if (!out) raise(kFolioErrBadParameter);
    PDEElementRec* r = element_of(e);
    // Containers and places answer the identity as well, because placed is true only for images,
    // forms and shadings.
    bool placed = r->kind == kPDEImage || r->kind == kPDEForm || r->kind == kPDEShading;
    *out = to_fixed_matrix(placed ? r->ctm : Matrix{});
}
bool elem_gstate(PDEElement e, PDEGraphicState* out, size_t size) {
    if (!out) raise(kFolioErrBadParameter);
    check_size<PDEGraphicState>(size);
    PDEElementRec* r = element_of(e);
    // Containers and places draw nothing with a graphics state of their own here; the answer is
    // false and the record stays unwritten.
    if (r->kind == kPDEContainer || r->kind == kPDEPlace) return false;
    // Each run of a text has its own state, so a text element answers that of its first run. A
    // text with no runs yet falls back on the state kept in the element.
    gstate_to_record(r->kind == kPDEText && !static_cast<PDETextRec*>(r)->runs.empty()
                         ? static_cast<PDETextRec*>(r)->runs.front().gs
                         : r->gs,
                     *out);
    return true;
}
void default_gstate(PDEGraphicState* out, size_t size) {
    if (!out) raise(kFolioErrBadParameter);
    check_size<PDEGraphicState>(size);
    // Its colour spaces live as long as the process, as the record's callers expect.
    static GState* defaults = new GState;
    gstate_to_record(*defaults, *out);
}
PDEClip elem_clip(PDEElement e) { return element_of(e)->clip.get(); }

PDEContainerRec* container_of(PDEContainer c) { return pde_as<PDEContainerRec>(c, kPDEContainer); }
FolioAtom container_tag(PDEContainer c) { return atom(container_of(c)->tag.c_str()); }
// Both outputs are optional. The return value says whether there is a property dictionary;
// is_inline is filled in either case.
bool container_dict(PDEContainer c, CosObj* dict, bool* is_inline) {
    PDEContainerRec* r = container_of(c);
    bool has = r->dict.isInitialized() && r->dict.isDictionary();
    if (dict) *dict = has ? cos_of(r, r->dict) : CosObj{0, 0};
    if (is_inline) *is_inline = r->is_inline;
    return has;
}
PDEContent container_content(PDEContainer c) { return container_of(c)->content.get(); }
// Answers -1 when there is no dictionary, no /MCID key or a value that is not an integer, so -1
// means that the container has no usable id.
int32_t container_mcid(PDEContainer c) {
    PDEContainerRec* r = container_of(c);
    if (!r->dict.isInitialized() || !r->dict.isDictionary()) return -1;
    QPDFObjectHandle id = r->dict.getKey("/MCID");
    return id.isInteger() ? int32_t(id.getIntValue()) : -1;
}

// --- text.
PDETextRec* text_of_obj(PDEText t) { return pde_as<PDETextRec>(t, kPDEText); }
// What locate found. run points into the text's own vector of runs, so it holds only until a run
// is added or removed, but it does outlive this struct. The offsets in codes count bytes within
// that run.
struct Located {
    const TextRun* run;
    std::shared_ptr<const FontInfo> font;
    std::vector<FontInfo::Code> codes;
    int32_t ch;  // the character in the run, or -1 for the whole run
};
// Resolves the two ways of addressing text: with kPDETextRun set, index counts runs; without it,
// index counts characters across the whole text. Takes the record rather than the handle, and
// callers wrap it in guarded because it reads fonts.
Located locate(PDETextRec* t, uint32_t flags, int32_t index) {
    if (index < 0) raise(kCosErrBadIndex);
    if (flags & kPDETextRun) {
        if (size_t(index) >= t->runs.size()) raise(kCosErrBadIndex);
        const TextRun& r = t->runs[size_t(index)];
        auto f = run_font(r, t->doc);
        return {&r, f, f->split(r.bytes), -1};
    }
    // Walks the runs, taking off the characters of each one passed. With runs of 3 and 4
    // characters, index 5 is not below 3, leaves 2, and 2 is below 4, so the answer is character 2
    // of the second run. A run with no characters is passed over.
    int32_t left = index;
    for (const TextRun& r : t->runs) {
        auto f = run_font(r, t->doc);
        auto codes = f->split(r.bytes);
        if (left < int32_t(codes.size())) return {&r, f, std::move(codes), left};
        left -= int32_t(codes.size());
    }
    // An index equal to the number of characters ends here too; there is no position after the
    // last.
    raise(kCosErrBadIndex);
}
int32_t text_num_runs(PDEText t) { return int32_t(text_of_obj(t)->runs.size()); }
// Counts character codes, not bytes: six bytes in a font with two-byte codes are three characters.
int32_t run_chars(PDETextRec* t, const TextRun& r) { return int32_t(run_font(r, t->doc)->split(r.bytes).size()); }
int32_t text_num_chars(PDEText t) {
    PDETextRec* r = text_of_obj(t);
    return guarded([&] {
        int32_t n = 0;
        for (const TextRun& run : r->runs) n += run_chars(r, run);
        return n;
    });
}
// Turns a run index into the index of its first character, in the numbering locate uses without
// kPDETextRun. For runs of 3, 4 and 2 characters, run 2 starts at 7. An empty run has the same
// offset as the run after it.
int32_t run_char_offset(PDEText t, int32_t run) {
    PDETextRec* r = text_of_obj(t);
    if (run < 0 || size_t(run) >= r->runs.size()) raise(kCosErrBadIndex);
    return guarded([&] {
        int32_t n = 0;
        // The run asked for is left out of the sum, so run 0 gives 0.
        for (int32_t i = 0; i < run; ++i) n += run_chars(r, r->runs[size_t(i)]);
        return n;
    });
}
int32_t run_num_chars(PDEText t, int32_t run) {
    PDETextRec* r = text_of_obj(t);
    if (run < 0 || size_t(run) >= r->runs.size()) raise(kCosErrBadIndex);
    return guarded([&] { return run_chars(r, r->runs[size_t(run)]); });
}
// The bytes of a run or of one character; copied when a buffer is given.
int32_t text_get_text(PDEText t, uint32_t flags, int32_t index, char* buffer) {
    PDETextRec* r = text_of_obj(t);
    Located l = guarded([&] { return locate(r, flags, index); });
    // A character is cut out by its offset and byte count, so a multi-byte code comes back whole.
    std::string bytes = l.ch < 0
                            ? l.run->bytes
                            : l.run->bytes.substr(l.codes[size_t(l.ch)].offset, size_t(l.codes[size_t(l.ch)].bytes));
    if (buffer) std::memcpy(buffer, bytes.data(), bytes.size());
    return int32_t(bytes.size());
}
// The font is borrowed from the run. It is null for a run that was added without one, though
// locate can still split such a run, as run_font then passes a null dictionary.
PDEFont text_font(PDEText t, uint32_t flags, int32_t index) {
    PDETextRec* r = text_of_obj(t);
    return guarded([&] { return locate(r, flags, index).run->font.get(); });
}
// Text state belongs to the run, so each character of a run gives the same record. The horizontal
// scale goes out as a whole percentage with any fraction cut off, while spacing, size and rise go
// out as fixed-point numbers.
void text_state(PDEText t, uint32_t flags, int32_t index, PDETextState* out, size_t size) {
    if (!out) raise(kFolioErrBadParameter);
    check_size<PDETextState>(size);
    PDETextRec* r = text_of_obj(t);
    // Only the pointer is kept from the result of locate; it stays good because it aims at the
    // text's own run.
    const TextRun* run = guarded([&] { return locate(r, flags, index).run; });
    *out = PDETextState{kPDETextStateFontSize, fixed_of(run->char_spacing), fixed_of(run->word_spacing), run->render,
                        fixed_of(run->size),   int32_t(run->hscale),        fixed_of(run->rise)};
}
void text_gstate(PDEText t, uint32_t flags, int32_t index, PDEGraphicState* out, size_t size) {
    if (!out) raise(kFolioErrBadParameter);
    check_size<PDEGraphicState>(size);
    PDETextRec* r = text_of_obj(t);
    const TextRun* run = guarded([&] { return locate(r, flags, index).run; });
    gstate_to_record(run->gs, *out);
}
void text_matrix(PDEText t, uint32_t flags, int32_t index, FixedMatrix* out) {
    if (!out) raise(kFolioErrBadParameter);
    PDETextRec* r = text_of_obj(t);
    *out = guarded([&] {
        // A run answers its starting matrix, which is also what its character 0 gives, as no
        // advance comes before it. Later characters have the advances of those before them added.
        Located l = locate(r, flags, index);
        return to_fixed_matrix(l.ch < 0 ? l.run->tm : char_matrix(*l.run, *l.font, l.codes, size_t(l.ch)));
    });
}
// The stroke matrix is not moved along the run: a character index gives the matrix of the run that
// holds it.
void text_stroke_matrix(PDEText t, uint32_t flags, int32_t index, FixedMatrix* out) {
    if (!out) raise(kFolioErrBadParameter);
    PDETextRec* r = text_of_obj(t);
    *out = guarded([&] { return to_fixed_matrix(locate(r, flags, index).run->stroke); });
}
void text_bbox(PDEText t, uint32_t flags, int32_t index, FixedRect* out) {
    if (!out) raise(kFolioErrBadParameter);
    PDETextRec* r = text_of_obj(t);
    *out = guarded([&] {
        Located l = locate(r, flags, index);
        // One character has its cell directly; for a whole run the cells are joined below, each
        // placed by the advances before it.
        if (l.ch >= 0) return char_box(*l.run, *l.font, l.codes, size_t(l.ch)).fixed();
        Box b;
        for (size_t k = 0; k < l.codes.size(); ++k) b.add(char_box(*l.run, *l.font, l.codes, k));
        return b.fixed();
    });
}

// --- fonts.
PDEFontRec* font_of(PDEFont f) { return pde_as<PDEFontRec>(f, kPDEFont); }
// Looks the font's data up through its dictionary. Holding the shared pointer keeps the data alive
// while the caller reads from it.
std::shared_ptr<const FontInfo> info_of(PDEFontRec* f) {
    return guarded([&] { return font_info(f->dict, f->doc); });
}
void font_attrs(PDEFont f, PDEFontAttrs* out, size_t size) {
    if (!out) raise(kFolioErrBadParameter);
    check_size<PDEFontAttrs>(size);
    auto i = info_of(font_of(f));
    *out = PDEFontAttrs{};
    out->name = atom(i->base_font.c_str());
    out->type = atom(i->subtype.c_str());
    // A font with no named encoding answers the null atom, so callers can tell it from a real
    // name.
    out->encoding = i->encoding_name.empty() ? FOLIO_NULL_ATOM : atom(i->encoding_name.c_str());
    out->flags = uint32_t(i->flags);
    // The second and fourth numbers change places on the way out: a font box of -100 -200 1000 900
    // is given as -100 900 1000 -200.
    out->fontBBox[0] = int32_t(i->bbox[0]);
    out->fontBBox[1] = int32_t(i->bbox[3]);
    out->fontBBox[2] = int32_t(i->bbox[2]);
    out->fontBBox[3] = int32_t(i->bbox[1]);
    out->missingWidth = int16_t(i->missing_width);
    out->ascent = int16_t(i->ascent);
    out->descent = int16_t(i->descent);
    out->wMode = i->vertical ? 1 : 0;
    out->firstChar = int16_t(i->first_char);
    out->lastChar = int16_t(i->last_char);
}
CosObj font_cos(PDEFont f) {
    PDEFontRec* r = font_of(f);
    return cos_of(r, r->dict);
}
// Adds the widths as the font states them, without glyph scale, font size or spacing; code_advance
// is the one that applies those. The pointer must not be null even for length 0.
int32_t font_sum_widths(PDEFont f, const uint8_t* bytes, int32_t length) {
    if (!bytes || length < 0) raise(kFolioErrBadParameter);
    auto i = info_of(font_of(f));
    double sum = 0;
    for (const auto& c : i->split(std::string(reinterpret_cast<const char*>(bytes), size_t(length))))
        sum += i->width(c.code);
    // Adding a half before the cut rounds to the nearest whole number: 1250.6 becomes 1251.
    return int32_t(sum + 0.5);
}
int32_t font_char_len(PDEFont f, const uint8_t* bytes) {
    if (!bytes) raise(kFolioErrBadParameter);
    // The caller passes no length, so code_length is told that four bytes are there; the pointer
    // must have that many behind it.
    return info_of(font_of(f))->code_length(bytes, 4);
}
bool font_embedded(PDEFont f) { return info_of(font_of(f))->embedded; }
bool font_vertical(PDEFont f) { return info_of(font_of(f))->vertical; }

// --- paths: words of op, then its points as 16.16 (rectangles: x y w h).
PDEPathRec* path_of_obj(PDEPath p) { return pde_as<PDEPathRec>(p, kPDEPath); }
// Counts coordinate pairs. A rectangle has two, its corner and then its width and height, and
// closing a path has none.
int points_of(int32_t op) {
    switch (op) {
        case kPDEMoveTo:
        case kPDELineTo:
            return 1;
        case kPDECurveTo:
            return 3;
        case kPDERect:
            return 2;
        default:
            return 0;
    }
}
// Answers the bytes the data takes; copies as much as fits when a buffer is given.
int32_t path_data(PDEPath p, int32_t* buffer, int32_t size) {
    PDEPathRec* r = path_of_obj(p);
    std::vector<int32_t> words;
    // Each segment takes one word for the operator and two for each pair. A move, a line and a
    // close make 3 + 3 + 1 = 7 words, or 28 bytes.
    for (const PathSeg& s : r->segs) {
        words.push_back(s.op);
        for (int i = 0; i < 2 * points_of(s.op); ++i) words.push_back(fixed_of(s.p[i]));
    }
    int32_t bytes = int32_t(words.size() * sizeof(int32_t));
    // Copies whole words only: a size of 10 is cut to 8 bytes and the rest of the buffer is left
    // alone. The answer is still the full length, so a result above size tells the caller that the
    // data was cut short.
    if (buffer && size > 0) std::memcpy(buffer, words.data(), size_t(std::min(size, bytes)) & ~size_t(3));
    return bytes;
}
int32_t path_paint(PDEPath p) { return path_of_obj(p)->paint; }

// --- images.
PDEImageRec* image_of(PDEImage i) { return pde_as<PDEImageRec>(i, kPDEImage); }
void image_attrs(PDEImage i, PDEImageAttrs* out, size_t size) {
    if (!out) raise(kFolioErrBadParameter);
    check_size<PDEImageAttrs>(size);
    PDEImageRec* r = image_of(i);
    *out = PDEImageAttrs{};
    guarded([&] {
        // An image is either an XObject stream with its dictionary or an inline image with a
        // dictionary alone.
        QPDFObjectHandle d = r->stream.isStream() ? r->stream.getDict() : r->inline_dict;
        auto get = [&](const char* full, const char* brief) {
            QPDFObjectHandle v = d.getKey(full);
            // Inline images may use the short key names, so these are tried when the full name is
            // absent. For a stream only the full names count.
            if (v.isNull() && !r->stream.isStream()) v = d.getKey(brief);
            return v;
        };
        QPDFObjectHandle mask = get("/ImageMask", "/IM");
        bool is_mask = mask.isBool() && mask.getBoolValue();
        // Bit 0 is set for an image with colour and clear for a stencil mask; image_create reads
        // it the same way.
        out->flags = is_mask ? 0 : 1;
        QPDFObjectHandle w = get("/Width", "/W"), h = get("/Height", "/H"), bpc = get("/BitsPerComponent", "/BPC");
        out->width = w.isInteger() ? int32_t(w.getIntValue()) : 0;
        out->height = h.isInteger() ? int32_t(h.getIntValue()) : 0;
        // Without a usable depth, a mask answers 1 bit, as masks have, and other images answer 8.
        // A missing width or height answers 0.
        out->bitsPerComponent = bpc.isInteger() ? int32_t(bpc.getIntValue()) : (is_mask ? 1 : 8);
    });
}
// An inline image has no stream object to hand out, so it answers the zero object.
CosObj image_cos(PDEImage i) {
    PDEImageRec* r = image_of(i);
    return r->stream.isStream() ? cos_of(r, r->stream) : CosObj{0, 0};
}
PDEColorSpace image_space(PDEImage i) { return image_of(i)->space.get(); }

PDEFormRec* form_of(PDEForm f) { return pde_as<PDEFormRec>(f, kPDEForm); }
CosObj form_cos(PDEForm f) {
    PDEFormRec* r = form_of(f);
    return cos_of(r, r->stream);
}
PDEContent form_get_content(PDEForm f) {
    PDEFormRec* r = form_of(f);
    // The Ref returned by form_content ends with this statement, but the form keeps its own in
    // content, so the pointer stays valid while the form holds it.
    return guarded([&] { return form_content(r).get(); });
}

// --- colour spaces, ExtGStates, patterns.
PDEColorSpaceRec* space_of(PDEColorSpace s) { return pde_as<PDEColorSpaceRec>(s, kPDEColorSpace); }
FolioAtom space_name(PDEColorSpace s) { return atom(space_of(s)->family.c_str()); }
int32_t space_comps(PDEColorSpace s) {
    PDEColorSpaceRec* r = space_of(s);
    return guarded([&] { return r->components(); });
}
CosObj space_cos(PDEColorSpace s) {
    PDEColorSpaceRec* r = space_of(s);
    return cos_of(r, r->obj);
}
// Only an Indexed space has a base here; other families answer null.
PDEColorSpace space_base(PDEColorSpace s) {
    PDEColorSpaceRec* r = space_of(s);
    if (r->family != "Indexed") return nullptr;
    return guarded([&]() -> PDEColorSpace {
        // The base is the second item of the Indexed array. It is built on the first call and kept
        // in the record, so later calls give the same borrowed object.
        if (!r->base && r->obj.isArray() && r->obj.getArrayNItems() > 1)
            r->base = space_from_object(r->obj.getArrayItem(1), r->doc);
        return r->base.get();
    });
}

PDEExtGStateRec* egs_of(PDEExtGState e) { return pde_as<PDEExtGStateRec>(e, kPDEExtGState); }
// A missing or non-numeric value answers one, which is full opacity, the PDF default. The key's
// case matters: /ca is for filling and /CA for stroking.
Fixed egs_number(PDEExtGState e, const char* key) {
    QPDFObjectHandle v = egs_of(e)->dict.getKey(key);
    return v.isNumber() ? fixed_of(v.getNumericValue()) : FOLIO_FIXED_ONE;
}
Fixed egs_fill(PDEExtGState e) { return egs_number(e, "/ca"); }
Fixed egs_stroke(PDEExtGState e) { return egs_number(e, "/CA"); }
FolioAtom egs_blend(PDEExtGState e) {
    QPDFObjectHandle bm = egs_of(e)->dict.getKey("/BM");
    // The blend mode may be an array of names; the first one is taken. An empty array or a missing
    // key gives Normal.
    if (bm.isArray() && bm.getArrayNItems() > 0) bm = bm.getArrayItem(0);
    return bm.isName() ? name_atom(bm.getName()) : atom("Normal");
}
bool egs_soft_mask(PDEExtGState e) {
    QPDFObjectHandle sm = egs_of(e)->dict.getKey("/SMask");
    // The name /None is how a PDF switches the soft mask off, so only a dictionary counts as
    // having one.
    return sm.isDictionary();
}
CosObj egs_cos(PDEExtGState e) {
    PDEExtGStateRec* r = egs_of(e);
    return cos_of(r, r->dict);
}
CosObj pattern_cos(PDEPattern p) {
    auto* r = pde_as<PDEPatternRec>(p, kPDEPattern);
    return cos_of(r, r->obj);
}

PDFEditReadHFTRec make() {
    PDFEditReadHFTRec t{};
    // Stubs go in before the real functions, so an entry that gets no assignment below keeps its
    // stub.
    FOLIO_PDFEDIT_READ_ENTRIES(FOLIO_FILL_STUB)
    init_header(t, "PDFEditRead", kFolioPublicHFTVersion, kPDFEditReadEntryCount);
    t.PDEObjectGetType = &object_type;
    t.PDEContentGetNumElems = &content_num;
    t.PDEContentGetElem = &content_elem;
    t.PDEContentGetResources = &content_resources;
    t.PDEElementGetBBox = &elem_bbox;
    t.PDEElementGetMatrix = &elem_matrix;
    t.PDEElementGetGState = &elem_gstate;
    t.PDEDefaultGState = &default_gstate;
    t.PDEElementGetClip = &elem_clip;
    t.PDEContainerGetMCTag = &container_tag;
    t.PDEContainerGetDict = &container_dict;
    t.PDEContainerGetContent = &container_content;
    t.PDEContainerGetMCID = &container_mcid;
    t.PDETextGetNumRuns = &text_num_runs;
    t.PDETextGetNumChars = &text_num_chars;
    t.PDETextRunGetCharOffset = &run_char_offset;
    t.PDETextRunGetNumChars = &run_num_chars;
    t.PDETextGetText = &text_get_text;
    t.PDETextGetFont = &text_font;
    t.PDETextGetTextState = &text_state;
    t.PDETextGetGState = &text_gstate;
    t.PDETextGetTextMatrix = &text_matrix;
    t.PDETextGetStrokeMatrix = &text_stroke_matrix;
    t.PDETextGetBBox = &text_bbox;
    t.PDEFontGetAttrs = &font_attrs;
    t.PDEFontGetCosObj = &font_cos;
    t.PDEFontSumWidths = &font_sum_widths;
    t.PDEFontGetCharByteLen = &font_char_len;
    t.PDEFontIsEmbedded = &font_embedded;
    t.PDEFontIsVerticalUpright = &font_vertical;
    t.PDEPathGetData = &path_data;
    t.PDEPathGetPaintOp = &path_paint;
    t.PDEImageGetAttrs = &image_attrs;
    t.PDEImageGetCosObj = &image_cos;
    t.PDEImageGetColorSpace = &image_space;
    t.PDEFormGetCosObj = &form_cos;
    t.PDEFormGetContent = &form_get_content;
    t.PDEColorSpaceGetName = &space_name;
    t.PDEColorSpaceGetNumComps = &space_comps;
    t.PDEColorSpaceGetCosObj = &space_cos;
    t.PDEColorSpaceGetBase = &space_base;
    t.PDEExtGStateGetOpacityFill = &egs_fill;
    t.PDEExtGStateGetOpacityStroke = &egs_stroke;
    t.PDEExtGStateGetBlendMode = &egs_blend;
    t.PDEExtGStateHasSoftMask = &egs_soft_mask;
    t.PDEExtGStateGetCosObj = &egs_cos;
    t.PDEPatternGetCosObj = &pattern_cos;
    return t;
}

}  // namespace

// Parses the form's stream on first use and keeps the result. Later calls share that one content
// object, so changes made to it are seen by everyone who asks, while a later change to the stream
// is not parsed again.
Ref<PDEContentRec> form_content(PDEFormRec* f) {
    if (!f->content) {
        // The form's own resources win; those given with the form serve only when it has none.
        QPDFObjectHandle own = f->stream.isStream() ? f->stream.getDict().getKey("/Resources") : QPDFObjectHandle();
        QPDFObjectHandle res = own.isDictionary() ? own : f->resources;
        std::string data;
        if (f->stream.isStream()) {
            // Undoes the general-purpose filters such as Flate before parsing; the parser needs
            // plain operators.
            auto b = f->stream.getStreamData(qpdf_dl_generalized);
            data.assign(reinterpret_cast<const char*>(b->getBuffer()), b->getSize());
        }
        f->content = parse_content(data, res, f->doc);
    }
    return f->content;
}

const PDFEditReadHFTRec* pdfedit_read_table() {
    // Built on the first call and shared by later ones; C++ makes this initialisation happen once
    // even with several threads.
    static const PDFEditReadHFTRec t = make();
    return &t;
}

}  // namespace folio
