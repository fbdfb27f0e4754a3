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
#include <string_view>
#include <unordered_map>

#include "pde_font.h"

namespace folio {
namespace {

// Turns the bytes of a content stream into a tree of page elements. parse_content makes a Parser,
// whose run loop collects operands until a word arrives and then has op run that operator on the
// top graphics state. Path operators gather segments until a painting operator emits them, text
// operators gather runs in one element, and marked content redirects emitted elements into a
// nested content. A Parser serves a single run, as its states, targets and caches are not reset.
// page_content_bytes delivers the bytes of a page for such a run.
struct TextState {
    // hscale is a percentage, which the text operators divide by 100 when they move the text
    // matrix.
    double char_spacing = 0, word_spacing = 0, hscale = 100, leading = 0, size = 1, rise = 0;
    int32_t render = 0;
    // Null until Tf or a gs dictionary with a Font entry sets it, and null again after a Tf whose
    // name is not in the resources.
    Ref<PDEFontRec> font;
};

// What q saves and Q restores. The text matrices, the path under construction and a pending clip
// live in the Parser instead, so q and Q leave them alone. Copies share the clip and font records,
// which is why a changed clip has to be a new record.
struct DrawState {
    GState gs;
    Matrix ctm;
    Ref<PDEClipRec> clip;
    TextState ts;
};

// The bottom entry counts too: state_ starts with one state, so 255 nested q operators are kept
// and the 256th is only counted in excess_q_.
constexpr size_t kMaxDepth = 256;      // q nesting and marked-content nesting kept
// Counts top-level operands only. A TJ array of 10000 items is a single operand, and its items
// fall under the limit in push.
constexpr size_t kMaxOperands = 4096;  // operands kept for one operator

// The operator methods read their operands from operands_ rather than as arguments, counting from
// the end. They rely on op having checked the operand count, and on run clearing the operands only
// after the operator has returned.
class Parser {
public:
    // Puts the root content and one default state at the bottom of their stacks. Neither is ever
    // popped, since Q and end_marked both stop at size one, so st and target can use back()
    // without a check.
    Parser(QPDFObjectHandle resources, CosDocRec* doc) : resources_(resources), doc_(doc) {
        auto* root = new PDEContentRec;
        root->doc = doc;
        root->resources = resources;
        targets_.push_back(Ref<PDEContentRec>::adopt(root));
        state_.emplace_back();
    }

    // Operands come before their operator, so values are only stored here and nothing happens
    // until a word token arrives.
    Ref<PDEContentRec> run(const std::string& data) {
        auto input = std::make_shared<BufferInputSource>("content", data);
        QPDFTokenizer tok;
        tok.allowEOF();
        for (;;) {
            // The last argument lets a malformed token come back as a bad token, which the default
            // case skips, where the tokenizer would otherwise throw and end the parse.
            QPDFTokenizer::Token t = tok.readToken(input, "content", true);
            switch (t.getType()) {
                case QPDFTokenizer::tt_eof:
                    finish();
                    return targets_.front();
                case QPDFTokenizer::tt_word:
                    if (t.getValue() == "ID") {
                        read_inline_image(tok, input);
                    } else {
                        op(t.getValue());
                    }
                    // Any word uses up the operands, even one that op drops. The clearing after BI
                    // is what leaves just the image's keys and values for ID to read. Dropping
                    // open arrays and dictionaries as well keeps an unclosed bracket from
                    // swallowing the operands of later operators.
                    operands_.clear();
                    nesting_.clear();
                    break;
                case QPDFTokenizer::tt_array_open:
                case QPDFTokenizer::tt_dict_open:
                    if (nesting_.size() < 64) nesting_.push_back({t.getType() == QPDFTokenizer::tt_dict_open, {}});
                    break;
                case QPDFTokenizer::tt_array_close:
                case QPDFTokenizer::tt_dict_close:
                    close_nesting();
                    break;
                case QPDFTokenizer::tt_integer:
                    push(QPDFObjectHandle::newInteger(QUtil::string_to_ll(t.getValue().c_str())));
                    break;
                case QPDFTokenizer::tt_real:
                    // Made from the token's text, so the number keeps its written digits and is
                    // not rounded through a double.
                    push(QPDFObjectHandle::newReal(t.getValue()));
                    break;
                case QPDFTokenizer::tt_name:
                    push(QPDFObjectHandle::newName(t.getValue()));
                    break;
                case QPDFTokenizer::tt_string:
                    push(QPDFObjectHandle::newString(t.getValue()));
                    break;
                case QPDFTokenizer::tt_bool:
                    push(QPDFObjectHandle::newBool(t.getValue() == "true"));
                    break;
                case QPDFTokenizer::tt_null:
                    push(QPDFObjectHandle::newNull());
                    break;
                default:
                    break;  // bad tokens, braces
            }
        }
    }

private:
    // An array or dictionary whose closing bracket has not come yet. For a dictionary the items
    // are keys and values in turn, and they are paired only on closing.
    struct Nest {
        bool dict;
        std::vector<QPDFObjectHandle> items;
    };

