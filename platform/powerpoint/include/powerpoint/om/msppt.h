// PowerPoint's object model as its clients import it: the dual interfaces
// with PowerPoint's interface ids, their smart pointers (XxxPtr) and the
// wrappers of a type-library import. Raw members are get_Xxx / put_Xxx /
// raw_Xxx returning HRESULT; the wrappers GetXxx / PutXxx / Xxx raise
// _com_error. Every object also answers IDispatch by name with the same
// members (and more: the ones clients only reach by name).
//
// Booleans are MsoTriState (-1 true) where PowerPoint declares them so, and
// colours are BGR longs as the RGB macro builds them.
#pragma once

#include "powerpoint/om/enums.h"
#include "powerpoint/om/office.h"

namespace PowerPoint {

using namespace Office;

// One row per interface, expanded three times below: to declare the struct, to bind its id and to
// define its smart pointer. A new interface needs a row here and a struct body further down, and
// the row's name must match the struct exactly, leading underscore included. The ids are what
// QueryInterface compares, so a wrong digit compiles and shows up only when a client asks for that
// interface. Each row but the last needs its trailing backslash.
#define PPT_INTERFACES(X)                                          \
    X(_Application, "91493442-5A91-11CF-8700-00AA0060263B")        \
    X(Presentations, "91493462-5A91-11CF-8700-00AA0060263B")       \
    X(_Presentation, "9149349D-5A91-11CF-8700-00AA0060263B")       \
    X(DocumentWindows, "91493455-5A91-11CF-8700-00AA0060263B")     \
    X(DocumentWindow, "91493457-5A91-11CF-8700-00AA0060263B")      \
    X(View, "91493458-5A91-11CF-8700-00AA0060263B")                \
    X(Selection, "91493454-5A91-11CF-8700-00AA0060263B")           \
    X(Panes, "914934D9-5A91-11CF-8700-00AA0060263B")               \
    X(Pane, "914934DA-5A91-11CF-8700-00AA0060263B")                \
    X(Slides, "91493469-5A91-11CF-8700-00AA0060263B")              \
    X(_Slide, "9149346A-5A91-11CF-8700-00AA0060263B")              \
    X(SlideRange, "9149346B-5A91-11CF-8700-00AA0060263B")          \
    X(_Master, "9149346C-5A91-11CF-8700-00AA0060263B")             \
    X(Designs, "914934D6-5A91-11CF-8700-00AA0060263B")             \
    X(Design, "914934D7-5A91-11CF-8700-00AA0060263B")              \
    X(CustomLayouts, "914934F8-5A91-11CF-8700-00AA0060263B")       \
    X(CustomLayout, "914934F9-5A91-11CF-8700-00AA0060263B")        \
    X(PageSetup, "91493466-5A91-11CF-8700-00AA0060263B")           \
    X(PrintOptions, "9149345D-5A91-11CF-8700-00AA0060263B")        \
    X(PrintRanges, "9149345E-5A91-11CF-8700-00AA0060263B")         \
    X(PrintRange, "9149345F-5A91-11CF-8700-00AA0060263B")          \
    X(Fonts, "91493467-5A91-11CF-8700-00AA0060263B")               \
    X(HeaderFooter, "91493473-5A91-11CF-8700-00AA0060263B")        \
    X(HeadersFooters, "91493474-5A91-11CF-8700-00AA0060263B")      \
    X(SlideShowTransition, "91493471-5A91-11CF-8700-00AA0060263B") \
    X(Shapes, "91493475-5A91-11CF-8700-00AA0060263B")              \
    X(Placeholders, "91493476-5A91-11CF-8700-00AA0060263B")        \
    X(PlaceholderFormat, "91493477-5A91-11CF-8700-00AA0060263B")   \
    X(Shape, "91493479-5A91-11CF-8700-00AA0060263B")               \
    X(ShapeRange, "9149347A-5A91-11CF-8700-00AA0060263B")          \
    X(GroupShapes, "91493486-5A91-11CF-8700-00AA0060263B")         \
    X(Tags, "914934B9-5A91-11CF-8700-00AA0060263B")                \
    X(ColorFormat, "9149347D-5A91-11CF-8700-00AA0060263B")         \
    X(FillFormat, "9149347E-5A91-11CF-8700-00AA0060263B")          \
    X(LineFormat, "9149347F-5A91-11CF-8700-00AA0060263B")          \
    X(ShadowFormat, "91493480-5A91-11CF-8700-00AA0060263B")        \
    X(ThreeDFormat, "91493481-5A91-11CF-8700-00AA0060263B")        \
    X(PictureFormat, "91493482-5A91-11CF-8700-00AA0060263B")       \
    X(TextEffectFormat, "91493483-5A91-11CF-8700-00AA0060263B")    \
    X(TextFrame, "91493484-5A91-11CF-8700-00AA0060263B")           \
    X(OLEFormat, "9149348B-5A91-11CF-8700-00AA0060263B")           \
    X(LinkFormat, "9149348C-5A91-11CF-8700-00AA0060263B")          \
    X(ActionSettings, "91493488-5A91-11CF-8700-00AA0060263B")      \
    X(ActionSetting, "91493489-5A91-11CF-8700-00AA0060263B")       \
    X(Hyperlinks, "91493464-5A91-11CF-8700-00AA0060263B")          \
    X(Hyperlink, "91493465-5A91-11CF-8700-00AA0060263B")           \
    X(SoundEffect, "9149348E-5A91-11CF-8700-00AA0060263B")         \
    X(AnimationSettings, "9149348F-5A91-11CF-8700-00AA0060263B")   \
    X(TextRange, "91493490-5A91-11CF-8700-00AA0060263B")           \
    X(Font, "91493495-5A91-11CF-8700-00AA0060263B")                \
    X(ParagraphFormat, "91493496-5A91-11CF-8700-00AA0060263B")     \
    X(BulletFormat, "91493497-5A91-11CF-8700-00AA0060263B")        \
    X(Table, "914934C3-5A91-11CF-8700-00AA0060263B")               \
    X(Columns, "914934C4-5A91-11CF-8700-00AA0060263B")             \
    X(Column, "914934C5-5A91-11CF-8700-00AA0060263B")              \
    X(Rows, "914934C6-5A91-11CF-8700-00AA0060263B")                \
    X(Row, "914934C7-5A91-11CF-8700-00AA0060263B")                 \
    X(CellRange, "914934C8-5A91-11CF-8700-00AA0060263B")           \
    X(Cell, "914934C9-5A91-11CF-8700-00AA0060263B")                \
    X(Borders, "914934CA-5A91-11CF-8700-00AA0060263B")             \
    X(Comments, "914934D4-5A91-11CF-8700-00AA0060263B")            \
    X(Comment, "914934D5-5A91-11CF-8700-00AA0060263B")             \
    X(TimeLine, "914934DC-5A91-11CF-8700-00AA0060263B")            \
    X(Sequence, "914934DE-5A91-11CF-8700-00AA0060263B")            \
    X(Effect, "914934DF-5A91-11CF-8700-00AA0060263B")              \
    X(Timing, "914934E0-5A91-11CF-8700-00AA0060263B")              \
    X(EffectParameters, "914934E1-5A91-11CF-8700-00AA0060263B")

// The interfaces refer to one another in circles: _Application hands out a _Presentation, which
// hands back its _Application. No order of the struct bodies could satisfy that, so the names are
// all declared first; a pointer to an incomplete type is enough for the signatures.
#define PPT_FORWARD_(Name, Id) struct Name;
PPT_INTERFACES(PPT_FORWARD_)
#undef PPT_FORWARD_

}  // namespace PowerPoint

