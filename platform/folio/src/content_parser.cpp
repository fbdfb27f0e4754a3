// The parser keeps the graphics state stack of ISO 32000 8.4 and folds the
// CTM into every element it emits; text positions advance as 9.4.4 says.
#include "content_parser.h"

#include <qpdf/BufferInputSource.hh>
#include <qpdf/Pl_String.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFTokenizer.hh>
#include <qpdf/QUtil.hh>

#include <cmath>
#include <map>

#include "pde_font.h"

namespace folio {
namespace {

struct TextState {
    double char_spacing = 0, word_spacing = 0, hscale = 100, leading = 0, size = 1, rise = 0;
    int32_t render = 0;
    Ref<PDEFontRec> font;
};

struct DrawState {
    GState gs;
    Matrix ctm;
    Ref<PDEClipRec> clip;
    TextState ts;
};

constexpr size_t kMaxDepth = 256;      // q nesting and marked-content nesting kept
constexpr size_t kMaxOperands = 4096;  // operands kept for one operator

class Parser {
public:
    Parser(QPDFObjectHandle resources, CosDocRec* doc) : resources_(resources), doc_(doc) {
        auto* root = new PDEContentRec;
        root->doc = doc;
        root->resources = resources;
        targets_.push_back(Ref<PDEContentRec>::adopt(root));
        state_.emplace_back();
    }

    Ref<PDEContentRec> run(const std::string& data) {
        auto input = std::make_shared<BufferInputSource>("content", data);
        QPDFTokenizer tok;
        tok.allowEOF();
        for (;;) {
            QPDFTokenizer::Token t = tok.readToken(input, "content", true);
            switch (t.getType()) {
                case QPDFTokenizer::tt_eof: finish(); return targets_.front();
                case QPDFTokenizer::tt_word:
                    if (t.getValue() == "ID") {
                        read_inline_image(tok, input);
                    } else {
                        op(t.getValue());
                    }
                    operands_.clear();
                    nesting_.clear();
                    break;
                case QPDFTokenizer::tt_array_open:
                case QPDFTokenizer::tt_dict_open:
                    if (nesting_.size() < 64) nesting_.push_back({t.getType() == QPDFTokenizer::tt_dict_open, {}});
                    break;
                case QPDFTokenizer::tt_array_close:
                case QPDFTokenizer::tt_dict_close: close_nesting(); break;
                case QPDFTokenizer::tt_integer:
                    push(QPDFObjectHandle::newInteger(QUtil::string_to_ll(t.getValue().c_str())));
                    break;
                case QPDFTokenizer::tt_real: push(QPDFObjectHandle::newReal(t.getValue())); break;
                case QPDFTokenizer::tt_name: push(QPDFObjectHandle::newName(t.getValue())); break;
                case QPDFTokenizer::tt_string: push(QPDFObjectHandle::newString(t.getValue())); break;
                case QPDFTokenizer::tt_bool: push(QPDFObjectHandle::newBool(t.getValue() == "true")); break;
                case QPDFTokenizer::tt_null: push(QPDFObjectHandle::newNull()); break;
                default: break;  // bad tokens, braces
            }
        }
    }

private:
    struct Nest {
        bool dict;
        std::vector<QPDFObjectHandle> items;
    };

    void push(QPDFObjectHandle h) {
        if (!nesting_.empty()) {
            if (nesting_.back().items.size() < 1000000) nesting_.back().items.push_back(h);
        } else if (operands_.size() < kMaxOperands) {
            operands_.push_back(h);
        }
    }
    void close_nesting() {
        if (nesting_.empty()) return;
        Nest n = std::move(nesting_.back());
        nesting_.pop_back();
        if (!n.dict) {
            push(QPDFObjectHandle::newArray(n.items));
            return;
        }
        std::map<std::string, QPDFObjectHandle> m;
        for (size_t i = 0; i + 1 < n.items.size(); i += 2)
            if (n.items[i].isName()) m[n.items[i].getName()] = n.items[i + 1];
        push(QPDFObjectHandle::newDictionary(m));
    }