    // A value goes to the innermost open array or dictionary, or to the operands if none is open.
    // Values past either limit are dropped silently, which bounds the memory a damaged stream can
    // use.
    void push(QPDFObjectHandle h) {
        if (!nesting_.empty()) {
            if (nesting_.back().items.size() < 1000000) nesting_.back().items.push_back(h);
        } else if (operands_.size() < kMaxOperands) {
            operands_.push_back(h);
        }
    }
    // The opening bracket decides what is built; a stray closing bracket does nothing. The entry
    // is popped before the result is pushed, so the result lands one level further out: for [1 [2
    // 3]] the inner array becomes the second item of the outer one.
    void close_nesting() {
        if (nesting_.empty()) return;
        Nest n = std::move(nesting_.back());
        nesting_.pop_back();
        if (!n.dict) {
            push(QPDFObjectHandle::newArray(n.items));
            return;
        }
        std::map<std::string, QPDFObjectHandle> m;
        // A key without a value at the end is dropped, a pair whose key is not a name is skipped,
        // and the later of two equal keys wins: /A 1 /A 2 /B yields just /A with 2.
        for (size_t i = 0; i + 1 < n.items.size(); i += 2)
            if (n.items[i].isName()) m[n.items[i].getName()] = n.items[i + 1];
        push(QPDFObjectHandle::newDictionary(m));
    }

    DrawState& st() { return state_.back(); }
    // A missing operand or one of another type reads as the fallback, so callers need no type
    // checks of their own.
    double num(size_t i, double fallback = 0) {
        return i < operands_.size() && operands_[i].isNumber() ? operands_[i].getNumericValue() : fallback;
    }
    bool have(size_t n) const { return operands_.size() >= n; }
    // The last n operands, so that extra leading operands do not shift them.
    size_t base(size_t n) const { return operands_.size() - n; }
    // The name keeps its leading slash, which callers strip with substr(1) where they store it. An
    // empty string means that the operand is missing or not a name, so it must be tested before
    // stripping.
    std::string name_operand(size_t i) {
        return i < operands_.size() && operands_[i].isName() ? operands_[i].getName() : std::string();
    }
    // Answers null for every kind of miss: no resource dictionary, an empty name, no such category
    // or no such entry. Callers therefore test only the result, and most of them drop the
    // operator.
    QPDFObjectHandle resource(const char* category, const std::string& name) {
        if (!resources_.isDictionary() || name.empty()) return QPDFObjectHandle::newNull();
        QPDFObjectHandle cat = resources_.getKey(category);
        return cat.isDictionary() ? cat.getKey(name) : QPDFObjectHandle::newNull();
    }
    // The content of the innermost open marked-content container, or the root content outside of
    // any.
    PDEContentRec& target() { return *targets_.back(); }
    // Hands the element over to the current target and stamps it with the document and the clip in
    // force now. The caller fills in the graphics state and matrix itself, and may keep using the
    // pointer afterwards because the content holds the reference, as show does with text_.
    template <class T>
    void emit(T* e) {
        e->doc = doc_;
        e->clip = st().clip;
        target().elems.push_back(Ref<PDEElementRec>::adopt(e));
    }

    void op(const std::string& o);
    // The operators of more than a few lines, which the table in op() calls.
    void set_ext_gstate(DrawState& s, size_t n);
    void line_or_move(int32_t kind, size_t n);
    void curve(const std::string& o);
    void rectangle(const DrawState& s);
    void set_color_space(const std::string& o, DrawState& s, size_t n);
    void set_device_color(ColorState& c, const char* family, bool fill);
    void set_font(DrawState& s, size_t n);
    void move_text(const std::string& o, DrawState& s, size_t n);
    void place(const std::string& o, const DrawState& s, size_t n);
    // Points are transformed when they are added, not when the path is painted, so a cm in the
    // middle of a path affects only the points after it.
    void path_point(double x, double y, double& ox, double& oy) { st().ctm.apply(x, y, ox, oy); }
    void paint(int32_t flags, bool close);
    void set_color(ColorState& c, bool fill_op, bool with_space);
    void show(const std::string& bytes);
    void show_array(QPDFObjectHandle a);
    // Only forgets the pointer; the element stays in its content. The next show then starts a new
    // element.
    void end_text_element() { text_ = nullptr; }
    void begin_marked(const std::string& tag, QPDFObjectHandle props, bool is_inline);
    void end_marked();
    void do_xobject(const std::string& name);
    void read_inline_image(QPDFTokenizer& tok, std::shared_ptr<InputSource> input);
    // Closes marked content that the stream left open, so that only the root remains and a
    // truncated stream still gives a usable tree.
    void finish() {
        end_text_element();
        while (targets_.size() > 1) end_marked();
    }