// Expanded at global scope, outside the namespace, which is why the name is spelled
// PowerPoint::Name. It has to come before the smart pointers, since their typedefs call uuid_of on
// the same names.
#define PPT_UUID_(Name, Id) WIN_DECLARE_UUID(PowerPoint::Name, Id);
PPT_INTERFACES(PPT_UUID_)
#undef PPT_UUID_

namespace PowerPoint {

// Gives each interface its XxxPtr, keeping any underscore: _Slide yields _SlidePtr. The typedefs
// precede the struct bodies because the inline wrappers there return these pointers by value.
// Assigning from a different interface's pointer makes the smart pointer query for the id bound
// above.
#define PPT_PTR_(Name, Id) _COM_SMARTPTR_TYPEDEF(Name, uuid_of<Name>());
PPT_INTERFACES(PPT_PTR_)
#undef PPT_PTR_

// ---- Application, windows and views ----

struct _Application : IDispatch {
    // Accessors carry a get or put prefix, so a property may share its name with a type, as
    // Presentations and CommandBars do here, without hiding that type. Methods get a wrapper under
    // their bare name and do hide it; Table shows the consequence.
    OM_GET(BSTR, Name)
    OM_GET(BSTR, Version)
    OM_GET(BSTR, Path)
    OM_GET(long, HWND)
    OM_GET(_Presentation*, ActivePresentation)
    OM_GET(DocumentWindow*, ActiveWindow)
    OM_GET(DocumentWindows*, Windows)
    OM_GET(Presentations*, Presentations)
    OM_GET(CommandBars*, CommandBars)
    OM_GET(LanguageSettings*, LanguageSettings)
    OM_GET1(FileDialog*, FileDialog, MsoFileDialogType, Type)
    OM_PROP(BSTR, ActivePrinter)
    OM_PROP(MsoTriState, Visible)
    OM_PROP(long, DisplayAlerts)
    OM_ACTION(Quit)
    // The changes that follow form a new undo entry, apart from those before.
    OM_ACTION(StartNewUndoEntry)
};

// The hand-written pairs in this header, such as raw_Open and Open, exist where a wrapper has
// default arguments or takes several parameters. The raw half is virtual with a working body, so
// an object that answers the name through IDispatch need not override it.
struct Presentations : IDispatch {
    OM_GET(long, Count)
    OM_CALL1(_Presentation*, Item, VARIANT, Index)
    // Open(FileName, ReadOnly, Untitled, WithWindow)
    virtual HRESULT STDMETHODCALLTYPE raw_Open(BSTR FileName, MsoTriState ReadOnly, MsoTriState Untitled,
                                               MsoTriState WithWindow, _Presentation** out) {
        // The string is the name the object is asked for, so it must match the member exactly; a
        // typing error compiles and fails only at run time. The result pointer goes ahead of the
        // arguments here, although it is last in the signature, because the argument list varies
        // in length.
        return om_forward::call(this, u"Open", DISPATCH_METHOD, out, FileName, ReadOnly, Untitled, WithWindow);
    }
    // With only a file name this asks for a writable, titled presentation in a window: msoFalse,
    // msoFalse, msoTrue. Code that works in the background has to pass msoFalse for WithWindow
    // itself, which means spelling out the two arguments before it.
    _PresentationPtr Open(const _bstr_t& FileName, MsoTriState ReadOnly = msoFalse, MsoTriState Untitled = msoFalse,
                          MsoTriState WithWindow = msoTrue) {
        _Presentation* out = nullptr;
        // A failing HRESULT raises _com_error here, before the result is wrapped, so a caller
        // never receives a pointer from a failed call.
        om_forward::check(raw_Open(FileName, ReadOnly, Untitled, WithWindow, &out), this);
        // The false tells the smart pointer not to AddRef: the call already returned a reference
        // that the caller owns, and the pointer takes that one over. With true the count would be
        // one too high and the presentation would never be released. The other hand-written
        // wrappers that return an object do the same.
        return _PresentationPtr(out, false);
    }
};

struct DocumentWindows : IDispatch {
    OM_GET(long, Count)
    OM_CALL1(DocumentWindow*, Item, long, Index)
};

struct DocumentWindow : IDispatch {
    OM_PROP(PpViewType, ViewType)
    OM_GET(BSTR, Caption)
    OM_GET(View*, View)
    OM_GET(Selection*, Selection)
    OM_GET(Panes*, Panes)
    OM_GET(_Presentation*, Presentation)
    OM_GET(long, HWND)
    OM_ACTION(Activate)
};

struct View : IDispatch {
    // The slide on view comes back as a bare IDispatch because a view may show a slide, a master
    // or a layout, and _Slide, _Master and CustomLayout share no closer base. Callers query for
    // the interface they expect and must cope with not getting it.
    OM_GET(PpViewType, Type)
    OM_GET(IDispatch*, Slide)
    OM_ACTION1(GotoSlide, long, Index)
    OM_PROP(long, Zoom)
};

struct Panes : IDispatch {
    OM_GET(long, Count)
    OM_CALL1(Pane*, Item, long, Index)
};

struct Pane : IDispatch {
    OM_GET(PpViewType, ViewType)
    OM_GET(MsoTriState, Active)
    OM_ACTION(Activate)
};

struct Selection : IDispatch {
    // Type tells which of the three ranges is worth asking for, so read it first. The selection
    // belongs to one window and is reached through DocumentWindow.
    OM_GET(PpSelectionType, Type)
    OM_GET(SlideRange*, SlideRange)
    OM_GET(ShapeRange*, ShapeRange)
    OM_GET(TextRange*, TextRange)
    OM_ACTION(Unselect)
};

// ---- Presentation ----

struct _Presentation : IDispatch {
    // Members that return an object hand out a live part of the presentation, so changes go
    // through the returned object, as in GetPageSetup()->PutSlideWidth(720). The two property
    // collections are typed only as IDispatch, so their members are reached by name.
    OM_GET(BSTR, Name)
    OM_GET(BSTR, FullName)
    OM_GET(BSTR, Path)
    OM_PROP(MsoTriState, Saved)
    OM_GET(MsoTriState, ReadOnly)
    OM_GET(Slides*, Slides)
    OM_GET(PageSetup*, PageSetup)
    OM_GET(PrintOptions*, PrintOptions)
    OM_GET(_Master*, SlideMaster)
    OM_GET(_Master*, TitleMaster)
    OM_GET(MsoTriState, HasTitleMaster)
    OM_GET(_Master*, NotesMaster)
    OM_GET(Designs*, Designs)
    OM_GET(Fonts*, Fonts)
    OM_GET(Tags*, Tags)
    OM_GET(DocumentWindows*, Windows)
    OM_GET(IDispatch*, BuiltInDocumentProperties)
    OM_GET(IDispatch*, CustomDocumentProperties)
    OM_GET(_Application*, Application)
    OM_ACTION(Save)
    // SaveAs(FileName, FileFormat, EmbedTrueTypeFonts)
    virtual HRESULT STDMETHODCALLTYPE raw_SaveAs(BSTR FileName, PpSaveAsFileType FileFormat,
                                                 MsoTriState EmbedTrueTypeFonts) {
        // There is no result to collect, so the variant without an out pointer or a dispatch flag
        // is used; only the HRESULT comes back.
        return om_forward::call_void(this, u"SaveAs", FileName, FileFormat, EmbedTrueTypeFonts);
    }
    // The mixed default for EmbedTrueTypeFonts (-2) is neither yes nor no, so a caller who leaves
    // it out expresses no choice, which is different from passing msoFalse.
    void SaveAs(const _bstr_t& FileName, PpSaveAsFileType FileFormat = ppSaveAsDefault,
                MsoTriState EmbedTrueTypeFonts = msoTriStateMixed) {
        om_forward::check(raw_SaveAs(FileName, FileFormat, EmbedTrueTypeFonts), this);
    }
    OM_ACTION(Close)
    // Names the changes since the last new undo entry, which one Undo then
    // takes back together.
    OM_ACTION1(SetUndoText, BSTR, Text)
    // PrintOut(From, To, PrintToFile, Copies, Collate)
    virtual HRESULT STDMETHODCALLTYPE raw_PrintOut(long From, long To, BSTR PrintToFile, long Copies,
                                                   MsoTriState Collate) {
        return om_forward::call_void(this, u"PrintOut", From, To, PrintToFile, Copies, Collate);
    }
    // The defaults are values no real request would use: slides count from 1, so -1 names none,
    // and 0 copies or an empty file name ask for nothing. They still travel as ordinary arguments:
    // PrintOut(2, 4) sends 2, 4, an empty name, 0 and the mixed state. Whatever answers the call
    // has to recognise them as "not given".
    void PrintOut(long From = -1, long To = -1, const _bstr_t& PrintToFile = _bstr_t(), long Copies = 0,
                  MsoTriState Collate = msoTriStateMixed) {
        // The print handler's failure code surfaces here as a _com_error. A process that never set
        // a handler gets E_NOTIMPL this way, so callers that can run without a printing layer
        // should be ready to catch it.
        om_forward::check(raw_PrintOut(From, To, PrintToFile, Copies, Collate), this);
    }
};

// Sizes are in points, 72 to the inch, as elsewhere in PowerPoint's object model: a slide 10
// inches by 7.5 is 720 by 540.
struct PageSetup : IDispatch {
    OM_PROP(float, SlideWidth)
    OM_PROP(float, SlideHeight)
    OM_PROP(MsoOrientation, SlideOrientation)
    OM_PROP(long, FirstSlideNumber)
    OM_PROP(PpSlideSizeType, SlideSize)
};

// Start and End can be read but not set. To change a range, delete it and add another through
// PrintRanges.
struct PrintRange : IDispatch {
    OM_GET(long, Start)
    OM_GET(long, End)
    OM_ACTION(Delete)
};

struct PrintRanges : IDispatch {
    OM_GET(long, Count)
    OM_CALL1(PrintRange*, Item, long, Index)
    OM_CALL2(PrintRange*, Add, long, Start, long, End)
    OM_ACTION(ClearAll)
};

// These settings belong to the presentation and outlast a single PrintOut, whose arguments cover
// only the range, file, copies and collation. ActivePrinter exists on _Application too, but the
// print job takes its printer from the one here.
struct PrintOptions : IDispatch {
    OM_PROP(PpPrintRangeType, RangeType)
    OM_GET(PrintRanges*, Ranges)
    OM_PROP(MsoTriState, FitToPage)
    OM_PROP(PpPrintOutputType, OutputType)
    OM_PROP(PpPrintColorType, PrintColorType)
    OM_PROP(MsoTriState, FrameSlides)
    OM_PROP(MsoTriState, PrintComments)
    OM_PROP(MsoTriState, PrintInBackground)
    OM_PROP(MsoTriState, PrintHiddenSlides)
    OM_PROP(MsoTriState, Collate)
    OM_PROP(long, NumberOfCopies)
    OM_PROP(BSTR, ActivePrinter)
    OM_PROP(BSTR, PrintToFile)
};

struct Fonts : IDispatch {
    OM_GET(long, Count)
    OM_CALL1(Font*, Item, VARIANT, Index)
};

// ---- Slides, masters, layouts, designs ----

struct Slides : IDispatch {
    // Item goes by current position, which shifts when slides are added, removed or moved.
    // FindBySlideID goes by an id that stays with the slide, so keep the id, not the index, across
    // edits.
    OM_GET(long, Count)
    OM_CALL1(_Slide*, Item, VARIANT, Index)
    OM_CALL1(_Slide*, FindBySlideID, long, SlideID)
    OM_CALL2(_Slide*, Add, long, Index, PpSlideLayout, Layout)
    OM_CALL1(SlideRange*, Range, VARIANT, Index)
};

// Shared by _Slide, SlideRange, _Master and CustomLayout. Each derives straight from IDispatch, so
// the members are repeated in each by this macro instead of being inherited, and there is no
// common sheet type to cast to. An edit here changes all four interfaces and moves the members
// that follow in each, so everything built against this header must be rebuilt together.
#define PPT_SHEET_MEMBERS_                  \
    OM_GET(BSTR, Name)                      \
    OM_GET(Shapes*, Shapes)                 \
    OM_GET(HeadersFooters*, HeadersFooters) \
    OM_GET(IDispatch*, Background)          \
    OM_GET(TimeLine*, TimeLine)             \
    OM_GET(Hyperlinks*, Hyperlinks)         \
    OM_GET(Design*, Design)                 \
    OM_GET(IDispatch*, Parent)

// NotesPage is a SlideRange rather than a _Slide, so the notes' shapes are reached through that
// range's own GetShapes. SlideIndex is the position in the deck, while SlideNumber is the number
// displayed and follows PageSetup's FirstSlideNumber; the two differ as soon as numbering does not
// start at 1.
struct _Slide : IDispatch {
    PPT_SHEET_MEMBERS_
    OM_GET(long, SlideIndex)
    OM_GET(long, SlideID)
    OM_GET(long, SlideNumber)
    OM_PROP(PpSlideLayout, Layout)
    OM_PROP(MsoTriState, DisplayMasterShapes)
    OM_GET(_Master*, Master)
    OM_GET(CustomLayout*, CustomLayout)
    OM_GET(SlideShowTransition*, SlideShowTransition)
    OM_GET(SlideRange*, NotesPage)
    OM_GET(Comments*, Comments)
    OM_GET(Tags*, Tags)
    OM_ACTION(Select)
    OM_ACTION(Delete)
    OM_CALL0(SlideRange*, Duplicate)
};

// Acts both as a collection, with Count and Item, and as a slide, with the sheet members and
// SlideIndex. The slide-like members have a single clear answer only when the range holds one
// slide; for more, walk the items.
struct SlideRange : IDispatch {
    PPT_SHEET_MEMBERS_
    OM_GET(long, Count)
    OM_CALL1(_Slide*, Item, VARIANT, Index)
    OM_GET(long, SlideIndex)
    OM_GET(long, SlideID)
    OM_GET(_Master*, Master)
    OM_GET(SlideShowTransition*, SlideShowTransition)
    OM_ACTION(Select)
    OM_ACTION(Delete)
};

// One type serves the slide, title and notes masters that _Presentation hands out, so the
// interface alone does not tell which kind a caller holds.
struct _Master : IDispatch {
    PPT_SHEET_MEMBERS_
    OM_GET(float, Width)
    OM_GET(float, Height)
    OM_GET(CustomLayouts*, CustomLayouts)
};

struct CustomLayout : IDispatch {
    PPT_SHEET_MEMBERS_
    OM_GET(long, Index)
    OM_PROP(MsoTriState, DisplayMasterShapes)
    OM_GET(float, Width)
    OM_GET(float, Height)
};

struct CustomLayouts : IDispatch {
    OM_GET(long, Count)
    OM_CALL1(CustomLayout*, Item, VARIANT, Index)
};

#undef PPT_SHEET_MEMBERS_

struct Design : IDispatch {
    OM_GET(BSTR, Name)
    OM_GET(long, Index)
    OM_GET(_Master*, SlideMaster)
    OM_GET(_Master*, TitleMaster)
    OM_GET(MsoTriState, HasTitleMaster)
};

struct Designs : IDispatch {
    OM_GET(long, Count)
    OM_CALL1(Design*, Item, VARIANT, Index)
};

struct HeaderFooter : IDispatch {
    OM_PROP(MsoTriState, Visible)
    OM_PROP(BSTR, Text)
    OM_PROP(MsoTriState, UseFormat)
};

// The four parts share the HeaderFooter type, though UseFormat has meaning only for the date,
// where it chooses between an updating date and the fixed Text.
struct HeadersFooters : IDispatch {
    OM_GET(HeaderFooter*, DateAndTime)
    OM_GET(HeaderFooter*, SlideNumber)
    OM_GET(HeaderFooter*, Header)
    OM_GET(HeaderFooter*, Footer)
    OM_PROP(MsoTriState, DisplayOnTitleSlide)
};

// Whether a slide is hidden is kept here and not on _Slide, so code that skips hidden slides has
// to go through GetSlideShowTransition. AdvanceTime takes effect only while AdvanceOnTime is true,
// and advancing on a click is a separate switch, so both ways can be on together.
struct SlideShowTransition : IDispatch {
    OM_PROP(MsoTriState, Hidden)
    OM_PROP(PpEntryEffect, EntryEffect)
    OM_PROP(PpTransitionSpeed, Speed)
    OM_PROP(MsoTriState, AdvanceOnTime)
    OM_PROP(MsoTriState, AdvanceOnClick)
    OM_PROP(float, AdvanceTime)
    OM_PROP(float, Duration)
};

// ---- Shapes and ranges ----

struct Shapes : IDispatch {
    OM_GET(long, Count)
    OM_CALL1(Shape*, Item, VARIANT, Index)
    // Range(Index): every shape when the index is left out.
    virtual HRESULT STDMETHODCALLTYPE raw_Range(VARIANT Index, ShapeRange** out) {
        return om_forward::call(this, u"Range", DISPATCH_METHOD, out, Index);
    }
    // Written out by hand so that the index can be left out. The default stands for an omitted
    // argument, which is not the same as an empty _variant_t: Range() asks for every shape,
    // whereas an empty variant is an index that was given.
    ShapeRangePtr Range(const _variant_t& Index = om_forward::missing()) {
        ShapeRange* out = nullptr;
        om_forward::check(raw_Range(Index, &out), this);
        return ShapeRangePtr(out, false);
    }
    OM_GET(Shape*, Title)
    OM_GET(MsoTriState, HasTitle)
    OM_GET(Placeholders*, Placeholders)
    virtual HRESULT STDMETHODCALLTYPE raw_AddLine(float BeginX, float BeginY, float EndX, float EndY, Shape** out) {
        return om_forward::call(this, u"AddLine", DISPATCH_METHOD, out, BeginX, BeginY, EndX, EndY);
    }
    ShapePtr AddLine(float BeginX, float BeginY, float EndX, float EndY) {
        Shape* out = nullptr;
        om_forward::check(raw_AddLine(BeginX, BeginY, EndX, EndY, &out), this);
        return ShapePtr(out, false);
    }
    // AddPicture(FileName, LinkToFile, SaveWithDocument, Left, Top, Width, Height); -1 sizes keep the picture's.
    virtual HRESULT STDMETHODCALLTYPE raw_AddPicture(BSTR FileName, MsoTriState LinkToFile,
                                                     MsoTriState SaveWithDocument, float Left, float Top, float Width,
                                                     float Height, Shape** out) {
        return om_forward::call(this, u"AddPicture", DISPATCH_METHOD, out, FileName, LinkToFile, SaveWithDocument, Left,
                                Top, Width, Height);
    }
    // Only the size may be left out. Linking and embedding have no default, so the caller has to
    // decide whether the picture lives in the file, outside it or both.
    ShapePtr AddPicture(const _bstr_t& FileName, MsoTriState LinkToFile, MsoTriState SaveWithDocument, float Left,
                        float Top, float Width = -1, float Height = -1) {
        Shape* out = nullptr;
        om_forward::check(raw_AddPicture(FileName, LinkToFile, SaveWithDocument, Left, Top, Width, Height, &out), this);
        return ShapePtr(out, false);
    }
    virtual HRESULT STDMETHODCALLTYPE raw_AddTextbox(MsoTextOrientation Orientation, float Left, float Top, float Width,
                                                     float Height, Shape** out) {
        return om_forward::call(this, u"AddTextbox", DISPATCH_METHOD, out, Orientation, Left, Top, Width, Height);
    }
    ShapePtr AddTextbox(MsoTextOrientation Orientation, float Left, float Top, float Width, float Height) {
        Shape* out = nullptr;
        om_forward::check(raw_AddTextbox(Orientation, Left, Top, Width, Height, &out), this);
        return ShapePtr(out, false);
    }
    // Returns a range because one paste can bring in several shapes. It is the counterpart of
    // Shape's Copy, which returns nothing and leaves its result on the clipboard.
    OM_CALL0(ShapeRange*, Paste)
    OM_GET(IDispatch*, Parent)
};

struct Placeholders : IDispatch {
    OM_GET(long, Count)
    OM_CALL1(Shape*, Item, long, Index)
};

struct PlaceholderFormat : IDispatch {
    OM_GET(PpPlaceholderType, Type)
};

// Shared by Shape and ShapeRange, which have no common base beyond IDispatch, so an edit here
// changes both. HasTextFrame and HasTable are there to be asked before TextFrame and Table, since
// not each shape has them. Duplicate and Ungroup return a ShapeRange even when called on a single
// Shape.
#define PPT_SHAPE_MEMBERS_                        \
    OM_GET(MsoShapeType, Type)                    \
    OM_PROP(BSTR, Name)                           \
    OM_GET(long, Id)                              \
    OM_PROP(MsoTriState, Visible)                 \
    OM_PROP(float, Left)                          \
    OM_PROP(float, Top)                           \
    OM_PROP(float, Width)                         \
    OM_PROP(float, Height)                        \
    OM_PROP(float, Rotation)                      \
    OM_PROP(MsoTriState, LockAspectRatio)         \
    OM_GET(long, ZOrderPosition)                  \
    OM_ACTION1(ZOrder, MsoZOrderCmd, ZOrderCmd)   \
    OM_CALL0(ShapeRange*, Duplicate)              \
    OM_ACTION(Copy)                               \
    OM_ACTION(Delete)                             \
    OM_CALL0(ShapeRange*, Ungroup)                \
    OM_GET(GroupShapes*, GroupItems)              \
    OM_PROP(MsoAutoShapeType, AutoShapeType)      \
    OM_PROP(BSTR, AlternativeText)                \
    OM_PROP(BSTR, Title)                          \
    OM_GET(Tags*, Tags)                           \
    OM_GET(PlaceholderFormat*, PlaceholderFormat) \
    OM_GET(MsoTriState, HasTextFrame)             \
    OM_GET(TextFrame*, TextFrame)                 \
    OM_GET(MsoTriState, HasTable)                 \
    OM_GET(Table*, Table)                         \
    OM_GET(FillFormat*, Fill)                     \
    OM_GET(LineFormat*, Line)                     \
    OM_GET(ShadowFormat*, Shadow)                 \
    OM_GET(ThreeDFormat*, ThreeD)                 \
    OM_GET(PictureFormat*, PictureFormat)         \
    OM_GET(TextEffectFormat*, TextEffect)         \
    OM_GET(OLEFormat*, OLEFormat)                 \
    OM_GET(LinkFormat*, LinkFormat)               \
    OM_GET(PpMediaType, MediaType)                \
    OM_GET(ActionSettings*, ActionSettings)       \
    OM_GET(AnimationSettings*, AnimationSettings) \
    OM_ACTION(Select)                             \
    OM_GET(IDispatch*, Parent)

struct Shape : IDispatch {
    PPT_SHAPE_MEMBERS_
    OM_GET(Shape*, ParentGroup)
};

// Group and Regroup are found only here, because they turn several shapes into one and so return a
// Shape; Ungroup goes the other way and returns a range. As with SlideRange, a property read over
// several shapes may have no single value, so use Item where they can differ.
struct ShapeRange : IDispatch {
    PPT_SHAPE_MEMBERS_
    OM_GET(long, Count)
    OM_CALL1(Shape*, Item, VARIANT, Index)
    OM_CALL0(Shape*, Regroup)
    OM_CALL0(Shape*, Group)
    // Export(PathName, Filter, ScaleWidth, ScaleHeight, ExportMode)
    virtual HRESULT STDMETHODCALLTYPE raw_Export(BSTR PathName, long Filter, long ScaleWidth, long ScaleHeight,
                                                 long ExportMode) {
        return om_forward::call_void(this, u"Export", PathName, Filter, ScaleWidth, ScaleHeight, ExportMode);
    }
    // Filter has no default, so the output format is always the caller's choice. Nothing is
    // returned: a failed export is reported only by the _com_error.
    void Export(const _bstr_t& PathName, long Filter, long ScaleWidth = 0, long ScaleHeight = 0, long ExportMode = 1) {
        om_forward::check(raw_Export(PathName, Filter, ScaleWidth, ScaleHeight, ExportMode), this);
    }
};

#undef PPT_SHAPE_MEMBERS_

struct GroupShapes : IDispatch {
    OM_GET(long, Count)
    OM_CALL1(Shape*, Item, VARIANT, Index)
    OM_CALL1(ShapeRange*, Range, VARIANT, Index)
};

// Item looks a value up by tag name, while Name and Value go by position and serve to list the
// tags. Delete takes a name but shifts the positions after it, so a loop that deletes should run
// from Count down to 1.
struct Tags : IDispatch {
    OM_GET(long, Count)
    OM_CALL1(BSTR, Item, BSTR, Name)
    OM_CALL1(BSTR, Name, long, Index)
    OM_CALL1(BSTR, Value, long, Index)
    OM_ACTION1(Delete, BSTR, Name)
    virtual HRESULT STDMETHODCALLTYPE raw_Add(BSTR Name, BSTR Value) {
        return om_forward::call_void(this, u"Add", Name, Value);
    }
    void Add(const _bstr_t& Name, const _bstr_t& Value) { om_forward::check(raw_Add(Name, Value), this); }
};

// ---- Formats ----

struct ColorFormat : IDispatch {
    // Red sits in the low byte: RGB(255, 128, 0) is 255 + 128 * 256 = 33023, or 0x0080FF. A colour
    // written in web order must have its red and blue swapped first. RGB fixes a colour, while
    // SchemeColor refers to one of the scheme's.
    OM_PROP(long, RGB)
    OM_GET(long, Type)
    OM_PROP(long, SchemeColor)
};

// ForeColor and BackColor have no setter; change them through the object returned, as in
// GetForeColor()->PutRGB(255). Transparency runs from 0 for opaque to 1 for clear.
struct FillFormat : IDispatch {
    OM_PROP(MsoTriState, Visible)
    OM_GET(MsoFillType, Type)
    OM_GET(ColorFormat*, ForeColor)
    OM_GET(ColorFormat*, BackColor)
    OM_PROP(float, Transparency)
    OM_ACTION(Solid)
};

// Serves shape outlines and also table borders, since Borders hands out this same type. The
// arrowhead members make sense only for open lines.
struct LineFormat : IDispatch {
    OM_PROP(MsoTriState, Visible)
    OM_PROP(float, Weight)
    OM_PROP(MsoLineDashStyle, DashStyle)
    OM_PROP(MsoLineStyle, Style)
    OM_GET(ColorFormat*, ForeColor)
    OM_GET(ColorFormat*, BackColor)
    OM_PROP(float, Transparency)
    OM_PROP(MsoArrowheadStyle, BeginArrowheadStyle)
    OM_PROP(MsoArrowheadLength, BeginArrowheadLength)
    OM_PROP(MsoArrowheadWidth, BeginArrowheadWidth)
    OM_PROP(MsoArrowheadStyle, EndArrowheadStyle)
    OM_PROP(MsoArrowheadLength, EndArrowheadLength)
    OM_PROP(MsoArrowheadWidth, EndArrowheadWidth)
    OM_PROP(MsoPatternType, Pattern)
};

struct ShadowFormat : IDispatch {
    OM_PROP(MsoTriState, Visible)
    OM_PROP(float, OffsetX)
    OM_PROP(float, OffsetY)
    OM_PROP(float, Transparency)
    OM_GET(ColorFormat*, ForeColor)
};

struct ThreeDFormat : IDispatch {
    OM_PROP(MsoTriState, Visible)
};

struct PictureFormat : IDispatch {
    OM_PROP(float, Brightness)
    OM_PROP(float, Contrast)
    OM_PROP(float, CropLeft)
    OM_PROP(float, CropTop)
    OM_PROP(float, CropRight)
    OM_PROP(float, CropBottom)
};

struct TextEffectFormat : IDispatch {
    OM_PROP(BSTR, Text)
    OM_PROP(BSTR, FontName)
    OM_PROP(float, FontSize)
};

// Object is the embedded document's own automation object, whose interface depends on the program
// that made it, hence the bare IDispatch. ProgID tells which program that is and should be checked
// before calling into it.
struct OLEFormat : IDispatch {
    OM_GET(BSTR, ProgID)
    OM_GET(IDispatch*, Object)
    OM_ACTION1(DoVerb, long, Index)
};

struct LinkFormat : IDispatch {
    OM_PROP(BSTR, SourceFullName)
    OM_ACTION(Update)
};

struct Hyperlink : IDispatch {
    OM_GET(long, Type)
    OM_PROP(BSTR, Address)
    OM_PROP(BSTR, SubAddress)
    OM_PROP(BSTR, TextToDisplay)
    OM_PROP(BSTR, ScreenTip)
    OM_ACTION(Delete)
};

struct Hyperlinks : IDispatch {
    OM_GET(long, Count)
    OM_CALL1(Hyperlink*, Item, long, Index)
};

struct SoundEffect : IDispatch {
    OM_GET(BSTR, Name)
    OM_GET(long, Type)
};

// Action says what happens, and the other members supply the details: Hyperlink for a jump, Run
// for a macro or program name. Read Action first, as the others matter only for the matching kind.
struct ActionSetting : IDispatch {
    OM_PROP(PpActionType, Action)
    OM_GET(Hyperlink*, Hyperlink)
    OM_PROP(BSTR, Run)
    OM_GET(SoundEffect*, SoundEffect)
    OM_PROP(MsoTriState, ShowAndReturn)
};

// Indexed by the mouse event, click or hover, and not by a running position, so one shape or text
// range can carry a different action for each.
struct ActionSettings : IDispatch {
    OM_GET(long, Count)
    OM_CALL1(ActionSetting*, Item, PpMouseActivation, Index)
};

// The older, per-shape view of animation, and the writable one: its members can be set, whereas
// TimeLine and the objects below it offer only getters here.
struct AnimationSettings : IDispatch {
    OM_PROP(MsoTriState, Animate)
    OM_PROP(PpEntryEffect, EntryEffect)
    OM_PROP(PpTextLevelEffect, TextLevelEffect)
    OM_PROP(PpAdvanceMode, AdvanceMode)
    OM_PROP(float, AdvanceTime)
    OM_PROP(long, AnimationOrder)
};

// ---- Text ----

struct TextFrame : IDispatch {
    OM_PROP(MsoTextOrientation, Orientation)
    OM_PROP(PpAutoSize, AutoSize)
    OM_GET(MsoTriState, HasText)
    OM_GET(TextRange*, TextRange)
    OM_PROP(MsoTriState, WordWrap)
    OM_PROP(float, MarginLeft)
    OM_PROP(float, MarginTop)
    OM_PROP(float, MarginRight)
    OM_PROP(float, MarginBottom)
};

// A text range; Paragraphs, Lines, Characters and Runs take (Start, Length)
// with -1 standing for "from the start" and "to the end".
struct TextRange : IDispatch {
    // Start and Length cannot be set; a narrower range comes from the splitting methods, which
    // count from 1. On "abcdef", Characters(3, 2) is "cd", and Characters(4) sends 4 and -1, which
    // gives "def". Their wrappers are templates only so that the return type is resolved at the
    // call; plain calls use the TextRangePtr default. Writing Text replaces just what this range
    // covers.
    OM_PROP(BSTR, Text)
    OM_GET(long, Start)
    OM_GET(long, Length)
    OM_PROP(long, IndentLevel)
    OM_GET(float, BoundLeft)
    OM_GET(float, BoundTop)
    OM_GET(float, BoundWidth)
    OM_GET(float, BoundHeight)
    OM_GET(Font*, Font)
    OM_GET(ParagraphFormat*, ParagraphFormat)
    OM_GET(ActionSettings*, ActionSettings)
    OM_GET(long, Count)
#define PPT_TEXT_SPLIT_(Name)                                                                \
    virtual HRESULT STDMETHODCALLTYPE raw_##Name(long Start, long Length, TextRange** out) { \
        return om_forward::call(this, OM_NAME(Name), DISPATCH_METHOD, out, Start, Length);   \
    }                                                                                        \
    template <class R_ = TextRangePtr>                                                       \
    R_ Name(long Start = -1, long Length = -1) {                                             \
        TextRange* out = nullptr;                                                            \
        om_forward::check(raw_##Name(Start, Length, &out), this);                            \
        return R_(out, false);                                                               \
    }
    PPT_TEXT_SPLIT_(Paragraphs)
    PPT_TEXT_SPLIT_(Lines)
    PPT_TEXT_SPLIT_(Characters)
    PPT_TEXT_SPLIT_(Runs)
    PPT_TEXT_SPLIT_(Words)
    PPT_TEXT_SPLIT_(Sentences)
#undef PPT_TEXT_SPLIT_
    // Find(FindWhat, After, MatchCase, WholeWords): null when not found.
    virtual HRESULT STDMETHODCALLTYPE raw_Find(BSTR FindWhat, long After, MsoTriState MatchCase, MsoTriState WholeWords,
                                               TextRange** out) {
        return om_forward::call(this, u"Find", DISPATCH_METHOD, out, FindWhat, After, MatchCase, WholeWords);
    }
    // After is the position after which the search begins, so 0 covers the whole range. To
    // continue past a match, pass its last character: for one with Start 5 and Length 3 that is 5
    // + 3 - 1 = 7.
    TextRangePtr Find(const _bstr_t& FindWhat, long After = 0, MsoTriState MatchCase = msoFalse,
                      MsoTriState WholeWords = msoFalse) {
        TextRange* out = nullptr;
        om_forward::check(raw_Find(FindWhat, After, MatchCase, WholeWords, &out), this);
        // Not finding the text is no error: the call succeeds, out stays null and the result is an
        // empty pointer. Test it before use, because going through an empty smart pointer raises
        // _com_error.
        return TextRangePtr(out, false);
    }
    OM_ACTION(Select)
    OM_ACTION(Delete)
    OM_GET(IDispatch*, Parent)
};

// The switches are MsoTriState because a range can be partly formatted: text that is half bold
// reads as msoTriStateMixed (-2). Compare with msoTrue, since a plain test for nonzero would take
// mixed text for bold.
struct Font : IDispatch {
    OM_PROP(BSTR, Name)
    OM_PROP(float, Size)
    OM_GET(ColorFormat*, Color)
    OM_PROP(MsoTriState, Bold)
    OM_PROP(MsoTriState, Italic)
    OM_PROP(MsoTriState, Underline)
    OM_PROP(MsoTriState, Superscript)
    OM_PROP(MsoTriState, Subscript)
    OM_PROP(float, BaseLineOffset)
    OM_PROP(MsoTriState, Shadow)
    OM_PROP(MsoTriState, Emboss)
    OM_GET(MsoTriState, Embedded)
};

// Character applies to a symbol bullet and StartValue to a numbered one, with Type telling which
// is in force. RelativeSize is a fraction of the text size, so 0.5 is half as tall.
struct BulletFormat : IDispatch {
    OM_PROP(PpBulletType, Type)
    OM_PROP(MsoTriState, Visible)
    OM_GET(Font*, Font)
    OM_PROP(long, Character)
    OM_PROP(long, StartValue)
    OM_PROP(float, RelativeSize)
};

// Each LineRule member sets the unit of its spacing: true counts in lines, false in points. A
// SpaceWithin of 1.5 is one and a half lines under msoTrue but a mere 1.5 points under msoFalse,
// so read or set the rule together with the number.
struct ParagraphFormat : IDispatch {
    OM_PROP(PpParagraphAlignment, Alignment)
    OM_PROP(float, SpaceBefore)
    OM_PROP(float, SpaceAfter)
    OM_PROP(float, SpaceWithin)
    OM_PROP(MsoTriState, LineRuleBefore)
    OM_PROP(MsoTriState, LineRuleAfter)
    OM_PROP(MsoTriState, LineRuleWithin)
    OM_PROP(PpDirection, TextDirection)
    OM_GET(BulletFormat*, Bullet)
};

// ---- Tables ----

struct Borders : IDispatch {
    // Indexed by the side or diagonal wanted, not by a running number, and each border is
    // formatted as a LineFormat.
    OM_GET(long, Count)
    OM_CALL1(LineFormat*, Item, PpBorderType, BorderType)
};

// A cell has no text members of its own; its content is reached through its shape, as in
// GetShape()->GetTextFrame()->GetTextRange().
struct Cell : IDispatch {
    OM_GET(Shape*, Shape)
    OM_GET(Borders*, Borders)
    OM_GET(MsoTriState, Selected)
    OM_ACTION(Select)
};

struct CellRange : IDispatch {
    OM_GET(long, Count)
    OM_CALL1(Cell*, Item, long, Index)
    OM_GET(Borders*, Borders)
};

// A column has only a width and a row only a height, so resizing one cell means resizing its whole
// column or row.
struct Column : IDispatch {
    OM_GET(CellRange*, Cells)
    OM_PROP(float, Width)
};

struct Row : IDispatch {
    OM_GET(CellRange*, Cells)
    OM_PROP(float, Height)
};

struct Columns : IDispatch {
    OM_GET(long, Count)
    OM_CALL1(Column*, Item, long, Index)
};

struct Rows : IDispatch {
    OM_GET(long, Count)
    OM_CALL1(Row*, Item, long, Index)
};

// The method Cell hides the type Cell inside this struct, so the return type has to be written
// ::PowerPoint::Cell; the short name would no longer mean the interface. Arguments go row first,
// then column. The switches here are VARIANT_BOOL, a 16-bit type whose true is also -1 but which
// has no mixed state.
struct Table : IDispatch {
    OM_GET(Rows*, Rows)
    OM_GET(Columns*, Columns)
    OM_CALL2(::PowerPoint::Cell*, Cell, long, Row, long, Column)
    OM_PROP(VARIANT_BOOL, FirstRow)
    OM_PROP(VARIANT_BOOL, FirstCol)
    OM_PROP(VARIANT_BOOL, LastRow)
    OM_PROP(VARIANT_BOOL, LastCol)
    OM_PROP(VARIANT_BOOL, HorizBanding)
    OM_PROP(VARIANT_BOOL, VertBanding)
};

// ---- Comments, animation ----

struct Comment : IDispatch {
    // DateTime is an Automation date: whole days since 30 December 1899, with the time of day as
    // the fraction. A value of 2.25 is 1 January 1900 at 06:00.
    OM_GET(BSTR, Author)
    OM_GET(BSTR, AuthorInitials)
    OM_GET(BSTR, Text)
    OM_GET(double, DateTime)
    OM_GET(float, Left)
    OM_GET(float, Top)
};

struct Comments : IDispatch {
    OM_GET(long, Count)
    OM_CALL1(Comment*, Item, long, Index)
};

struct EffectParameters : IDispatch {
    OM_GET(MsoAnimDirection, Direction)
};

struct Timing : IDispatch {
    OM_GET(MsoAnimTriggerType, TriggerType)
    OM_GET(float, TriggerDelayTime)
    OM_GET(float, Duration)
};

// One animation step, tying a shape to its effect. Exit tells a leaving effect from the others,
// and Paragraph matters where text is animated piece by piece. When the step starts and how long
// it runs are held apart, in Timing.
struct Effect : IDispatch {
    OM_GET(Shape*, Shape)
    OM_GET(MsoAnimEffect, EffectType)
    OM_GET(MsoTriState, Exit)
    OM_GET(long, Paragraph)
    OM_GET(long, Index)
    OM_GET(EffectParameters*, EffectParameters)
    OM_GET(Timing*, Timing)
};

struct Sequence : IDispatch {
    OM_GET(long, Count)
    OM_CALL1(Effect*, Item, long, Index)
};

// The way in to a sheet's animations: GetTimeLine()->GetMainSequence()->Item(1)->GetTiming() leads
// from a slide to the timing of its first effect. Order in the sequence is the order of play.
struct TimeLine : IDispatch {
    OM_GET(Sequence*, MainSequence)
};

}  // namespace PowerPoint