    DrawState& st() { return state_.back(); }
    double num(size_t i, double fallback = 0) {
        return i < operands_.size() && operands_[i].isNumber() ? operands_[i].getNumericValue() : fallback;
    }
    bool have(size_t n) const { return operands_.size() >= n; }
    // The last n operands, so that extra leading operands do not shift them.
    size_t base(size_t n) const { return operands_.size() - n; }
    std::string name_operand(size_t i) {
        return i < operands_.size() && operands_[i].isName() ? operands_[i].getName() : std::string();
    }
    QPDFObjectHandle resource(const char* category, const std::string& name) {
        if (!resources_.isDictionary() || name.empty()) return QPDFObjectHandle::newNull();
        QPDFObjectHandle cat = resources_.getKey(category);
        return cat.isDictionary() ? cat.getKey(name) : QPDFObjectHandle::newNull();
    }
    PDEContentRec& target() { return *targets_.back(); }
    template <class T>
    void emit(T* e) {
        e->doc = doc_;
        e->clip = st().clip;
        target().elems.push_back(Ref<PDEElementRec>::adopt(e));
    }

    void op(const std::string& o);
    void path_point(double x, double y, double& ox, double& oy) { st().ctm.apply(x, y, ox, oy); }
    void paint(int32_t flags, bool close);
    void set_color(ColorState& c, bool fill_op, bool with_space);
    void show(const std::string& bytes);
    void show_array(QPDFObjectHandle a);
    void end_text_element() { text_ = nullptr; }
    void begin_marked(const std::string& tag, QPDFObjectHandle props, bool is_inline);
    void end_marked();
    void do_xobject(const std::string& name);
    void read_inline_image(QPDFTokenizer& tok, std::shared_ptr<InputSource> input);
    void finish() {
        end_text_element();
        while (targets_.size() > 1) end_marked();
    }

