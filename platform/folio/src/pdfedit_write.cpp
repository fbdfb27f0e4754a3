// PDFEditWrite: making and changing page-content elements.
#include <cstring>

#include "content_parser.h"
#include "content_writer.h"
#include "image_encoders.h"
#include "pde_text.h"

namespace folio {
namespace {

// Records passed in are read as a whole, so a size that differs from this build's layout is
// refused before any field is used.
template <class R>
void check_size(size_t size) {
    if (size != sizeof(R)) raise(kFolioErrBadRecordSize);
}

PDEContentRec* content_of(PDEContent c) { return pde_as<PDEContentRec>(c, kPDEContent); }
// Element-wide edits go through here, so that a handle to something that is not a page element
// raises before it is cast.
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

// A new record carries one reference, and here it passes to the caller, who gives it up through
// release.
PDEContent content_create() { return new PDEContentRec; }
PDEContent content_from_cos(CosObj stream, CosObj resources) {
    QPDFObjectHandle s = expect(stream, kCosStream);
    QPDFObjectHandle r = handle_of(resources);
    CosDocRec* d = doc_of(stream);
    return guarded([&] {
        auto b = s.getStreamData(qpdf_dl_generalized);
        std::string data(reinterpret_cast<const char*>(b->getBuffer()), b->getSize());
        // Resources passed by the caller win over the stream's own. form_content chooses the other
        // way round.
        QPDFObjectHandle res = r.isDictionary() ? r : s.getDict().getKey("/Resources");
        Ref<PDEContentRec> c = parse_content(data, res, d);
        PDEContentRec* out = c.get();
        // The Ref drops its reference when the lambda ends. This extra one is the caller's, and
        // without it the pointer returned would already be dead.
        pde_acquire(out);
        return static_cast<PDEContent>(out);
    });
}

// after: the index after which the element goes; FOLIO_BEFORE_FIRST puts
// it first, FOLIO_AFTER_LAST (or any index past the end) last.
size_t insert_position(int32_t after, size_t count) {
    // The end marker is tested before the range so that its value cannot be taken for a bad index.
    // With three elements, -1 gives position 0, 0 gives 1, and 2 or more gives 3.
    if (after == FOLIO_AFTER_LAST || after >= int32_t(count)) return count;
    if (after < -1) raise(kCosErrBadIndex);
    return size_t(after + 1);
}
void content_add(PDEContent c, int32_t after, PDEElement e) {
    PDEContentRec* r = content_of(c);
    PDEElementRec* el = element_of(e);
    if (el->kind == kPDEContainer && static_cast<PDEContainerRec*>(el)->content.get() == r)
        raise(kFolioErrBadParameter);  // a container inside itself
    // An element made without a document joins that of the content; one that already has a
    // document keeps it.
    if (!el->doc) el->doc = r->doc;
    size_t at = insert_position(after, r->elems.size());
    // The content shares the element rather than copying it, so a later change through the
    // caller's handle shows here too. Use elem_copy first where that is not wanted.
    r->elems.insert(r->elems.begin() + std::ptrdiff_t(at), Ref<PDEElementRec>::share(el));
    r->edited = true;
}
void content_remove(PDEContent c, int32_t index) {
    PDEContentRec* r = content_of(c);
    if (index < 0 || size_t(index) >= r->elems.size()) raise(kCosErrBadIndex);
    // Erasing drops only the content's reference; a caller who acquired the element can go on
    // using it.
    r->elems.erase(r->elems.begin() + index);
    r->edited = true;
}

// flags: kPDEContentToForm makes the stream a form XObject.
void content_to_cos(PDEContent c, uint32_t flags, CosDoc doc, CosObj* stream, CosObj* resources) {
    // Writes the elements out as a new stream in the given document, which need not be the one the
    // content came from. The content object itself is passed on as it is, and each output pointer
    // may be null.
    PDEContentRec* r = content_of(c);
    CosDocRec* d = cos_doc_checked(doc);
    guarded([&] {
        WrittenContent w = write_content(*r, r->resources, *d->qpdf);
        QPDF& q = *d->qpdf;
        // The resources become an indirect object, so the form's /Resources entry and the handle
        // given back refer to the same dictionary.
        QPDFObjectHandle res = q.makeIndirectObject(w.resources);
        QPDFObjectHandle s = q.newStream(w.data);
        if (flags & kPDEContentToForm) {
            QPDFObjectHandle dict = s.getDict();
            // The form's box is the union of its elements' boxes. No /Matrix is written, so form
            // space equals content space and the boxes need no conversion.
            Box b;
            for (const auto& e : r->elems) b.add(e->bbox());
            dict.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
            dict.replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
            dict.replaceKey("/BBox", QPDFObjectHandle::newArray(std::vector<QPDFObjectHandle>{
                                         QPDFObjectHandle::newReal(b.x0, 4), QPDFObjectHandle::newReal(b.y0, 4),
                                         QPDFObjectHandle::newReal(b.x1, 4), QPDFObjectHandle::newReal(b.y1, 4)}));
            dict.replaceKey("/Resources", res);
        }
        if (stream) *stream = make_obj(d, s);
        if (resources) *resources = make_obj(d, res);
    });
}

PDEElement elem_copy(PDEElement e, uint32_t) {
    PDEElementRec* r = element_of(e);
    Ref<PDEElementRec> c = guarded([&] { return r->copy(); });
    // As in content_from_cos, the caller gets a reference of its own before the local one goes.
    PDEElementRec* out = c.get();
    pde_acquire(out);
    return out;
}

// Applies a matrix to the coordinates themselves. The result is collected in a new list because
// one rectangle may turn into five segments.
void transform_segments(std::vector<PathSeg>& segs, const Matrix& m) {
    std::vector<PathSeg> out;
    for (PathSeg s : segs) {
        // The rectangle operator can only describe sides parallel to the axes, so under rotation
        // or skew the rectangle becomes a move, three lines and a close. Turned by 90 degrees, 0 0
        // 10 5 has the corners (0,0), (0,10), (-5,10) and (-5,0).
        if (s.op == kPDERect && (m.b != 0 || m.c != 0)) {
            double pts[4][2] = {{s.p[0], s.p[1]},
                                {s.p[0] + s.p[2], s.p[1]},
                                {s.p[0] + s.p[2], s.p[1] + s.p[3]},
                                {s.p[0], s.p[1] + s.p[3]}};
            for (int i = 0; i < 4; ++i) {
                PathSeg l{i == 0 ? kPDEMoveTo : kPDELineTo, {}};
                m.apply(pts[i][0], pts[i][1], l.p[0], l.p[1]);
                out.push_back(l);
            }
            out.push_back({kPDEClosePath, {}});
            continue;
        }
        if (s.op == kPDERect) {
            double x, y;
            m.apply(s.p[0], s.p[1], x, y);
            // The corner takes the whole matrix, but width and height are lengths and take only
            // the scale. Scaled by 2 and 3 and moved 4 to the right, 1 2 10 5 becomes 6 6 20 15. A
            // negative scale gives a negative width or height, which still marks out the same
            // area.
            s = {kPDERect, {x, y, s.p[2] * m.a, s.p[3] * m.d, 0, 0}};
        } else {
            int n = s.op == kPDECurveTo ? 3 : (s.op == kPDEMoveTo || s.op == kPDELineTo) ? 1 : 0;
            // The same two slots serve as input and output, so apply must have both input values
            // before it writes either.
            for (int i = 0; i < n; ++i) m.apply(s.p[2 * i], s.p[2 * i + 1], s.p[2 * i], s.p[2 * i + 1]);
        }
        out.push_back(s);
    }
    segs = std::move(out);
}

// Paths and text take the matrix as a transform of what they hold; the
// others are placed by it.
void elem_set_matrix(PDEElement e, const FixedMatrix* m) {
    // Repeated calls differ by kind. Setting a scale of 2 twice makes a path or text four times as
    // large, since each call is applied to what is there, but leaves an image at 2, since its
    // matrix is replaced.
    if (!m) raise(kFolioErrBadParameter);
    PDEElementRec* r = element_of(e);
    Matrix n = from_fixed(*m);
    switch (r->kind) {
        case kPDEPath: {
            auto* p = static_cast<PDEPathRec*>(r);
            transform_segments(p->segs, n);
            // The matrix kept with the path follows its points, so the two stay in step.
            p->ctm = p->ctm.then(n);
            break;
        }
        case kPDEText:
            for (TextRun& run : static_cast<PDETextRec*>(r)->runs) {
                // Both matrices of each run move together; changing tm alone would leave the
                // stroke matrix behind the glyphs.
                run.tm = run.tm.then(n);
                run.stroke = run.stroke.then(n);
            }
            break;
        default:
            r->ctm = n;
            break;
    }
}
void elem_set_gstate(PDEElement e, const PDEGraphicState* g, size_t size) {
    if (!g) raise(kFolioErrBadParameter);
    check_size<PDEGraphicState>(size);
    PDEElementRec* r = element_of(e);
    GState gs = gstate_from_record(*g);
    r->gs = gs;
    // The state is kept in the runs as well as in the element, and elem_gstate reads the first
    // run's, so a text needs both written. Differences between runs are lost by this call.
    if (r->kind == kPDEText)
        for (TextRun& run : static_cast<PDETextRec*>(r)->runs) run.gs = gs;
}
void elem_set_clip(PDEElement e, PDEClip c) {
    PDEElementRec* r = element_of(e);
    // A null clip takes the present one off. Otherwise the clip is shared, so several elements may
    // have the same one and see its changes.
    r->clip = c ? Ref<PDEClipRec>::share(pde_as<PDEClipRec>(c, kPDEClip)) : Ref<PDEClipRec>();
}

PDEClip clip_create() { return new PDEClipRec; }
void clip_add(PDEClip c, int32_t after, PDEElement e) {
    auto* r = pde_as<PDEClipRec>(c, kPDEClip);
    PDEElementRec* el = element_of(e);
    // Only path outlines and glyph shapes can form a clip in PDF, so other kinds are refused.
    if (el->kind != kPDEPath && el->kind != kPDEText) raise(kPDEErrWrongKind);
    size_t at = insert_position(after, r->elems.size());
    r->elems.insert(r->elems.begin() + std::ptrdiff_t(at), Ref<PDEElementRec>::share(el));
}

PDEPathRec* path_of_obj(PDEPath p) { return pde_as<PDEPathRec>(p, kPDEPath); }
PDEPath path_create() { return new PDEPathRec; }
void path_add_segment(PDEPath p, int32_t op, Fixed x1, Fixed y1, Fixed x2, Fixed y2, Fixed x3, Fixed y3) {
    PDEPathRec* r = path_of_obj(p);
    // The three pairs are read according to op: a move or line uses the first, a curve uses all
    // three, and a rectangle takes its corner from the first and its width and height from the
    // second.
    PathSeg s{op, {double_of(x1), double_of(y1), double_of(x2), double_of(y2), double_of(x3), double_of(y3)}};
    switch (op) {
        case kPDEMoveTo:
        case kPDELineTo:
        case kPDECurveTo:
        case kPDERect:
            break;
        case kPDEClosePath:
            // Closing has no points, so whatever the caller passed is cleared instead of stored.
            std::memset(s.p, 0, sizeof s.p);
            break;
        default:
            raise(kFolioErrBadParameter);
    }
    r->segs.push_back(s);
}
// size counts bytes; the words are those PDEPathGetData gives.
void path_set_data(PDEPath p, const int32_t* data, int32_t size) {
    PDEPathRec* r = path_of_obj(p);
    // Null data with size 0 is allowed and empties the path. A size that is not a whole number of
    // four-byte words is refused.
    if ((!data && size > 0) || size < 0 || size % 4) raise(kFolioErrBadParameter);
    // Segments are built apart and swapped in at the end, so data that turns out bad halfway
    // leaves the path as it was.
    std::vector<PathSeg> segs;
    size_t n = size_t(size) / 4;
    for (size_t i = 0; i < n;) {
        int32_t op = data[i++];
        int words = op == kPDEMoveTo || op == kPDELineTo ? 2
                    : op == kPDECurveTo                  ? 6
                    : op == kPDERect                     ? 4
                    : op == kPDEClosePath                ? 0
                                                         : -1;
        // An unknown operator and a segment cut short are both refused before its points are read.
        // After a move with its two words, a lone line operator as the fourth and last word needs
        // two more and raises.
        if (words < 0 || i + size_t(words) > n) raise(kFolioErrBadParameter);
        PathSeg s{op, {}};
        for (int k = 0; k < words; ++k) s.p[k] = double_of(data[i + size_t(k)]);
        i += size_t(words);
        segs.push_back(s);
    }
    r->segs = std::move(segs);
}
void path_set_paint(PDEPath p, int32_t op) {
    // op is a set of bits. Zero is accepted and gives a path that is neither filled nor stroked.
    if (op & ~(kPDEStroke | kPDEFill | kPDEEoFill)) raise(kFolioErrBadParameter);
    path_of_obj(p)->paint = op;
}

// Lets callers leave the colour space out: null becomes an empty Ref, and anything else is checked
// to be a colour space and shared.
Ref<PDEColorSpaceRec> space_or_null(PDEColorSpace s) {
    return s ? Ref<PDEColorSpaceRec>::share(pde_as<PDEColorSpaceRec>(s, kPDEColorSpace)) : Ref<PDEColorSpaceRec>();
}

PDEImage image_from_cos(CosObj image, const FixedMatrix* m, PDEColorSpace space) {
    QPDFObjectHandle s = expect(image, kCosStream);
    auto* r = new PDEImageRec;
    r->doc = doc_of(image);
    r->stream = s;
    r->space = space_or_null(space);
    // A space given by the caller wins over the stream's /ColorSpace. An image with neither, as a
    // stencil mask may be, keeps none.
    if (!r->space) {
        QPDFObjectHandle cs = s.getDict().getKey("/ColorSpace");
        if (!cs.isNull()) r->space = space_from_object(cs, r->doc);
    }
    if (m) r->ctm = from_fixed(*m);
    return r;
}

// The fallback covers three cases alike: parms that are not a dictionary, a missing key and a
// value that is not a number.
double number_in(QPDFObjectHandle d, const char* key, double fallback) {
    QPDFObjectHandle v = d.isDictionary() ? d.getKey(key) : QPDFObjectHandle::newNull();
    return v.isNumber() ? v.getNumericValue() : fallback;
}
bool flag_in(QPDFObjectHandle d, const char* key) {
    QPDFObjectHandle v = d.isDictionary() ? d.getKey(key) : QPDFObjectHandle::newNull();
    return v.isBool() && v.getBoolValue();
}

// Encodes samples for one filter. parms are the filter's encode
// parameters, or its decode parameters when it has none. A JPEG 2000
// "Quality" q asks for a layer of 25 + q dB (5 -> 30 dB, 30 -> 55 dB);
// "EncodeLosslessly" and "TileWidth" are kept.
std::string encode(const std::string& raw, const std::string& filter, QPDFObjectHandle parms, const Samples& s) {
    if (filter == "/FlateDecode") return encode_flate(raw);
    if (filter == "/RunLengthDecode") return encode_run_length(raw);
    if (filter == "/DCTDecode") return encode_dct(raw, s, number_in(parms, "/QFactor", 1.0));
    if (filter == "/JPXDecode")
        return encode_jpx(raw, s, 25 + number_in(parms, "/Quality", 30), flag_in(parms, "/EncodeLosslessly"),
                          int(number_in(parms, "/TileWidth", 0)));
    // K selects the fax scheme: negative is Group 4, zero is one-dimensional Group 3, which is
    // also the PDF default.
    if (filter == "/CCITTFaxDecode") return encode_ccitt(raw, s, int(number_in(parms, "/K", 0)));
    raise(kFolioErrNotImplemented);
}

PDEImage image_create(const PDEImageAttrs* attrs, size_t attrs_size, const FixedMatrix* m, PDEColorSpace space,
                      const PDEFilterArray* filters, CosDoc doc, const void* data, int32_t length) {
    if (!attrs || !data || length < 0) raise(kFolioErrBadParameter);
    check_size<PDEImageAttrs>(attrs_size);
    if (attrs->width <= 0 || attrs->height <= 0) raise(kFolioErrBadParameter);
    CosDocRec* d = cos_doc_checked(doc);
    Ref<PDEColorSpaceRec> cs = space_or_null(space);
    // A clear bit 0 asks for a stencil mask, matching what image_attrs reports.
    bool mask = !(attrs->flags & 1);
    // A mask is painted in the current colour and needs no space; samples of any other image mean
    // nothing without one.
    if (!cs && !mask) raise(kFolioErrBadParameter);
    return guarded([&] {
        QPDF& q = *d->qpdf;
        QPDFObjectHandle dict = QPDFObjectHandle::newDictionary();
        dict.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
        dict.replaceKey("/Subtype", QPDFObjectHandle::newName("/Image"));
        dict.replaceKey("/Width", QPDFObjectHandle::newInteger(attrs->width));
        dict.replaceKey("/Height", QPDFObjectHandle::newInteger(attrs->height));
        // A mask has one bit per sample, whatever depth the caller's record states.
        dict.replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(mask ? 1 : attrs->bitsPerComponent));
        if (mask)
            dict.replaceKey("/ImageMask", QPDFObjectHandle::newBool(true));
        else
            dict.replaceKey("/ColorSpace", cs->obj);
        std::string bytes(static_cast<const char*>(data), size_t(length));
        // Tells the encoder how to read the bytes. An 8-bit RGB image of 10 by 4 has three
        // components, so 10 * 3 = 30 bytes make a row.
        Samples samples{attrs->width, attrs->height, mask ? 1 : cs->components(), mask ? 1 : attrs->bitsPerComponent};
        std::vector<QPDFObjectHandle> names, parms;
        int n = filters ? filters->count : 0;
        if (n < 0 || n > 1) raise(kFolioErrBadParameter);  // one filter per image, as PDEFilterArray holds
        for (int i = 0; i < n; ++i) {
            const PDEFilterSpec& f = filters->entries[i];
            std::string name = name_text(f.name);
            QPDFObjectHandle enc = handle_of(f.encodeParms), dec = handle_of(f.decodeParms);
            // Encode parameters steer the encoder and are not stored in the file. Decode
            // parameters stand in when there are none, as CCITT's K is needed on both sides.
            bytes = encode(bytes, name, enc.isDictionary() ? enc : dec, samples);
            names.push_back(QPDFObjectHandle::newName(name));
            // JPXDecode takes no decode parameters (ISO 32000 7.4.9).
            parms.push_back(dec.isDictionary() && name != "/JPXDecode" ? dec : QPDFObjectHandle::newNull());
        }
        // The stream is made only after encoding, so an encoder that raises leaves no unused
        // object in the document.
        QPDFObjectHandle s = q.newStream();
        if (n == 0) {
            // With no filter the samples are stored as they came, and null for filter and
            // parameters says so.
            s.replaceStreamData(bytes, QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
        } else {
            bool any_parms = false;
            // The parameters entry is written only if there is something to put in it.
            for (auto& p : parms) any_parms |= !p.isNull();
            s.replaceStreamData(
                bytes, n == 1 ? names[0] : QPDFObjectHandle::newArray(names),
                any_parms ? (n == 1 ? parms[0] : QPDFObjectHandle::newArray(parms)) : QPDFObjectHandle::newNull());
        }
        // Done after the data is set and key by key, so the filter, parameters and length already
        // in the stream's dictionary stay.
        for (const auto& key : dict.getKeys()) s.getDict().replaceKey(key, dict.getKey(key));
        auto* r = new PDEImageRec;
        r->doc = d;
        r->stream = s;
        r->space = cs;
        if (m) r->ctm = from_fixed(*m);
        return static_cast<PDEImage>(r);
    });
}

// The stream is not parsed here; form_content does that when the content is first asked for. The
// resources given are kept as the fallback for a form without its own.
PDEForm form_from_cos(CosObj form, CosObj resources, const FixedMatrix* m) {
    QPDFObjectHandle s = expect(form, kCosStream);
    auto* r = new PDEFormRec;
    r->doc = doc_of(form);
    r->stream = s;
    r->resources = handle_of(resources);
    if (m) r->ctm = from_fixed(*m);
    return r;
}

PDEContainerRec* container_of(PDEContainer c) { return pde_as<PDEContainerRec>(c, kPDEContainer); }
PDEContainer container_create(FolioAtom tag, const CosObj* dict, bool is_inline) {
    const char* t = atom_string(tag);
    // A marked-content operator cannot be written without a tag, so a missing or empty one is
    // refused.
    if (!t || !*t) raise(kFolioErrBadParameter);
    QPDFObjectHandle d = dict ? handle_of(*dict) : QPDFObjectHandle::newNull();
    // No dictionary is fine and is held as null; any other type is refused before the record is
    // made.
    if (!d.isNull() && !d.isDictionary()) raise(kCosErrBadType);
    auto* r = new PDEContainerRec;
    r->tag = t;
    r->dict = d;
    r->is_inline = is_inline;
    // Only the dictionary can name the document here. A container without one gets it later from
    // container_set_dict or content_add.
    if (dict) r->doc = doc_of(*dict);
    auto* content = new PDEContentRec;
    content->doc = r->doc;
    // A container starts with an empty content of its own, so elements can be added at once. adopt
    // takes over the reference the new record was born with, where share would add a second.
    r->content = Ref<PDEContentRec>::adopt(content);
    return r;
}
void container_set_dict(PDEContainer c, CosObj dict, bool is_inline) {
    PDEContainerRec* r = container_of(c);
    QPDFObjectHandle d = handle_of(dict);
    // A null object is accepted and takes the property dictionary off.
    if (!d.isNull() && !d.isDictionary()) raise(kCosErrBadType);
    r->dict = d;
    r->is_inline = is_inline;
    if (!r->doc) r->doc = doc_of(dict);
}
void container_set_content(PDEContainer c, PDEContent content) {
    PDEContainerRec* r = container_of(c);
    PDEContentRec* n = content_of(content);
    // The content is shared with the caller, and the container's reference to its former content
    // is dropped.
    r->content = Ref<PDEContentRec>::share(n);
}

PDETextRec* text_of_obj(PDEText t) { return pde_as<PDETextRec>(t, kPDEText); }
PDEText text_create() { return new PDETextRec; }

// Adds a run before run index (FOLIO_AFTER_LAST or the run count: after the
// last). The matrices are in content space.
void text_add(PDEText t, uint32_t, int32_t index, const uint8_t* bytes, int32_t length, PDEFont font,
              const PDEGraphicState* gs, size_t gs_size, const PDETextState* ts, size_t ts_size, const FixedMatrix* tm,
              const FixedMatrix* stroke) {
    PDETextRec* r = text_of_obj(t);
    // The text matrix is required, since a run has no place without it. Null bytes are allowed
    // only for an empty run.
    if ((!bytes && length > 0) || length < 0 || !tm) raise(kFolioErrBadParameter);
    // The run is filled on the side and inserted last, so a record of the wrong size raises with
    // the list of runs unchanged.
    TextRun run;
    run.bytes.assign(reinterpret_cast<const char*>(bytes), size_t(length));
    if (font) {
        PDEFontRec* f = pde_as<PDEFontRec>(font, kPDEFont);
        run.font = Ref<PDEFontRec>::share(f);
        // A text made from nothing has no document; the first font that has one supplies it, and
        // later functions use it to read font data.
        if (!r->doc) r->doc = f->doc;
    }
    if (gs) {
        check_size<PDEGraphicState>(gs_size);
        run.gs = gstate_from_record(*gs);
    }
    if (ts) {
        check_size<PDETextState>(ts_size);
        run.char_spacing = double_of(ts->charSpacing);
        run.word_spacing = double_of(ts->wordSpacing);
        // Render modes run from 0 to 7; 9 is held to 7 and -1 to 0.
        run.render = std::clamp(ts->renderMode, 0, 7);
        run.size = double_of(ts->fontSize);
        // Zero counts as not set and becomes 100 percent, as a scale of 0 would flatten the glyphs
        // and make their advances zero.
        run.hscale = ts->hScale ? ts->hScale : 100;
        run.rise = double_of(ts->textRise);
    }
    run.tm = from_fixed(*tm);
    if (stroke) run.stroke = from_fixed(*stroke);
    // Unlike in insert_position, the new run goes before index. With three runs, 1 puts it second,
    // 3 or more puts it last, and a negative index other than the marker puts it first.
    size_t at = index == FOLIO_AFTER_LAST || index >= int32_t(r->runs.size()) ? r->runs.size()
                : index < 0                                                   ? 0
                                                                              : size_t(index);
    // The first run lends its state to the element. This must come before the insertion, which
    // moves the run's contents out and makes the list non-empty.
    if (r->runs.empty()) r->gs = run.gs;
    r->runs.insert(r->runs.begin() + std::ptrdiff_t(at), std::move(run));
}

// Finds the run holding character index; answers the run and the
// character's place in it.
std::pair<size_t, size_t> run_of_char(PDETextRec* r, int32_t index) {
    // With runs of 3 and 4 characters, index 3 gives run 1, place 0: a boundary belongs to the run
    // after it. An index equal to the total raises.
    if (index < 0) raise(kCosErrBadIndex);
    size_t left = size_t(index);
    for (size_t i = 0; i < r->runs.size(); ++i) {
        size_t n = run_font(r->runs[i], r->doc)->split(r->runs[i].bytes).size();
        if (left < n) return {i, left};
        left -= n;
    }
    raise(kCosErrBadIndex);
}
// Cuts the run holding character index in two so that the character starts a run. Nothing changes
// on the page, as the second half gets the position its first character had.
void text_split(PDEText t, int32_t index) {
    PDETextRec* r = text_of_obj(t);
    guarded([&] {
        auto [ri, k] = run_of_char(r, index);
        // The character already starts a run, and cutting here would leave an empty one.
        if (k == 0) return;
        TextRun& run = r->runs[ri];
        auto f = run_font(run, r->doc);
        auto codes = f->split(run.bytes);
        // The tail begins as a full copy, so it keeps the font, the graphics state and the
        // spacing.
        TextRun tail = run;
        // The tail's bytes must be taken before the run is cut below. With two-byte codes and k =
        // 2, the run keeps 4 bytes and the tail takes the rest.
        tail.bytes = run.bytes.substr(codes[k].offset);
        tail.tm = char_matrix(run, *f, codes, k);
        run.bytes.resize(codes[k].offset);
        // Inserting may move the vector's storage and leave the reference run dangling, so it
        // comes last.
        r->runs.insert(r->runs.begin() + std::ptrdiff_t(ri + 1), std::move(tail));
    });
}
// Removes whole runs with kPDETextRun, otherwise characters. Runs that remain keep their matrices,
// so the text after a removed part does not close up.
void text_remove(PDEText t, uint32_t flags, int32_t index, int32_t count) {
    PDETextRec* r = text_of_obj(t);
    if (index < 0 || count < 0) raise(kCosErrBadIndex);
    if (count == 0) return;
    if (flags & kPDETextRun) {
        // Adding as size_t keeps two large counts from overflowing int32_t.
        if (size_t(index) + size_t(count) > r->runs.size()) raise(kCosErrBadIndex);
        r->runs.erase(r->runs.begin() + index, r->runs.begin() + index + count);
        return;
    }
    // Characters: split around them, then drop the runs between.
    text_split(t, index);
    int32_t total = 0;
    for (const TextRun& run : r->runs) total += int32_t(run_font(run, r->doc)->split(run.bytes).size());
    if (index + count > total) raise(kCosErrBadIndex);
    // A range that reaches the end needs no second cut, and text_split would raise there, since no
    // character has that index.
    if (index + count < total) text_split(t, index + count);
    // After the cuts the range covers whole runs. Taking 2 characters at index 1 from a run
    // "abcde" gives "a", "bc" and "de", so first is 1, the loop stops at 2, and only "bc" is
    // erased.
    auto first = run_of_char(r, index).first;
    size_t last = first;
    int32_t covered = 0;
    while (last < r->runs.size() && covered < count)
        covered += int32_t(run_font(r->runs[last], r->doc)->split(r->runs[last].bytes).size()), ++last;
    r->runs.erase(r->runs.begin() + std::ptrdiff_t(first), r->runs.begin() + std::ptrdiff_t(last));
}

PDEExtGStateRec* egs_of(PDEExtGState e) { return pde_as<PDEExtGStateRec>(e, kPDEExtGState); }
PDEExtGState egs_create(CosDoc doc) {
    CosDocRec* d = cos_doc_checked(doc);
    return guarded([&] {
        auto* r = new PDEExtGStateRec;
        r->doc = d;
        // The dictionary is made an indirect object at once, so resources can refer to it and
        // later changes through egs_put reach each of them.
        r->dict = d->qpdf->makeIndirectObject(QPDFObjectHandle::parse("<< /Type /ExtGState >>"));
        return static_cast<PDEExtGState>(r);
    });
}
void egs_put(PDEExtGState e, const char* key, QPDFObjectHandle v) {
    PDEExtGStateRec* r = egs_of(e);
    guarded([&] { r->dict.replaceKey(key, v); });
}
// The 16.16 value is written with up to four decimals: 0x8000 becomes 0.5.
void egs_fill(PDEExtGState e, Fixed v) { egs_put(e, "/ca", QPDFObjectHandle::newReal(double_of(v), 4)); }
void egs_stroke(PDEExtGState e, Fixed v) { egs_put(e, "/CA", QPDFObjectHandle::newReal(double_of(v), 4)); }
void egs_blend(PDEExtGState e, FolioAtom mode) { egs_put(e, "/BM", QPDFObjectHandle::newName(name_text(mode))); }
void egs_ais(PDEExtGState e, bool v) { egs_put(e, "/AIS", QPDFObjectHandle::newBool(v)); }

PDEColorSpace space_from_name(FolioAtom name) {
    const char* n = atom_string(name);
    if (!n) raise(kFolioErrBadParameter);
    std::string s = n;
    // These four can be named without parameters. Families that need more, such as ICCBased or
    // Indexed, are made from an array through space_from_cos.
    if (s != "DeviceGray" && s != "DeviceRGB" && s != "DeviceCMYK" && s != "Pattern") raise(kFolioErrBadParameter);
    Ref<PDEColorSpaceRec> r = device_space(s);
    PDEColorSpaceRec* out = r.get();
    pde_acquire(out);
    return out;
}
PDEColorSpace space_from_cos(CosObj obj) {
    QPDFObjectHandle h = handle_of(obj);
    // A colour space is written in a PDF as a name or an array, so other types are refused before
    // it is read.
    if (!h.isName() && !h.isArray()) raise(kCosErrBadType);
    Ref<PDEColorSpaceRec> r = space_from_object(h, doc_of(obj));
    PDEColorSpaceRec* out = r.get();
    pde_acquire(out);
    return out;
}

// Fonts read from a file stay as they are embedded there; fonts made from
// system fonts take their font file now.
void font_embed_now(PDEFont f, CosDoc doc) {
    PDEFontRec* r = pde_as<PDEFontRec>(f, kPDEFont);
    CosDocRec* d = cos_doc_checked(doc);
    // A font tied to another document is refused, because its objects belong there; one with no
    // document yet may be embedded in any.
    if (r->doc && r->doc != d) raise(kCosErrWrongDocument);
    guarded([&] { embed_sys_font(r, d); });
}
void acquire(PDEObject o) { pde_acquire(pde_checked(o)); }
// Null is accepted here, so callers can release a handle they never filled.
void release(PDEObject o) {
    if (o) pde_release(pde_checked(o));
}

PDFEditWriteHFTRec make() {
    PDFEditWriteHFTRec t{};
    // The stubs must be in place first, as the assignments below replace them one by one.
    FOLIO_PDFEDIT_WRITE_ENTRIES(FOLIO_FILL_STUB)
    init_header(t, "PDFEditWrite", kFolioPublicHFTVersion, kPDFEditWriteEntryCount);
    t.PDEContentCreate = &content_create;
    t.PDEContentCreateFromCosObj = &content_from_cos;
    t.PDEContentAddElem = &content_add;
    t.PDEContentRemoveElem = &content_remove;
    t.PDEContentToCosObj = &content_to_cos;
    t.PDEElementCopy = &elem_copy;
    t.PDEElementSetMatrix = &elem_set_matrix;
    t.PDEElementSetGState = &elem_set_gstate;
    t.PDEElementSetClip = &elem_set_clip;
    t.PDEClipCreate = &clip_create;
    t.PDEClipAddElem = &clip_add;
    t.PDEPathCreate = &path_create;
    t.PDEPathAddSegment = &path_add_segment;
    t.PDEPathSetData = &path_set_data;
    t.PDEPathSetPaintOp = &path_set_paint;
    t.PDEImageCreateFromCosObj = &image_from_cos;
    t.PDEImageCreate = &image_create;
    t.PDEFormCreateFromCosObj = &form_from_cos;
    t.PDEContainerCreate = &container_create;
    t.PDEContainerSetDict = &container_set_dict;
    t.PDEContainerSetContent = &container_set_content;
    t.PDETextCreate = &text_create;
    t.PDETextAdd = &text_add;
    t.PDETextSplitRunAt = &text_split;
    t.PDETextRemove = &text_remove;
    t.PDEExtGStateCreateNew = &egs_create;
    t.PDEExtGStateSetOpacityFill = &egs_fill;
    t.PDEExtGStateSetOpacityStroke = &egs_stroke;
    t.PDEExtGStateSetBlendMode = &egs_blend;
    t.PDEExtGStateSetAlphaIsShape = &egs_ais;
    t.PDEColorSpaceCreateFromName = &space_from_name;
    t.PDEColorSpaceCreateFromCosObj = &space_from_cos;
    t.PDEFontEmbedNow = &font_embed_now;
    t.PDEAcquire = &acquire;
    t.PDERelease = &release;
    return t;
}

}  // namespace

const PDFEditWriteHFTRec* pdfedit_write_table() {
    // One table serves the whole process; callers get a pointer to it and must not free it.
    static const PDFEditWriteHFTRec t = make();
    return &t;
}

}  // namespace folio
