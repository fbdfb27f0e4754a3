// The presentation's settings objects: PageSetup, PrintOptions with its
// ranges, the built-in and custom document properties, and Fonts.
#include <algorithm>
#include <cstdio>
#include <set>

#include "application_object.h"
#include "objects.h"

namespace powerpoint::om {

namespace {

// ---- PageSetup ----

constexpr std::pair<const char*, long> kSlideSizes[] = {
    {"screen4x3", 1}, {"letter", 2},      {"A4", 3},           {"35mm", 4}, {"overhead", 5},
    {"banner", 6},    {"custom", 7},      {"ledger", 10},      {"A3", 9},   {"B4ISO", 11},
    {"B5ISO", 12},    {"screen16x9", 15}, {"screen16x10", 16},
};

// The deck's sizes are kept in EMU and read and written here in points. The object holds a DocRef
// alone and goes to the model on each call, so two PageSetup objects of one deck agree. Each
// setter changes the model, then sets presentation_changed and calls touch(); a new setter has to
// do both as well.
class PageSetupObject : public Automation<PageSetupObject, PowerPoint::PageSetup> {
public:
    explicit PageSetupObject(DocRef doc) : doc_(std::move(doc)) {}
    static const win::DispatchTable<PageSetupObject>& dispatch_table() {
        using S = PageSetupObject;
        // Builds the setter for one side of the slide: true gives the width, false the height. The
        // flag is captured by value because the table below is static and keeps the inner lambda
        // long after this call has returned.
        auto set_size = [](bool width) {
            return win::setter([width](S& s, float v) {
                // The limits are points, 72 to an inch, so a side may be 1 to 56 inches long, both
                // ends included. The test comes before the model is touched, so a refused value
                // leaves the deck as it was.
                if (v < 72 || v > 4032) fail(E_INVALIDARG, u"PageSetup : The value is out of range.");
                model::Presentation& deck = s.doc_->model();
                (width ? deck.slide_size.cx : deck.slide_size.cy) = pt_emu(v);
                // Setting either side drops the named format, even when the new value equals the
                // old one. SlideSize then finds "custom" in kSlideSizes and reads 7.
                deck.slide_size_type = "custom";
                deck.presentation_changed = true;
                s.doc_->touch();
            });
        };
        static const win::DispatchTable<S> table{
            {u"SlideWidth", 1, win::getter([](S& s) { return emu_pt(s.doc_->model().slide_size.cx); }), set_size(true)},
            {u"SlideHeight", 2, win::getter([](S& s) { return emu_pt(s.doc_->model().slide_size.cy); }),
             set_size(false)},
            {u"SlideOrientation", 3, win::getter([](S& s) {
                 const model::Size& z = s.doc_->model().slide_size;
                 // A square slide reads as horizontal. The setter below uses the same >= test, so
                 // the two agree on which way a deck lies.
                 return z.cx >= z.cy ? long(Office::msoOrientationHorizontal) : long(Office::msoOrientationVertical);
             }),
             win::setter([](S& s, long v) {
                 model::Size& z = s.doc_->model().slide_size;
                 bool landscape = v == Office::msoOrientationHorizontal;
                 // The sides are swapped only when the deck lies the other way, so setting the
                 // same orientation twice does nothing the second time. A slide of 9144000 by
                 // 6858000 set to vertical becomes 6858000 by 9144000 and stays so. A value other
                 // than msoOrientationHorizontal counts as vertical.
                 if ((z.cx >= z.cy) != landscape) std::swap(z.cx, z.cy);
                 s.doc_->model().presentation_changed = true;
                 s.doc_->touch();
             })},
            {u"FirstSlideNumber", 4, win::getter([](S& s) { return long(s.doc_->model().first_slide_number); }),
             win::setter([](S& s, long v) {
                 s.doc_->model().first_slide_number = int(v);
                 s.doc_->model().presentation_changed = true;
                 s.doc_->touch();
             })},
            {u"SlideSize", 5, win::getter([](S& s) {
                 const std::string& type = s.doc_->model().slide_size_type;
                 // The format name is looked up as written, case included: "A4" gives 3 and
                 // "screen16x9" gives 15.
                 for (auto [name, code] : kSlideSizes)
                     if (type == name) return code;
                 // Falls through to here when the name is not in the table. A deck that names no
                 // format at all reads as the on-screen size, and one with an unlisted name reads
                 // as custom.
                 return type.empty() ? long(PowerPoint::ppSlideSizeOnScreen) : long(PowerPoint::ppSlideSizeCustom);
             })},
            {u"NotesOrientation", 6, win::getter([](S& s) {
                 // Notes pages have a size of their own, apart from the slides, so their
                 // orientation can differ from SlideOrientation. There is no setter for it here.
                 const model::Size& z = s.doc_->model().notes_size;
                 return z.cx >= z.cy ? long(Office::msoOrientationHorizontal) : long(Office::msoOrientationVertical);
             })},
        };
        return table;
    }

private:
    DocRef doc_;
};

// ---- PrintOptions ----

class PrintRangeObject : public Automation<PrintRangeObject, PowerPoint::PrintRange> {
public:
    // The index counts from 1, as in PrintRanges.Item. The object keeps this position and not the
    // numbers of the range, so Start and End are looked up afresh at each read.
    PrintRangeObject(DocRef doc, long index) : doc_(std::move(doc)), index_(index) {}
    static const win::DispatchTable<PrintRangeObject>& dispatch_table() {
        using S = PrintRangeObject;
        static const win::DispatchTable<S> table{
            {u"Start", 1, win::getter([](S& s) { return s.range().first; })},
            {u"End", 2, win::getter([](S& s) { return s.range().second; })},
            {u"Delete", 3, win::method([](S& s) {
                 // Called for its check alone: it fails when the position is no longer in the
                 // list. Without it, a second Delete on the last range would pass erase() an
                 // iterator past the end.
                 s.range();
                 auto& ranges = s.doc_->print().ranges;
                 ranges.erase(ranges.begin() + (s.index_ - 1));
             })},
        };
        return table;
    }
    // Checks the position and returns the entry itself. The reference points into the vector, so
    // it must not be kept across an Add, Delete or ClearAll; the getters above copy a number out
    // at once.
    std::pair<long, long>& range() {
        auto& ranges = doc_->print().ranges;
        // The list may have shrunk since this object was handed out. With two ranges left, an
        // object for position 3 fails here instead of reading past the end.
        if (index_ < 1 || index_ > long(ranges.size())) fail(E_FAIL, u"PrintRange : the range has been removed.");
        return ranges[size_t(index_ - 1)];
    }

private:
    DocRef doc_;
    long index_;
};

// The list lives in the document's print state, not in this object, so each PrintRanges object of
// a deck shows the same ranges. Ranges keep the order in which they were added; Add neither sorts
// nor merges them.
class PrintRangesObject : public Automation<PrintRangesObject, PowerPoint::PrintRanges> {
public:
    explicit PrintRangesObject(DocRef doc) : doc_(std::move(doc)) {}
    static const win::DispatchTable<PrintRangesObject>& dispatch_table() {
        using S = PrintRangesObject;
        static const win::DispatchTable<S> table{
            {u"Count", 1, win::getter([](S& s) { return long(s.doc_->print().ranges.size()); })},
            {u"Item", 0, win::method(&S::item), win::getter(&S::item), win::params(u"Index")},
            {u"Add", 2, win::method([](S& s, long start, long end) {
                 // Ranges are slide numbers, counted from FirstSlideNumber.
                 long count = long(s.doc_->model().slides.size());
                 long first = long(s.doc_->model().first_slide_number);
                 // With FirstSlideNumber 0 and 5 slides, the numbers 0 to 4 are accepted and 5 is
                 // refused. With no slides the last allowed number lies below the first, so each
                 // range is refused.
                 if (start < first || end < start || end > first + count - 1)
                     fail(E_INVALIDARG, u"PrintRanges.Add : The range is out of the slides of the presentation.");
                 auto& ranges = s.doc_->print().ranges;
                 ranges.emplace_back(start, end);
                 // The new range is the last one, so the size after the insertion is its position
                 // counted from 1.
                 return (new PrintRangeObject(s.doc_, long(ranges.size())))->take();
             }),
             win::params(u"Start", u"End")},
            {u"ClearAll", 3, win::method([](S& s) { s.doc_->print().ranges.clear(); })},
        };
        return table;
    }
    IDispatchPtr item(long i) {
        long n = long(doc_->print().ranges.size());
        // Positions run from 1 to n, so an empty list refuses each index. The check here is for
        // the moment of the call; PrintRangeObject checks again whenever it is used.
        if (i < 1 || i > n) fail_range(u"PrintRanges.Item", i, n);
        return (new PrintRangeObject(doc_, i))->take();
    }

private:
    DocRef doc_;
};

class PrintOptionsObject : public Automation<PrintOptionsObject, PowerPoint::PrintOptions> {
public:
    explicit PrintOptionsObject(DocRef doc) : doc_(std::move(doc)) {}
    static const win::DispatchTable<PrintOptionsObject>& dispatch_table() {
        using S = PrintOptionsObject;
        // These four helpers turn a PrintState field into a getter or setter, so the table can
        // name the field and no more. The member pointer is captured by value because the static
        // table outlives the helpers.
        auto flag = [](bool PrintState::*field) { return win::getter([field](S& s) { return tri(s.p().*field); }); };
        auto set_flag = [](bool PrintState::*field) {
            return win::setter([field](S& s, long v) { s.p().*field = from_tri(v); });
        };
        auto number = [](long PrintState::*field) { return win::getter([field](S& s) { return s.p().*field; }); };
        // Both limits are allowed values. NumberOfCopies, for example, takes 1 to 9999 and refuses
        // 0. A refused value leaves the field unchanged.
        auto set_number = [](long PrintState::*field, long low, long high) {
            return win::setter([field, low, high](S& s, long v) {
                if (v < low || v > high) fail(E_INVALIDARG, u"PrintOptions : Invalid enumeration value.");
                s.p().*field = v;
            });
        };
        static const win::DispatchTable<S> table{
            {u"RangeType", 1, number(&PrintState::range_type), set_number(&PrintState::range_type, 1, 6)},
            {u"Ranges", 2, win::getter([](S& s) { return (new PrintRangesObject(s.doc_))->take(); })},
            {u"FitToPage", 3, flag(&PrintState::fit_to_page), set_flag(&PrintState::fit_to_page)},
            {u"OutputType", 4, number(&PrintState::output_type), set_number(&PrintState::output_type, 1, 10)},
            {u"PrintColorType", 5, number(&PrintState::color_type), set_number(&PrintState::color_type, 1, 3)},
            {u"FrameSlides", 6, flag(&PrintState::frame_slides), set_flag(&PrintState::frame_slides)},
            {u"PrintComments", 7, flag(&PrintState::print_comments), set_flag(&PrintState::print_comments)},
            {u"PrintInBackground", 8, flag(&PrintState::in_background), set_flag(&PrintState::in_background)},
            {u"PrintHiddenSlides", 9, flag(&PrintState::print_hidden), set_flag(&PrintState::print_hidden)},
            {u"Collate", 10, flag(&PrintState::collate), set_flag(&PrintState::collate)},
            {u"NumberOfCopies", 11, number(&PrintState::copies), set_number(&PrintState::copies, 1, 9999)},
            {u"ActivePrinter", 12,
             win::getter([](S& s) { return s.p().printer.empty() ? host_settings().active_printer : s.p().printer; }),
             win::setter([](S& s, std::u16string name) {
                 // An empty name in the print state means that no printer was chosen, and the
                 // getter then answers with the host's active printer. An empty name is refused
                 // here so that it cannot be taken for a choice.
                 if (name.empty()) fail(E_INVALIDARG, u"PrintOptions.ActivePrinter : The printer name is empty.");
                 s.p().printer = name;
             })},
            {u"PrintToFile", 13, win::getter([](S& s) { return s.p().print_to_file; }),
             win::setter([](S& s, std::u16string v) { s.p().print_to_file = v; })},
        };
        return table;
    }
    PrintState& p() {
        // The result is dropped; the call is made so that whatever model() does or refuses happens
        // before the print state is touched. The table reaches PrintState through p() for that
        // reason.
        doc_->model();
        return doc_->print();
    }

protected:
    std::span<const VersionGate> gates() const override {
        // Each entry pairs a member name of the table above with a version number. The name must
        // match the table's spelling, and a member not listed has no gate from this class.
        static const VersionGate gates[] = {{u"PrintComments", 10}, {u"ActivePrinter", 10}};
        return gates;
    }

private:
    DocRef doc_;
};

// ---- Document properties ----

struct PropertyValue {
    std::u16string name;
    // Among the built-in properties only a date can end up empty. An empty text is still a string
    // value and reads without an error.
    _variant_t value;  // VT_EMPTY: PowerPoint has no value for it and fails the read
    long type = Office::msoPropertyTypeString;
};

// Builds the whole list anew from the model at each call. Callers address entries by position, so
// an entry added or dropped in the middle would shift the index of all that follow.
std::vector<PropertyValue> builtin_properties(const model::DocumentProperties& p) {
    auto text = [](std::u16string_view name, const std::u16string& v) {
        return PropertyValue{std::u16string(name), _variant_t(_bstr_t(v.c_str())), Office::msoPropertyTypeString};
    };
    auto number = [](std::u16string_view name, long v) {
        return PropertyValue{std::u16string(name), _variant_t(v), Office::msoPropertyTypeNumber};
    };
    auto date = [](std::u16string_view name, const std::string& v) {
        bool ok = false;
        double when = automation_date(v, &ok);
        // A stamp that automation_date cannot read, such as one for a deck never printed, leaves
        // the value empty but keeps the entry and its date type. Count and the positions of later
        // entries stay the same, and reading Value fails in DocumentPropertyObject.
        return PropertyValue{std::u16string(name), ok ? _variant_t(when, VT_DATE) : _variant_t(),
                             Office::msoPropertyTypeDate};
    };
    const model::CoreProperties& c = p.core;
    const model::AppProperties& a = p.app;
    // The order of Office's built-in property list (Item(1) is "Title").
    return {
        text(u"Title", c.title),
        text(u"Subject", c.subject),
        text(u"Author", c.creator),
        text(u"Keywords", c.keywords),
        text(u"Comments", c.description),
        text(u"Template", a.template_name),
        text(u"Last Author", c.last_modified_by),
        text(u"Revision Number", c.revision),
        text(u"Application Name", a.application),
        date(u"Last Print Date", c.last_printed),
        date(u"Creation Date", c.created),
        date(u"Last Save Time", c.modified),
        number(u"Total Editing Time", a.total_time),
        number(u"Number of Pages", 0),
        number(u"Number of Words", a.words),
        number(u"Number of Characters", 0),
        number(u"Security", 0),
        text(u"Category", c.category),
        text(u"Format", a.presentation_format),
        text(u"Manager", a.manager),
        text(u"Company", a.company),
        number(u"Number of Bytes", 0),
        number(u"Number of Lines", 0),
        number(u"Number of Paragraphs", a.paragraphs),
        number(u"Number of Slides", a.slides),
        number(u"Number of Notes", a.notes),
        number(u"Number of Hidden Slides", a.hidden_slides),
        number(u"Number of Multimedia Clips", a.multimedia_clips),
        text(u"Hyperlink Base", a.hyperlink_base),
        number(u"Number of Characters (with spaces)", 0),
        text(u"Content type", u""),
        text(u"Content status", c.content_status),
        text(u"Language", c.language),
        text(u"Document version", c.version),
    };
}

// Keeps the model's order, which is the order Item counts in. Each custom property yields exactly
// one entry, whatever its type.
std::vector<PropertyValue> custom_properties(const model::DocumentProperties& p) {
    std::vector<PropertyValue> out;
    for (const model::CustomProperty& c : p.custom) {
        using T = model::CustomValue::Type;
        // Starts out as a string property, so the default branch below needs to fill in only the
        // value.
        PropertyValue v{c.name, {}, Office::msoPropertyTypeString};
        switch (c.value.type) {
            case T::Int:
                v.value = _variant_t(long(c.value.integer));
                v.type = Office::msoPropertyTypeNumber;
                break;
            case T::Double:
                v.value = _variant_t(c.value.number);
                v.type = Office::msoPropertyTypeFloat;
                break;
            case T::Bool:
                v.value = _variant_t(c.value.boolean);
                v.type = Office::msoPropertyTypeBoolean;
                break;
            case T::Date: {
                bool ok = false;
                double when = automation_date(win::to_utf8(c.value.text), &ok);
                // Custom properties differ from built-in ones here: a date that cannot be read is
                // handed out as its original text, and the type changes to string with it. The
                // entry thus keeps a readable value, and Type matches what Value returns.
                v.value = ok ? _variant_t(when, VT_DATE) : _variant_t(_bstr_t(c.value.text.c_str()));
                v.type = ok ? Office::msoPropertyTypeDate : Office::msoPropertyTypeString;
                break;
            }
            default:
                v.value = _variant_t(_bstr_t(c.value.text.c_str()));
        }
        out.push_back(v);
    }
    return out;
}

// Holds a copy of one property, taken when Item was called. Later changes to the deck do not show
// through it; a new Item call is needed to see them. Value sits at id 0, the default member in COM
// automation, so a script may leave its name out.
class DocumentPropertyObject : public Automation<DocumentPropertyObject, Office::DocumentProperty> {
public:
    explicit DocumentPropertyObject(PropertyValue p) : p_(std::move(p)) {}
    static const win::DispatchTable<DocumentPropertyObject>& dispatch_table() {
        using S = DocumentPropertyObject;
        static const win::DispatchTable<S> table{
            {u"Name", 3, win::getter([](S& s) { return s.p_.name; })},
            {u"Value", 0, win::getter([](S& s) {
                 if (s.p_.value.vt == VT_EMPTY)
                     fail(E_FAIL, u"DocumentProperty.Value : The property " + s.p_.name + u" has no value.");
                 return s.p_.value;
             })},
            {u"Type", 4, win::getter([](S& s) { return s.p_.type; })},
        };
        return table;
    }

private:
    PropertyValue p_;
};

class DocumentPropertiesObject : public Automation<DocumentPropertiesObject, Office::DocumentProperties> {
public:
    // The flag picks the list for the object's whole life: true for the custom properties, false
    // for the built-in ones.
    DocumentPropertiesObject(DocRef doc, bool custom) : doc_(std::move(doc)), custom_(custom) {}
    static const win::DispatchTable<DocumentPropertiesObject>& dispatch_table() {
        using S = DocumentPropertiesObject;
        static const win::DispatchTable<S> table{
            {u"Count", 1, win::getter([](S& s) { return long(s.all().size()); })},
            {u"Item", 0, win::getter(&S::item), win::method(&S::item), win::params(u"Index")},
        };
        return table;
    }
    std::vector<PropertyValue> all() {
        const model::DocumentProperties& p = doc_->model().properties;
        return custom_ ? custom_properties(p) : builtin_properties(p);
    }
    IDispatchPtr item(const VARIANT* index) {
        // The list is built once and used for both the lookup and the result, so the position
        // found belongs to the very list it is read from.
        std::vector<PropertyValue> list = all();
        // A name is matched without regard to case and answered with its position from 1; 0 stands
        // for not found. "title" in the built-in list gives 1. Where two custom properties differ
        // only in case, the first one wins.
        long i = item_index(index, long(list.size()), u"DocumentProperties.Item", [&](std::u16string_view name) {
            for (size_t k = 0; k < list.size(); ++k)
                if (win::equal_no_case(list[k].name, name)) return long(k + 1);
            return 0L;
        });
        return (new DocumentPropertyObject(list[size_t(i - 1)]))->take();
    }

private:
    DocRef doc_;
    bool custom_;
};

// ---- Fonts ----

class UsedFontObject : public Automation<UsedFontObject, PowerPoint::Font> {
public:
    // The name and the embedded flag are fixed when Item creates the object, so it has no need of
    // the document afterwards.
    UsedFontObject(std::u16string name, bool embedded) : name_(std::move(name)), embedded_(embedded) {}
    static const win::DispatchTable<UsedFontObject>& dispatch_table() {
        using S = UsedFontObject;
        static const win::DispatchTable<S> table{
            {u"Name", 0, win::getter([](S& s) { return s.name_; })},
            {u"Embedded", 1, win::getter([](S& s) { return tri(s.embedded_); })},
            {u"Embeddable", 2, win::getter([](S&) { return tri(true); })},
        };
        return table;
    }

private:
    std::u16string name_;
    bool embedded_;
};

// There is no stored font list: Count and Item each walk the deck anew through names(). An index
// is therefore good only until the deck's text or themes change.
class FontsObject : public Automation<FontsObject, PowerPoint::Fonts> {
public:
    explicit FontsObject(DocRef doc) : doc_(std::move(doc)) {}
    static const win::DispatchTable<FontsObject>& dispatch_table() {
        using S = FontsObject;
        static const win::DispatchTable<S> table{
            {u"Count", 1, win::getter([](S& s) { return long(s.names().size()); })},
            {u"Item", 0, win::method(&S::item), win::getter(&S::item), win::params(u"Index")},
        };
        return table;
    }
    // The faces the deck uses: the theme fonts and every face a run names.
    std::vector<std::string> names() {
        model::Presentation& deck = doc_->model();
        std::vector<std::string> out;
        auto add = [&](const std::string& face) {
            // A face starting with '+' is a reference to a theme font, such as "+mn-lt", not a
            // face of its own; the theme's real faces are added separately. Names are compared
            // exactly, and the first mention sets the position in the list.
            if (!face.empty() && face[0] != '+' && std::find(out.begin(), out.end(), face) == out.end())
                out.push_back(face);
        };
        for (auto& m : deck.masters)
            if (m->theme_part) {
                // Theme fonts go in first, heading before body for each master, so they come
                // before the faces that are found in runs only.
                add(m->theme_part->major_font.latin);
                add(m->theme_part->minor_font.latin);
            }
        auto scan = [&](model::SlideBase& sheet) {
            sheet.for_each_shape([&](const model::Shape& s) {
                // Shapes without a text body have no runs to look at. A run that names no Latin
                // face adds nothing.
                if (!s.text) return;
                for (auto& p : s.text->paragraphs)
                    for (auto& r : p.runs)
                        if (r.props.latin_font) add(*r.props.latin_font);
            });
        };
        // Only the slides' own shapes are scanned. Masters contribute through their theme fonts
        // above, and a face named only by a run on a master or layout does not enter the list.
        for (auto& s : deck.slides) scan(*s);
        return out;
    }
    IDispatchPtr item(const VARIANT* index) {
        std::vector<std::string> list = names();
        long i = item_index(index, long(list.size()), u"Fonts.Item", [&](std::u16string_view name) {
            for (size_t k = 0; k < list.size(); ++k)
                if (win::equal_no_case(u16(list[k]), name)) return long(k + 1);
            return 0L;
        });
        // Relies on item_index giving a position from 1 to the list's size. The face is a
        // reference into the local list, which lives until the new object has copied the name.
        const std::string& face = list[size_t(i - 1)];
        const auto& embedded = doc_->model().embedded_fonts;
        // Embedding is looked up by exact name, unlike the lookup by index above, which ignores
        // case.
        return (new UsedFontObject(u16(face), std::find(embedded.begin(), embedded.end(), face) != embedded.end()))
            ->take();
    }

private:
    DocRef doc_;
};

}  // namespace

// These factories are the way into the classes above, which are local to this file. Each call
// makes a new object; the shared state is in the document.
IDispatchPtr page_setup_object(const DocRef& doc) { return (new PageSetupObject(doc))->take(); }
IDispatchPtr print_options_object(const DocRef& doc) { return (new PrintOptionsObject(doc))->take(); }
IDispatchPtr document_properties_object(const DocRef& doc, bool custom) {
    return (new DocumentPropertiesObject(doc, custom))->take();
}
IDispatchPtr fonts_object(const DocRef& doc) { return (new FontsObject(doc))->take(); }

}  // namespace powerpoint::om