    QPDFObjectHandle resources_;
    CosDocRec* doc_;
    std::vector<Ref<PDEContentRec>> targets_;
    std::vector<Ref<PDEContainerRec>> containers_;
    std::vector<DrawState> state_;
    std::vector<QPDFObjectHandle> operands_;
    std::vector<Nest> nesting_;
    std::vector<PathSeg> path_;
    double cur_x_ = 0, cur_y_ = 0;  // the current point, in content space
    int clip_pending_ = 0;          // 1 for W, 2 for W*
    int excess_q_ = 0;              // q operators past the depth kept, matched by the next Q operators
    bool in_text_ = false;
    Matrix tm_, tlm_;
    PDETextRec* text_ = nullptr;
    std::map<std::string, Ref<PDEFontRec>> fonts_;
    std::map<std::string, Ref<PDEExtGStateRec>> ext_;
};

void Parser::op(const std::string& o) {
    DrawState& s = st();
    const size_t n = operands_.size();
    // Graphics state.
    if (o == "q") {
        if (state_.size() < kMaxDepth) state_.push_back(s);
        else ++excess_q_;
    } else if (o == "Q") {
        if (excess_q_ > 0) --excess_q_;
        else if (state_.size() > 1) state_.pop_back();
    } else if (o == "cm" && have(6)) {
        size_t b = base(6);
        Matrix m{num(b), num(b + 1), num(b + 2), num(b + 3), num(b + 4), num(b + 5)};
        s.ctm = m.then(s.ctm);
    } else if (o == "w" && have(1)) {
        s.gs.line_width = num(n - 1);
    } else if (o == "J" && have(1)) {
        s.gs.line_cap = int32_t(std::clamp(num(n - 1), 0.0, 2.0));
    } else if (o == "j" && have(1)) {
        s.gs.line_join = int32_t(std::clamp(num(n - 1), 0.0, 2.0));
    } else if (o == "M" && have(1)) {
        s.gs.miter_limit = num(n - 1);
    } else if (o == "i" && have(1)) {
        s.gs.flatness = num(n - 1);
    } else if (o == "ri" && have(1)) {
        std::string r = name_operand(n - 1);
        if (!r.empty()) s.gs.intent = r.substr(1);
    } else if (o == "d" && have(2)) {
        QPDFObjectHandle a = operands_[n - 2];
        s.gs.dashes.clear();
        if (a.isArray())
            for (QPDFObjectHandle x : a.aitems())
                if (x.isNumber()) s.gs.dashes.push_back(x.getNumericValue());
        s.gs.dash_phase = num(n - 1);
    } else if (o == "gs" && have(1)) {
        std::string name = name_operand(n - 1);
        QPDFObjectHandle d = resource("/ExtGState", name);
        if (!d.isDictionary()) return;
        Ref<PDEExtGStateRec>& e = ext_[name];
        if (!e) {
            e = Ref<PDEExtGStateRec>::adopt(new PDEExtGStateRec);
            e->doc = doc_;
            e->dict = d;
        }
        s.gs.ext = e;
        // The entries that also live in the graphics state record.
        if (d.getKey("/LW").isNumber()) s.gs.line_width = d.getKey("/LW").getNumericValue();
        if (d.getKey("/LC").isInteger()) s.gs.line_cap = int32_t(std::clamp<long long>(d.getKey("/LC").getIntValue(), 0, 2));
        if (d.getKey("/LJ").isInteger()) s.gs.line_join = int32_t(std::clamp<long long>(d.getKey("/LJ").getIntValue(), 0, 2));
        if (d.getKey("/ML").isNumber()) s.gs.miter_limit = d.getKey("/ML").getNumericValue();
        if (d.getKey("/Font").isArray() && d.getKey("/Font").getArrayNItems() == 2) {
            QPDFObjectHandle f = d.getKey("/Font");
            auto* font = new PDEFontRec;
            font->doc = doc_;
            font->dict = f.getArrayItem(0);
            s.ts.font = Ref<PDEFontRec>::adopt(font);
            s.ts.size = f.getArrayItem(1).isNumber() ? f.getArrayItem(1).getNumericValue() : s.ts.size;
        }
    }
    // Paths.
    else if (o == "m" && have(2)) {
        PathSeg g{kPDEMoveTo, {}};
        path_point(num(n - 2), num(n - 1), g.p[0], g.p[1]);
        cur_x_ = g.p[0];
        cur_y_ = g.p[1];
        path_.push_back(g);
    } else if (o == "l" && have(2)) {
        PathSeg g{kPDELineTo, {}};
        path_point(num(n - 2), num(n - 1), g.p[0], g.p[1]);
        cur_x_ = g.p[0];
        cur_y_ = g.p[1];
        path_.push_back(g);
    } else if ((o == "c" && have(6)) || ((o == "v" || o == "y") && have(4))) {
        PathSeg g{kPDECurveTo, {}};
        size_t b = o == "c" ? base(6) : base(4);
        if (o == "c") {
            for (int i = 0; i < 3; ++i) path_point(num(b + 2 * i), num(b + 2 * i + 1), g.p[2 * i], g.p[2 * i + 1]);
        } else if (o == "v") {  // the first control point is the current point
            g.p[0] = cur_x_;
            g.p[1] = cur_y_;
            path_point(num(b), num(b + 1), g.p[2], g.p[3]);
            path_point(num(b + 2), num(b + 3), g.p[4], g.p[5]);
        } else {  // y: the second control point is the end point
            path_point(num(b), num(b + 1), g.p[0], g.p[1]);
            path_point(num(b + 2), num(b + 3), g.p[4], g.p[5]);
            g.p[2] = g.p[4];
            g.p[3] = g.p[5];
        }
        cur_x_ = g.p[4];
        cur_y_ = g.p[5];
        path_.push_back(g);
    } else if (o == "re" && have(4)) {
        size_t b = base(4);
        double x = num(b), y = num(b + 1), w = num(b + 2), h = num(b + 3);
        const Matrix& m = s.ctm;
        if (m.b == 0 && m.c == 0) {
            path_.push_back({kPDERect, {m.a * x + m.e, m.d * y + m.f, m.a * w, m.d * h, 0, 0}});
            cur_x_ = m.a * x + m.e;
            cur_y_ = m.d * y + m.f;
        } else {  // under rotation or skew a rectangle is four lines (ISO 32000 table 59)
            double px, py;
            double corners[4][2] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
            for (int i = 0; i < 4; ++i) {
                path_point(corners[i][0], corners[i][1], px, py);
                path_.push_back({i == 0 ? kPDEMoveTo : kPDELineTo, {px, py, 0, 0, 0, 0}});
            }
            path_.push_back({kPDEClosePath, {}});
            path_point(x, y, cur_x_, cur_y_);
        }
    } else if (o == "h") {
        path_.push_back({kPDEClosePath, {}});
    } else if (o == "S") {
        paint(kPDEStroke, false);
    } else if (o == "s") {
        paint(kPDEStroke, true);
    } else if (o == "f" || o == "F") {
        paint(kPDEFill, false);
    } else if (o == "f*") {
        paint(kPDEFill | kPDEEoFill, false);
    } else if (o == "B") {
        paint(kPDEFill | kPDEStroke, false);
    } else if (o == "B*") {
        paint(kPDEFill | kPDEEoFill | kPDEStroke, false);
    } else if (o == "b") {
        paint(kPDEFill | kPDEStroke, true);
    } else if (o == "b*") {
        paint(kPDEFill | kPDEEoFill | kPDEStroke, true);
    } else if (o == "n") {
        paint(0, false);
    } else if (o == "W") {
        clip_pending_ = 1;
    } else if (o == "W*") {
        clip_pending_ = 2;
    }
    // Colour.
    else if (o == "CS" || o == "cs") {
        std::string name = name_operand(n - (n ? 1 : 0));
        if (name.empty()) return;
        ColorState& c = o == "cs" ? s.gs.fill : s.gs.stroke;
        std::string fam = name.substr(1);
        if (fam == "DeviceGray" || fam == "DeviceRGB" || fam == "DeviceCMYK" || fam == "Pattern") {
            c.space = device_space(fam);
        } else {
            QPDFObjectHandle cs = resource("/ColorSpace", name);
            if (cs.isNull()) return;
            c.space = space_from_object(cs, doc_);
        }
        c.comps.assign(size_t(c.space->components()), 0);
        if (c.space->family == "DeviceCMYK") c.comps[3] = 1;
        c.pattern = Ref<PDEPatternRec>();
    } else if (o == "sc" || o == "scn") {
        set_color(s.gs.fill, true, false);
    } else if (o == "SC" || o == "SCN") {
        set_color(s.gs.stroke, false, false);
    } else if (o == "g" || o == "rg" || o == "k") {
        s.gs.fill.space = device_space(o == "g" ? "DeviceGray" : o == "rg" ? "DeviceRGB" : "DeviceCMYK");
        set_color(s.gs.fill, true, true);
    } else if (o == "G" || o == "RG" || o == "K") {
        s.gs.stroke.space = device_space(o == "G" ? "DeviceGray" : o == "RG" ? "DeviceRGB" : "DeviceCMYK");
        set_color(s.gs.stroke, false, true);
    }
    // Text.
    else if (o == "BT") {
        in_text_ = true;
        tm_ = tlm_ = Matrix{};
        end_text_element();
    } else if (o == "ET") {
        in_text_ = false;
        end_text_element();
    } else if (o == "Tc" && have(1)) {
        s.ts.char_spacing = num(n - 1);
    } else if (o == "Tw" && have(1)) {
        s.ts.word_spacing = num(n - 1);
    } else if (o == "Tz" && have(1)) {
        s.ts.hscale = num(n - 1);
    } else if (o == "TL" && have(1)) {
        s.ts.leading = num(n - 1);
    } else if (o == "Ts" && have(1)) {
        s.ts.rise = num(n - 1);
    } else if (o == "Tr" && have(1)) {
        s.ts.render = int32_t(std::clamp(num(n - 1), 0.0, 7.0));
    } else if (o == "Tf" && have(2)) {
        std::string name = name_operand(n - 2);
        s.ts.size = num(n - 1);
        QPDFObjectHandle f = resource("/Font", name);
        if (!f.isDictionary()) {
            s.ts.font = Ref<PDEFontRec>();
            return;
        }
        Ref<PDEFontRec>& font = fonts_[name];
        if (!font) {
            font = Ref<PDEFontRec>::adopt(new PDEFontRec);
            font->doc = doc_;
            font->dict = f;
        }
        s.ts.font = font;
    } else if ((o == "Td" || o == "TD") && have(2)) {
        double tx = num(n - 2), ty = num(n - 1);
        if (o == "TD") s.ts.leading = -ty;
        tlm_ = Matrix{1, 0, 0, 1, tx, ty}.then(tlm_);
        tm_ = tlm_;
    } else if (o == "Tm" && have(6)) {
        size_t b = base(6);
        tlm_ = tm_ = Matrix{num(b), num(b + 1), num(b + 2), num(b + 3), num(b + 4), num(b + 5)};
    } else if (o == "T*") {
        tlm_ = Matrix{1, 0, 0, 1, 0, -s.ts.leading}.then(tlm_);
        tm_ = tlm_;
    } else if (o == "Tj" && have(1)) {
        if (operands_[n - 1].isString()) show(operands_[n - 1].getStringValue());
    } else if (o == "'" && have(1)) {
        op("T*");
        if (operands_[n - 1].isString()) show(operands_[n - 1].getStringValue());
    } else if (o == "\"" && have(3)) {
        s.ts.word_spacing = num(n - 3);
        s.ts.char_spacing = num(n - 2);
        QPDFObjectHandle str = operands_[n - 1];
        op("T*");
        if (str.isString()) show(str.getStringValue());
    } else if (o == "TJ" && have(1)) {
        show_array(operands_[n - 1]);
    }
    // XObjects, shadings, inline images, marked content.
    else if (o == "Do" && have(1)) {
        do_xobject(name_operand(n - 1));
    } else if (o == "sh" && have(1)) {
        QPDFObjectHandle sh = resource("/Shading", name_operand(n - 1));
        if (sh.isNull()) return;
        auto* e = new PDEShadingRec;
        e->obj = sh;
        e->gs = s.gs;
        e->ctm = s.ctm;
        emit(e);
    } else if (o == "BMC" && have(1)) {
        begin_marked(name_operand(n - 1), QPDFObjectHandle::newNull(), true);
    } else if (o == "BDC" && have(2)) {
        QPDFObjectHandle props = operands_[n - 1];
        bool is_inline = !props.isName();
        if (props.isName()) props = resource("/Properties", props.getName());
        begin_marked(name_operand(n - 2), props.isDictionary() ? props : QPDFObjectHandle::newNull(), is_inline);
    } else if (o == "EMC") {
        end_marked();
    } else if ((o == "MP" && have(1)) || (o == "DP" && have(2))) {
        auto* e = new PDEPlaceRec;
        std::string tag = name_operand(o == "MP" ? n - 1 : n - 2);
        e->tag = tag.empty() ? "" : tag.substr(1);
        if (o == "DP") {
            QPDFObjectHandle props = operands_[n - 1];
            e->is_inline = !props.isName();
            if (props.isName()) props = resource("/Properties", props.getName());
            if (props.isDictionary()) e->dict = props;
        }
        e->gs = s.gs;
        e->ctm = s.ctm;
        emit(e);
    }
    // Anything else (BI's keys are operands; BX, EX, d0, d1, unknown words) is dropped.
}

void Parser::paint(int32_t flags, bool close) {
    if (close) path_.push_back({kPDEClosePath, {}});
    if (path_.empty()) {
        clip_pending_ = 0;
        return;
    }
    DrawState& s = st();
    if (flags) {
        auto* e = new PDEPathRec;
        e->segs = path_;
        e->paint = flags;
        e->gs = s.gs;
        e->ctm = s.ctm;
        emit(e);
    }
    if (clip_pending_) {
        // The new clip applies after this painting (ISO 32000 8.5.4).
        auto* clip = new PDEClipRec;
        clip->doc = doc_;
        if (s.clip) clip->elems = s.clip->elems;
        auto* cp = new PDEPathRec;
        cp->doc = doc_;
        cp->segs = path_;
        cp->paint = clip_pending_ == 2 ? kPDEEoFill : kPDEFill;
        cp->ctm = s.ctm;
        clip->elems.push_back(Ref<PDEElementRec>::adopt(cp));
        s.clip = Ref<PDEClipRec>::adopt(clip);
    }
    clip_pending_ = 0;
    path_.clear();
}

void Parser::set_color(ColorState& c, bool, bool with_space) {
    std::vector<double> comps;
    Ref<PDEPatternRec> pattern;
    for (QPDFObjectHandle h : operands_) {
        if (h.isNumber()) comps.push_back(h.getNumericValue());
        else if (h.isName() && !with_space) {
            QPDFObjectHandle p = resource("/Pattern", h.getName());
            if (!p.isNull()) {
                pattern = Ref<PDEPatternRec>::adopt(new PDEPatternRec);
                pattern->doc = doc_;
                pattern->obj = p;
            }
        }
    }
    if (comps.size() > 8) comps.erase(comps.begin(), comps.end() - 8);
    c.comps = comps;
    c.pattern = pattern;
}

void Parser::show(const std::string& bytes) {
    DrawState& s = st();
    if (!in_text_) return;
    std::shared_ptr<const FontInfo> info =
        s.ts.font ? font_info(s.ts.font->dict, doc_) : font_info(QPDFObjectHandle::newNull(), doc_);
    if (!text_) {
        text_ = new PDETextRec;
        text_->gs = s.gs;
        text_->ctm = s.ctm;
        emit(text_);
    }
    TextRun r;
    r.bytes = bytes;
    r.font = s.ts.font;
    r.gs = s.gs;
    r.char_spacing = s.ts.char_spacing;
    r.word_spacing = s.ts.word_spacing;
    r.size = s.ts.size;
    r.hscale = s.ts.hscale;
    r.rise = s.ts.rise;
    r.render = s.ts.render;
    r.tm = tm_.then(s.ctm);
    r.stroke = s.ctm;
    if (!bytes.empty()) text_->runs.push_back(r);
    // Advance the text matrix over the glyphs (ISO 32000 9.4.4).
    double advance = 0;
    for (const FontInfo::Code& c : info->split(bytes)) {
        double w = info->vertical ? 0 : info->width(c.code) * info->glyph_scale;
        double tx = w * s.ts.size + s.ts.char_spacing;
        if (c.bytes == 1 && c.code == 32) tx += s.ts.word_spacing;
        advance += info->vertical ? 0 : tx * s.ts.hscale / 100.0;
        if (info->vertical) tm_ = Matrix{1, 0, 0, 1, 0, -(s.ts.size + s.ts.char_spacing)}.then(tm_);
    }
    tm_ = Matrix{1, 0, 0, 1, advance, 0}.then(tm_);
}

void Parser::show_array(QPDFObjectHandle a) {
    if (!a.isArray()) return;
    for (QPDFObjectHandle item : a.aitems()) {
        if (item.isString()) {
            show(item.getStringValue());
        } else if (item.isNumber()) {
            const TextState& ts = st().ts;
            double adj = -item.getNumericValue() / 1000.0 * ts.size;
            tm_ = Matrix{1, 0, 0, 1, adj * ts.hscale / 100.0, 0}.then(tm_);
        }
    }
}

void Parser::begin_marked(const std::string& tag, QPDFObjectHandle props, bool is_inline) {
    end_text_element();
    auto* c = new PDEContainerRec;
    c->tag = tag.empty() ? "" : tag.substr(1);
    c->dict = props;
    c->is_inline = is_inline;
    c->gs = st().gs;
    auto* content = new PDEContentRec;
    content->doc = doc_;
    content->resources = resources_;
    c->content = Ref<PDEContentRec>::adopt(content);
    emit(c);
    if (targets_.size() >= kMaxDepth) return;  // too deep: its elements stay where they are
    targets_.push_back(c->content);
}

void Parser::end_marked() {
    end_text_element();
    if (targets_.size() > 1) targets_.pop_back();
}

void Parser::do_xobject(const std::string& name) {
    QPDFObjectHandle x = resource("/XObject", name);
    if (!x.isStream()) return;
    QPDFObjectHandle sub = x.getDict().getKey("/Subtype");
    DrawState& s = st();
    if (sub.isName() && sub.getName() == "/Image") {
        auto* e = new PDEImageRec;
        e->stream = x;
        e->gs = s.gs;
        e->ctm = s.ctm;
        QPDFObjectHandle cs = x.getDict().getKey("/ColorSpace");
        if (!cs.isNull()) e->space = space_from_object(cs, doc_);
        emit(e);
    } else if (sub.isName() && sub.getName() == "/Form") {
        auto* e = new PDEFormRec;
        e->stream = x;
        e->resources = resources_;
        e->gs = s.gs;
        e->ctm = s.ctm;
        emit(e);
    }
}

void Parser::read_inline_image(QPDFTokenizer& tok, std::shared_ptr<InputSource> input) {
    // BI's keys and values are the operands read since BI (ISO 32000 8.9.7).
    std::map<std::string, QPDFObjectHandle> dict;
    for (size_t i = 0; i + 1 < operands_.size(); i += 2)
        if (operands_[i].isName()) dict[operands_[i].getName()] = operands_[i + 1];
    char ws;
    input->read(&ws, 1);  // the single white-space character after ID
    tok.expectInlineImage(input);
    QPDFTokenizer::Token data = tok.readToken(input, "content", true);
    if (data.getType() != QPDFTokenizer::tt_inline_image) return;
    QPDFTokenizer::Token ei = tok.readToken(input, "content", true);
    (void)ei;
    DrawState& s = st();
    auto* e = new PDEImageRec;
    e->inline_dict = QPDFObjectHandle::newDictionary(dict);
    // Kept as read: with the white space before EI, which readers skip.
    e->inline_data = data.getValue();
    e->gs = s.gs;
    e->ctm = s.ctm;
    QPDFObjectHandle cs = dict.count("/CS") ? dict["/CS"] : dict.count("/ColorSpace") ? dict["/ColorSpace"]
                                                                                         : QPDFObjectHandle();
    if (cs.isInitialized() && cs.isName()) {
        std::string n = cs.getName();
        if (n != "/G" && n != "/RGB" && n != "/CMYK" && n != "/DeviceGray" && n != "/DeviceRGB" &&
            n != "/DeviceCMYK" && n != "/I" && n != "/Indexed") {
            QPDFObjectHandle named = resource("/ColorSpace", n);
            if (!named.isNull()) cs = named;
        }
    }
    if (cs.isInitialized() && !cs.isNull()) e->space = space_from_object(cs, doc_);
    emit(e);
}

}  // namespace

Ref<PDEContentRec> parse_content(const std::string& data, QPDFObjectHandle resources, CosDocRec* doc) {
    Parser p(resources, doc);
    return p.run(data);
}

std::string page_content_bytes(QPDFObjectHandle page) {
    std::string out;
    Pl_String sink("content", nullptr, out);
    QPDFPageObjectHelper(page).pipeContents(&sink);
    return out;
}

}  // namespace folio