    QPDFObjectHandle resources_;
    CosDocRec* doc_;
    // The front is the root that run returns; the back receives the elements. The entries between
    // are the contents of the containers open now, outermost first.
    std::vector<Ref<PDEContentRec>> targets_;
    std::vector<Ref<PDEContainerRec>> containers_;
    std::vector<DrawState> state_;
    std::vector<QPDFObjectHandle> operands_;
    std::vector<Nest> nesting_;
    // Segments already in content space, so they can go unchanged into a path element and into a
    // clip. paint empties it.
    std::vector<PathSeg> path_;
    double cur_x_ = 0, cur_y_ = 0;  // the current point, in content space
    int clip_pending_ = 0;          // 1 for W, 2 for W*
    int excess_q_ = 0;              // q operators past the depth kept, matched by the next Q operators
    bool in_text_ = false;
    // tm_ moves on with each string shown, while tlm_ stays at the start of the line, from which
    // Td, TD and T* measure. Neither includes the CTM, which show adds for each run.
    Matrix tm_, tlm_;
    // Borrowed from the content that owns the element; null when the next string has to begin a
    // new one.
    PDETextRec* text_ = nullptr;
    // Font records by resource name, slash included, so that runs set with the same name share one
    // record. This holds because the resources stay the same for the whole parse; ext_ does the
    // same for gs dictionaries.
    std::map<std::string, Ref<PDEFontRec>> fonts_;
    std::map<std::string, Ref<PDEExtGStateRec>> ext_;
};

// One entry per operator: the operands it needs at least, and what it does
// with the current state s and the operand count n (its operands are the
// last ones on the stack). An operator short of its operands is dropped, as
// is anything not in the table (BI's keys are operands; BX, EX, d0, d1,
// unknown words).
void Parser::op(const std::string& o) {
    using Run = void (*)(Parser & p, const std::string& o, DrawState& s, size_t n);
    struct Operator {
        size_t operands;
        Run run;
    };
    // Built once, on the first call. The lambdas capture nothing, so they convert to plain
    // function pointers and reach the parser through p. The keys are views of string literals,
    // which live as long as the program.
    static const std::unordered_map<std::string_view, Operator> kOperators = {
        // Graphics state.
        {"q", {0, [](Parser& p, const std::string&, DrawState& s, size_t) {
                   // s refers to an entry of state_ itself. push_back copies it correctly, but may
                   // move the storage, so s must not be used after this.
                   if (p.state_.size() < kMaxDepth) p.state_.push_back(s);
                   else ++p.excess_q_;
               }}},
        {"Q", {0, [](Parser& p, const std::string&, DrawState&, size_t) {
                   // The q operators that were not kept are the innermost, so they are matched
                   // first: with two in excess, two Q operators only lower the count and the third
                   // restores a state. A Q with nothing saved is ignored.
                   if (p.excess_q_ > 0) --p.excess_q_;
                   else if (p.state_.size() > 1) p.state_.pop_back();
               }}},
        {"cm", {6, [](Parser& p, const std::string&, DrawState& s, size_t) {
                    size_t b = p.base(6);
                    Matrix m{p.num(b), p.num(b + 1), p.num(b + 2), p.num(b + 3), p.num(b + 4), p.num(b + 5)};
                    // The new matrix acts first and the old CTM after it. With a CTM that scales
                    // by 2, 1 0 0 1 10 0 cm takes the origin to (10, 0) and then to (20, 0).
                    s.ctm = m.then(s.ctm);
                }}},
        {"w", {1, [](Parser& p, const std::string&, DrawState& s, size_t n) { s.gs.line_width = p.num(n - 1); }}},
        {"J", {1, [](Parser& p, const std::string&, DrawState& s, size_t n) {
                   // Clamped before the cast, so an out-of-range number cannot overflow the
                   // integer: 5 becomes 2, -1 becomes 0, and 1.7 is cut to 1.
                   s.gs.line_cap = int32_t(std::clamp(p.num(n - 1), 0.0, 2.0));
               }}},
        {"j", {1, [](Parser& p, const std::string&, DrawState& s, size_t n) {
                   s.gs.line_join = int32_t(std::clamp(p.num(n - 1), 0.0, 2.0));
               }}},
        {"M", {1, [](Parser& p, const std::string&, DrawState& s, size_t n) { s.gs.miter_limit = p.num(n - 1); }}},
        {"i", {1, [](Parser& p, const std::string&, DrawState& s, size_t n) { s.gs.flatness = p.num(n - 1); }}},
        {"ri", {1, [](Parser& p, const std::string&, DrawState& s, size_t n) {
                    std::string r = p.name_operand(n - 1);
                    // An operand that is not a name leaves the intent as it was.
                    if (!r.empty()) s.gs.intent = r.substr(1);
                }}},
        {"d", {2, [](Parser& p, const std::string&, DrawState& s, size_t n) {
                   QPDFObjectHandle a = p.operands_[n - 2];
                   // Cleared first, so an empty array, or an operand that is no array, means a
                   // solid line. Entries that are not numbers are left out.
                   s.gs.dashes.clear();
                   if (a.isArray())
                       for (QPDFObjectHandle x : a.aitems())
                           if (x.isNumber()) s.gs.dashes.push_back(x.getNumericValue());
                   s.gs.dash_phase = p.num(n - 1);
               }}},
        {"gs", {1, [](Parser& p, const std::string&, DrawState& s, size_t n) { p.set_ext_gstate(s, n); }}},
        // Paths.
        {"m", {2, [](Parser& p, const std::string&, DrawState&, size_t n) { p.line_or_move(kPDEMoveTo, n); }}},
        {"l", {2, [](Parser& p, const std::string&, DrawState&, size_t n) { p.line_or_move(kPDELineTo, n); }}},
        {"c", {6, [](Parser& p, const std::string& o, DrawState&, size_t) { p.curve(o); }}},
        {"v", {4, [](Parser& p, const std::string& o, DrawState&, size_t) { p.curve(o); }}},
        {"y", {4, [](Parser& p, const std::string& o, DrawState&, size_t) { p.curve(o); }}},
        {"re", {4, [](Parser& p, const std::string&, DrawState& s, size_t) { p.rectangle(s); }}},
        {"h", {0, [](Parser& p, const std::string&, DrawState&, size_t) { p.path_.push_back({kPDEClosePath, {}}); }}},
        {"S", {0, [](Parser& p, const std::string&, DrawState&, size_t) { p.paint(kPDEStroke, false); }}},
        {"s", {0, [](Parser& p, const std::string&, DrawState&, size_t) { p.paint(kPDEStroke, true); }}},
        {"f", {0, [](Parser& p, const std::string&, DrawState&, size_t) { p.paint(kPDEFill, false); }}},
        {"F", {0, [](Parser& p, const std::string&, DrawState&, size_t) { p.paint(kPDEFill, false); }}},
        {"f*", {0, [](Parser& p, const std::string&, DrawState&, size_t) { p.paint(kPDEFill | kPDEEoFill, false); }}},
        {"B", {0, [](Parser& p, const std::string&, DrawState&, size_t) { p.paint(kPDEFill | kPDEStroke, false); }}},
        {"B*", {0, [](Parser& p, const std::string&, DrawState&, size_t) {
                    p.paint(kPDEFill | kPDEEoFill | kPDEStroke, false);
                }}},
        {"b", {0, [](Parser& p, const std::string&, DrawState&, size_t) { p.paint(kPDEFill | kPDEStroke, true); }}},
        {"b*", {0, [](Parser& p, const std::string&, DrawState&, size_t) {
                    p.paint(kPDEFill | kPDEEoFill | kPDEStroke, true);
                }}},
        {"n", {0, [](Parser& p, const std::string&, DrawState&, size_t) { p.paint(0, false); }}},
        {"W", {0, [](Parser& p, const std::string&, DrawState&, size_t) { p.clip_pending_ = 1; }}},
        {"W*", {0, [](Parser& p, const std::string&, DrawState&, size_t) { p.clip_pending_ = 2; }}},
        // Colour.
        {"CS", {0, [](Parser& p, const std::string& o, DrawState& s, size_t n) { p.set_color_space(o, s, n); }}},
        {"cs", {0, [](Parser& p, const std::string& o, DrawState& s, size_t n) { p.set_color_space(o, s, n); }}},
        {"sc", {0, [](Parser& p, const std::string&, DrawState& s, size_t) { p.set_color(s.gs.fill, true, false); }}},
        {"scn", {0, [](Parser& p, const std::string&, DrawState& s, size_t) { p.set_color(s.gs.fill, true, false); }}},
        {"SC", {0, [](Parser& p, const std::string&, DrawState& s, size_t) {
                    p.set_color(s.gs.stroke, false, false);
                }}},
        {"SCN", {0, [](Parser& p, const std::string&, DrawState& s, size_t) {
                     p.set_color(s.gs.stroke, false, false);
                 }}},
        {"g", {0, [](Parser& p, const std::string&, DrawState& s, size_t) {
                   p.set_device_color(s.gs.fill, "DeviceGray", true);
               }}},
        {"rg", {0, [](Parser& p, const std::string&, DrawState& s, size_t) {
                    p.set_device_color(s.gs.fill, "DeviceRGB", true);
                }}},
        {"k", {0, [](Parser& p, const std::string&, DrawState& s, size_t) {
                   p.set_device_color(s.gs.fill, "DeviceCMYK", true);
               }}},
        {"G", {0, [](Parser& p, const std::string&, DrawState& s, size_t) {
                   p.set_device_color(s.gs.stroke, "DeviceGray", false);
               }}},
        {"RG", {0, [](Parser& p, const std::string&, DrawState& s, size_t) {
                    p.set_device_color(s.gs.stroke, "DeviceRGB", false);
                }}},
        {"K", {0, [](Parser& p, const std::string&, DrawState& s, size_t) {
                   p.set_device_color(s.gs.stroke, "DeviceCMYK", false);
               }}},
        // Text.
        {"BT", {0, [](Parser& p, const std::string&, DrawState&, size_t) {
                    p.in_text_ = true;
                    // Both matrices start over with every text object, whereas font, size and
                    // spacing carry on, being part of the saved state.
                    p.tm_ = p.tlm_ = Matrix{};
                    p.end_text_element();
                }}},
        {"ET", {0, [](Parser& p, const std::string&, DrawState&, size_t) {
                    // From here on show ignores strings until the next BT.
                    p.in_text_ = false;
                    p.end_text_element();
                }}},
        {"Tc", {1, [](Parser& p, const std::string&, DrawState& s, size_t n) { s.ts.char_spacing = p.num(n - 1); }}},
        {"Tw", {1, [](Parser& p, const std::string&, DrawState& s, size_t n) { s.ts.word_spacing = p.num(n - 1); }}},
        {"Tz", {1, [](Parser& p, const std::string&, DrawState& s, size_t n) { s.ts.hscale = p.num(n - 1); }}},
        {"TL", {1, [](Parser& p, const std::string&, DrawState& s, size_t n) { s.ts.leading = p.num(n - 1); }}},
        {"Ts", {1, [](Parser& p, const std::string&, DrawState& s, size_t n) { s.ts.rise = p.num(n - 1); }}},
        {"Tr", {1, [](Parser& p, const std::string&, DrawState& s, size_t n) {
                    s.ts.render = int32_t(std::clamp(p.num(n - 1), 0.0, 7.0));
                }}},
        {"Tf", {2, [](Parser& p, const std::string&, DrawState& s, size_t n) { p.set_font(s, n); }}},
        {"Td", {2, [](Parser& p, const std::string& o, DrawState& s, size_t n) { p.move_text(o, s, n); }}},
        {"TD", {2, [](Parser& p, const std::string& o, DrawState& s, size_t n) { p.move_text(o, s, n); }}},
        {"Tm", {6, [](Parser& p, const std::string&, DrawState&, size_t) {
                    size_t b = p.base(6);
                    // Replaces both matrices and does not combine them with the old ones, unlike
                    // cm.
                    p.tlm_ = p.tm_ =
                        Matrix{p.num(b), p.num(b + 1), p.num(b + 2), p.num(b + 3), p.num(b + 4), p.num(b + 5)};
                }}},
        {"T*", {0, [](Parser& p, const std::string&, DrawState& s, size_t) {
                    // Moves down by the leading from the start of the line, so what the shown text
                    // advanced is discarded. With a leading of 12 the offset is (0, -12) in the
                    // line's own coordinates.
                    p.tlm_ = Matrix{1, 0, 0, 1, 0, -s.ts.leading}.then(p.tlm_);
                    p.tm_ = p.tlm_;
                }}},
        {"Tj", {1, [](Parser& p, const std::string&, DrawState&, size_t n) {
                    if (p.operands_[n - 1].isString()) p.show(p.operands_[n - 1].getStringValue());
                }}},
        {"'", {1, [](Parser& p, const std::string&, DrawState&, size_t n) {
                   // Going through op is possible with operands still waiting: T* needs none and
                   // does not clear them, so the string is still the last operand on the next
                   // line.
                   p.op("T*");
                   if (p.operands_[n - 1].isString()) p.show(p.operands_[n - 1].getStringValue());
               }}},
        {"\"", {3, [](Parser& p, const std::string&, DrawState& s, size_t n) {
                    // Both spacings stay set for later strings, as Tw and Tc would leave them. 1
                    // 0.5 (ab) \" sets a word spacing of 1 and a character spacing of 0.5.
                    s.ts.word_spacing = p.num(n - 3);
                    s.ts.char_spacing = p.num(n - 2);
                    QPDFObjectHandle str = p.operands_[n - 1];
                    p.op("T*");
                    if (str.isString()) p.show(str.getStringValue());
                }}},
        {"TJ", {1, [](Parser& p, const std::string&, DrawState&, size_t n) { p.show_array(p.operands_[n - 1]); }}},
        // XObjects, shadings, marked content.
        {"Do", {1, [](Parser& p, const std::string&, DrawState&, size_t n) { p.do_xobject(p.name_operand(n - 1)); }}},
        {"sh", {1, [](Parser& p, const std::string&, DrawState& s, size_t n) {
                    QPDFObjectHandle sh = p.resource("/Shading", p.name_operand(n - 1));
                    // A name that the resources do not have draws nothing.
                    if (sh.isNull()) return;
                    auto* e = new PDEShadingRec;
                    e->obj = sh;
                    e->gs = s.gs;
                    e->ctm = s.ctm;
                    p.emit(e);
                }}},
        {"BMC", {1, [](Parser& p, const std::string&, DrawState&, size_t n) {
                     p.begin_marked(p.name_operand(n - 1), QPDFObjectHandle::newNull(), true);
                 }}},
        {"BDC", {2, [](Parser& p, const std::string&, DrawState&, size_t n) {
                     QPDFObjectHandle props = p.operands_[n - 1];
                     // Has to be decided before the lookup on the next line replaces the name by
                     // its dictionary. A name that is not found still counts as not inline, with a
                     // null dictionary.
                     bool is_inline = !props.isName();
                     if (props.isName()) props = p.resource("/Properties", props.getName());
                     p.begin_marked(p.name_operand(n - 2), props.isDictionary() ? props : QPDFObjectHandle::newNull(),
                                    is_inline);
                 }}},
        {"EMC", {0, [](Parser& p, const std::string&, DrawState&, size_t) { p.end_marked(); }}},
        {"MP", {1, [](Parser& p, const std::string& o, DrawState& s, size_t n) { p.place(o, s, n); }}},
        {"DP", {2, [](Parser& p, const std::string& o, DrawState& s, size_t n) { p.place(o, s, n); }}},
    };
    const auto found = kOperators.find(o);
    // The count check protects the operator code, which computes indexes such as n - 1 in an
    // unsigned type that would wrap with too few operands. Entries that ask for 0 but do read
    // operands must cope with none.
    if (found == kOperators.end() || operands_.size() < found->second.operands) return;
    found->second.run(*this, o, st(), operands_.size());
}

// Keeps the dictionary as a whole and copies the entries that have a field of their own here, so
// that a later w or J can override them. An unknown name changes nothing.
void Parser::set_ext_gstate(DrawState& s, size_t n) {
    std::string name = name_operand(n - 1);
    QPDFObjectHandle d = resource("/ExtGState", name);
    if (!d.isDictionary()) return;
    // A reference into the cache: the first use of a name creates an empty slot, which is filled
    // just below, and later uses find the record there.
    Ref<PDEExtGStateRec>& e = ext_[name];
    if (!e) {
        e = Ref<PDEExtGStateRec>::adopt(new PDEExtGStateRec);
        e->doc = doc_;
        e->dict = d;
    }
    s.gs.ext = e;
    // Kept apart from s.ctm, which a later cm changes, while a soft mask set by gs stays in the
    // coordinate system of this moment.
    s.gs.ext_ctm = s.ctm;
    // The entries that also live in the graphics state record.
    if (d.getKey("/LW").isNumber()) s.gs.line_width = d.getKey("/LW").getNumericValue();
    // Held to the range that J allows, so 7 becomes 2. A value that is not an integer is ignored.
    if (d.getKey("/LC").isInteger())
        s.gs.line_cap = int32_t(std::clamp<long long>(d.getKey("/LC").getIntValue(), 0, 2));
    if (d.getKey("/LJ").isInteger())
        s.gs.line_join = int32_t(std::clamp<long long>(d.getKey("/LJ").getIntValue(), 0, 2));
    if (d.getKey("/ML").isNumber()) s.gs.miter_limit = d.getKey("/ML").getNumericValue();
    // The entry is an array of font and size, with the font given directly. As there is no
    // resource name to look up, the record bypasses fonts_ and is new on each gs.
    if (d.getKey("/Font").isArray() && d.getKey("/Font").getArrayNItems() == 2) {
        QPDFObjectHandle f = d.getKey("/Font");
        auto* font = new PDEFontRec;
        font->doc = doc_;
        font->dict = f.getArrayItem(0);
        s.ts.font = Ref<PDEFontRec>::adopt(font);
        s.ts.size = f.getArrayItem(1).isNumber() ? f.getArrayItem(1).getNumericValue() : s.ts.size;
    }
}

// Reads the last two operands, so 5 10 20 m moves to (10, 20). The new current point is stored
// already transformed, as curve expects it.
void Parser::line_or_move(int32_t kind, size_t n) {
    PathSeg g{kind, {}};
    path_point(num(n - 2), num(n - 1), g.p[0], g.p[1]);
    cur_x_ = g.p[0];
    cur_y_ = g.p[1];
    path_.push_back(g);
}

// The three operators differ only in which control point is written out. All end up as one segment
// of three points, and the last of them becomes the current point.
void Parser::curve(const std::string& o) {
    PathSeg g{kPDECurveTo, {}};
    size_t b = o == "c" ? base(6) : base(4);
    if (o == "c") {
        for (int i = 0; i < 3; ++i) path_point(num(b + 2 * i), num(b + 2 * i + 1), g.p[2 * i], g.p[2 * i + 1]);
    } else if (o == "v") {  // the first control point is the current point
        // Copied without path_point, because the current point is already in content space and
        // would otherwise get the CTM twice. From (10, 0), with an identity CTM, 20 10 30 0 v
        // gives control points (10, 0) and (20, 10) and the end (30, 0).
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
}

void Parser::rectangle(const DrawState& s) {
    size_t b = base(4);
    double x = num(b), y = num(b + 1), w = num(b + 2), h = num(b + 3);
    const Matrix& m = s.ctm;
    // With scaling and translation alone the rectangle stays a single segment. Sizes keep their
    // sign: under a CTM with a = 1, d = -1 and f = 800, 10 20 100 50 re becomes x 10, y 780, width
    // 100 and height -50.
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
        // Closing returns to the first corner, so that is the current point for what follows.
        path_point(x, y, cur_x_, cur_y_);
    }
}

void Parser::set_color_space(const std::string& o, DrawState& s, size_t n) {
    // cs and CS are let through with no operands, and n - 1 would then wrap. Index 0 of an empty
    // list yields an empty name instead, and the operator is dropped.
    std::string name = name_operand(n - (n ? 1 : 0));
    if (name.empty()) return;
    ColorState& c = o == "cs" ? s.gs.fill : s.gs.stroke;
    std::string fam = name.substr(1);
    // These names are taken as they are; any other is looked up in the resources, and one that is
    // missing leaves both space and colour unchanged.
    if (fam == "DeviceGray" || fam == "DeviceRGB" || fam == "DeviceCMYK" || fam == "Pattern") {
        c.space = device_space(fam);
    } else {
        QPDFObjectHandle cs = resource("/ColorSpace", name);
        if (cs.isNull()) return;
        c.space = space_from_object(cs, doc_);
    }
    // A new space brings its own initial colour, so the components of the old one must not
    // survive. The size follows the space, with all values 0.
    c.comps.assign(size_t(c.space->components()), 0);
    // All zeros would be white in CMYK; the initial colour is black, 0 0 0 1.
    if (c.space->family == "DeviceCMYK") c.comps[3] = 1;
    c.pattern = Ref<PDEPatternRec>();
}

// One operator sets space and components together: 0.5 g selects DeviceGray with the single
// component 0.5. The space is set first, since set_color leaves it alone.
void Parser::set_device_color(ColorState& c, const char* family, bool fill) {
    c.space = device_space(family);
    set_color(c, fill, true);
}

// The size is set before the lookup, so it takes effect even if the font is missing. In that case
// the old font is dropped, not kept.
void Parser::set_font(DrawState& s, size_t n) {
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
}

// The offset counts from the start of the current line, not from the end of the text shown. TD
// also sets the leading: 0 -14 TD makes it 14, so a T* after it goes down another 14.
void Parser::move_text(const std::string& o, DrawState& s, size_t n) {
    double tx = num(n - 2), ty = num(n - 1);
    if (o == "TD") s.ts.leading = -ty;
    tlm_ = Matrix{1, 0, 0, 1, tx, ty}.then(tlm_);
    tm_ = tlm_;
}

// The tag is the last operand of MP but the last but one of DP, whose last operand holds the
// properties, either as a direct dictionary or as a name in /Properties. If the name is not found
// the element is still emitted, without a dictionary.
void Parser::place(const std::string& o, const DrawState& s, size_t n) {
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

// Ends the path: emits it if there are paint flags, adds it to the clip if W or W* came before,
// then clears it. Flags of 0 stand for n, which emits nothing but still applies the clip.
void Parser::paint(int32_t flags, bool close) {
    if (close) path_.push_back({kPDEClosePath, {}});
    if (path_.empty()) {
        // A clip request must not outlive its operator, or it would act on some later path.
        clip_pending_ = 0;
        return;
    }
    DrawState& s = st();
    if (flags) {
        auto* e = new PDEPathRec;
        // Copied rather than moved, because the clip below may need the same segments.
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
        // Starts from the paths of the old clip and adds one, since clips only ever narrow. The
        // old record stays as it is, because emitted elements and states saved by q still point to
        // it.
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

// Takes every number as a component and, unless the space came with the operator, a name as a
// pattern. 0.2 0.4 /P1 scn gives the components 0.2 and 0.4 with the pattern found under /P1. The
// pattern is replaced in any case, so a colour without a name removes the old one.
void Parser::set_color(ColorState& c, bool, bool with_space) {
    std::vector<double> comps;
    Ref<PDEPatternRec> pattern;
    for (QPDFObjectHandle h : operands_) {
        if (h.isNumber())
            comps.push_back(h.getNumericValue());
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

// Adds one run to the open text element, beginning an element if there is none, and then moves tm_
// past the string. A string outside BT and ET is ignored. Without a font, font_info is asked with
// a null object, so there are still widths to advance by.
void Parser::show(const std::string& bytes) {
    DrawState& s = st();
    if (!in_text_) return;
    std::shared_ptr<const FontInfo> info = s.ts.font ? font_info(s.ts.font->dict, doc_)
                                                     : font_info(QPDFObjectHandle::newNull(), doc_);
    if (!text_) {
        text_ = new PDETextRec;
        // The element takes state and matrix from its first string. Later strings may differ, so
        // each run carries its own as well.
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
    // Text matrix and CTM are combined here, so the run keeps its place however either changes
    // afterwards. The CTM alone is stored beside it for stroking.
    r.tm = tm_.then(s.ctm);
    r.stroke = s.ctm;
    if (!bytes.empty()) text_->runs.push_back(r);
    // Advance the text matrix over the glyphs (ISO 32000 9.4.4).
    double advance = 0;
    for (const FontInfo::Code& c : info->split(bytes)) {
        double w = info->vertical ? 0 : info->width(c.code) * info->glyph_scale;
        // For horizontal writing the sum is scaled by hscale at the end, spacing included. A glyph
        // 6 units wide after scaling by the size, with a character spacing of 1 and an hscale of
        // 50, advances (6 + 1) * 0.5 = 3.5.
        double tx = w * s.ts.size + s.ts.char_spacing;
        // Word spacing goes by the code, not the glyph: only a one-byte code 32 gets it, and a
        // two-byte code with the value 32 does not.
        if (c.bytes == 1 && c.code == 32) tx += s.ts.word_spacing;
        advance += info->vertical ? 0 : tx * s.ts.hscale / 100.0;
        if (info->vertical) tm_ = Matrix{1, 0, 0, 1, 0, -(s.ts.size + s.ts.char_spacing)}.then(tm_);
    }
    tm_ = Matrix{1, 0, 0, 1, advance, 0}.then(tm_);
}

// Each string becomes a run of its own in the same text element, with the numbers moving tm_ in
// between. Items of other types are skipped.
void Parser::show_array(QPDFObjectHandle a) {
    if (!a.isArray()) return;
    for (QPDFObjectHandle item : a.aitems()) {
        if (item.isString()) {
            show(item.getStringValue());
        } else if (item.isNumber()) {
            const TextState& ts = st().ts;
            // Numbers are thousandths of the font size and are subtracted. At size 10, 120 pulls
            // the next string back by 1.2 and -120 pushes it on by 1.2.
            double adj = -item.getNumericValue() / 1000.0 * ts.size;
            tm_ = Matrix{1, 0, 0, 1, adj * ts.hscale / 100.0, 0}.then(tm_);
        }
    }
}

// Opens a container and directs what follows into its content. The text element ends first, as
// later strings would otherwise still go to the one outside. The graphics state stack is
// untouched, so q and Q may cross the borders of marked content.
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
    // Must come before the container's own content becomes the target, or the container would be
    // added to itself.
    emit(c);
    if (targets_.size() >= kMaxDepth) return;  // too deep: its elements stay where they are
    targets_.push_back(c->content);
}

// Ends the text element so that later strings start a new one outside the container. An EMC with
// nothing open is ignored.
void Parser::end_marked() {
    end_text_element();
    if (targets_.size() > 1) targets_.pop_back();
}

// Records a reference to the stream with the state and matrix in force; a form's own content is
// not parsed here. A missing name, an object that is not a stream and any other subtype draw
// nothing.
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
        // Left unset when the image names no colour space, as is the case for image masks.
        if (!cs.isNull()) e->space = space_from_object(cs, doc_);
        emit(e);
    } else if (sub.isName() && sub.getName() == "/Form") {
        auto* e = new PDEFormRec;
        e->stream = x;
        // These are the resources of the stream being parsed, not those in the form's own
        // dictionary.
        e->resources = resources_;
        e->gs = s.gs;
        e->ctm = s.ctm;
        emit(e);
    }
}

void Parser::read_inline_image(QPDFTokenizer& tok, std::shared_ptr<InputSource> input) {
    // BI's keys and values are the operands read since BI (ISO 32000 8.9.7).
    std::map<std::string, QPDFObjectHandle> dict;
    // Keys stay as written, so abbreviated names such as /CS are still abbreviated in the
    // element's dictionary.
    for (size_t i = 0; i + 1 < operands_.size(); i += 2)
        if (operands_[i].isName()) dict[operands_[i].getName()] = operands_[i + 1];
    char ws;
    // Has to be taken before the tokenizer is told to expect image data, which starts at the
    // current position; otherwise this character would become the first byte of the image.
    input->read(&ws, 1);  // the single white-space character after ID
    tok.expectInlineImage(input);
    QPDFTokenizer::Token data = tok.readToken(input, "content", true);
    if (data.getType() != QPDFTokenizer::tt_inline_image) return;
    // The data token stops before EI, so the word is read here and does not reach op.
    QPDFTokenizer::Token ei = tok.readToken(input, "content", true);
    (void)ei;
    DrawState& s = st();
    auto* e = new PDEImageRec;
    e->inline_dict = QPDFObjectHandle::newDictionary(dict);
    // Kept as read: with the white space before EI, which readers skip.
    e->inline_data = data.getValue();
    e->gs = s.gs;
    e->ctm = s.ctm;
    // The abbreviated key wins if both are there. With neither, the handle stays uninitialised,
    // which the tests below check before using it.
    QPDFObjectHandle cs = dict.count("/CS")           ? dict["/CS"]
                          : dict.count("/ColorSpace") ? dict["/ColorSpace"]
                                                      : QPDFObjectHandle();
    if (cs.isInitialized() && cs.isName()) {
        std::string n = cs.getName();
        // Only names that are not built in can refer to the resources: /CS0 is looked up, /RGB is
        // not. If the lookup fails, the name itself is passed on. An array goes straight to
        // space_from_object.
        if (n != "/G" && n != "/RGB" && n != "/CMYK" && n != "/DeviceGray" && n != "/DeviceRGB" && n != "/DeviceCMYK" &&
            n != "/I" && n != "/Indexed") {
            QPDFObjectHandle named = resource("/ColorSpace", n);
            if (!named.isNull()) cs = named;
        }
    }
    if (cs.isInitialized() && !cs.isNull()) e->space = space_from_object(cs, doc_);
    emit(e);
}

}  // namespace

// The resources are used for the whole stream. If they are not a dictionary, every lookup gives
// null: paths and text still come out, but the text has no font and XObjects are dropped.
Ref<PDEContentRec> parse_content(const std::string& data, QPDFObjectHandle resources, CosDocRec* doc) {
    Parser p(resources, doc);
    return p.run(data);
}

// Gathers the page's content, whether it is one stream or an array of them, into one string. They
// must be parsed together, because the graphics state carries over from one stream to the next.
std::string page_content_bytes(QPDFObjectHandle page) {
    std::string out;
    // The sink writes into out and passes nothing on, so out has to exist before it and outlive
    // it.
    Pl_String sink("content", nullptr, out);
    QPDFPageObjectHelper(page).pipeContents(&sink);
    return out;
}

}  // namespace folio
