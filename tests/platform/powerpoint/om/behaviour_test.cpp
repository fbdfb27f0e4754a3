// How the object model behaves as PowerPoint does: one object per node,
// members that older versions lack, errors on bad indexes and stale objects,
// edits with Saved and Undo, the picture control, printing through the hook,
// and saving and reopening.
#include <fstream>

#include "om_fixture.h"
#include "win/window.h"

namespace {

using om_test::call;
using om_test::get;
using om_test::obj;
using om_test::OmTest;
using om_test::put;

using Behaviour = OmTest;

IUnknown* identity(IUnknown* p) {
    IUnknown* u = nullptr;
    EXPECT_EQ(p->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&u)), S_OK);
    u->Release();
    return u;
}

TEST_F(Behaviour, OneObjectPerNode) {
    PowerPoint::ShapePtr a = shape(1, 2);
    PowerPoint::ShapePtr b = slide(1)->GetShapes()->Range()->Item(_variant_t(2L));
    PowerPoint::ShapePtr c = slide(1)->GetShapes()->Item(_variant_t(u"Content Placeholder 2"));
    EXPECT_EQ(identity(a), identity(b));
    EXPECT_EQ(identity(a), identity(c));
    EXPECT_EQ(identity(a), identity(obj(slide(1)->GetShapes(), u"Item", {_variant_t(2L)})));
    EXPECT_EQ(identity(a), identity(slide(1)->GetShapes()->Item(_variant_t(2))));  // VT_INT, as int literals give
    EXPECT_EQ(identity(slide(2)), identity(pres->GetSlides()->FindBySlideID(slide(2)->GetSlideID())));
    EXPECT_EQ(identity(a->GetTextFrame()), identity(shape(1, 2)->GetTextFrame()));

    // The cells of a merge answer one shape; a cell outside it another. The
    // pointers are held, so that a freed object's address cannot come back.
    PowerPoint::TablePtr table = shape(3, 1)->GetTable();
    PowerPoint::ShapePtr merged = table->Cell(1, 1)->GetShape(), covered = table->Cell(1, 2)->GetShape();
    PowerPoint::ShapePtr beside = table->Cell(1, 3)->GetShape();
    EXPECT_EQ(identity(merged), identity(covered));
    EXPECT_NE(identity(merged), identity(beside));
    PowerPoint::ShapePtr tall = table->Cell(2, 1)->GetShape(), below = table->Cell(3, 1)->GetShape();
    EXPECT_EQ(identity(tall), identity(below));
    PowerPoint::CellPtr cell = table->Cell(2, 2);
    EXPECT_EQ(identity(cell), identity(table->GetRows()->Item(2)->GetCells()->Item(2)));

    // A slide is no master: its object does not answer for the master interface.
    void* master = nullptr;
    EXPECT_EQ(slide(1)->QueryInterface(uuid_of<PowerPoint::_Master>(), &master), E_NOINTERFACE);
    EXPECT_EQ(pres->GetSlideMaster()->QueryInterface(uuid_of<PowerPoint::_Slide>(), &master), E_NOINTERFACE);
}

TEST_F(Behaviour, ARangeKeepsThePlacesOfItsShapes) {
    PowerPoint::ShapeRangePtr range = slide(1)->GetShapes()->Range();
    const long count = range->GetCount();
    ASSERT_GE(count, 3);
    IUnknown* second = identity(range->Item(_variant_t(2L)));
    range->Item(_variant_t(1L))->Delete();
    // The others keep their indexes; the gone one cannot be had.
    EXPECT_EQ(range->GetCount(), count);
    EXPECT_EQ(identity(range->Item(_variant_t(2L))), second);
    EXPECT_THROW(range->Item(_variant_t(1L)), _com_error);
    EXPECT_EQ(slide(1)->GetShapes()->GetCount(), count - 1);
}

TEST_F(Behaviour, MembersFollowTheVersion) {
    struct Gate {
        const char16_t* version;
        std::function<IDispatchPtr()> object;
        const char16_t* member;
        bool exists;
    };
    auto picture = [&] { return IDispatchPtr(shape(2, 2)); };
    auto title_format = [&] { return IDispatchPtr(shape(1, 1)->GetPlaceholderFormat()); };
    auto presentation = [&] { return IDispatchPtr(pres); };
    auto bars = [&] { return IDispatchPtr(app->GetCommandBars()); };
    auto first_slide = [&] { return IDispatchPtr(slide(1)); };
    const std::vector<Gate> gates = {
        {u"11.0", picture, u"TextFrame2", false},
        {u"12.0", picture, u"TextFrame2", true},
        {u"12.0", picture, u"Glow", true},
        {u"11.0", picture, u"SoftEdge", false},
        {u"12.0", picture, u"MediaFormat", false},
        {u"14.0", picture, u"MediaFormat", true},
        {u"12.0", title_format, u"ContainedType", false},
        {u"14.0", title_format, u"ContainedType", true},
        {u"15.0", presentation, u"SensitivityLabel", false},
        {u"16.0", presentation, u"SensitivityLabel", true},
        {u"11.0", bars, u"ExecuteMso", false},
        {u"12.0", bars, u"ExecuteMso", true},
        {u"11.0", first_slide, u"CustomLayout", false},
        {u"12.0", first_slide, u"CustomLayout", true},
        {u"16.0", first_slide, u"CustomLayouts", false},  // a slide never has it
    };
    for (const Gate& g : gates) {
        powerpoint::om::set_version(g.version);
        DISPID id = 0;
        LPOLESTR names[] = {const_cast<LPOLESTR>(g.member)};
        HRESULT hr = g.object()->GetIDsOfNames(IID_NULL, names, 1, 0, &id);
        EXPECT_EQ(hr, g.exists ? S_OK : DISP_E_UNKNOWNNAME)
            << win::to_utf8(g.member) << " in " << win::to_utf8(g.version);
    }
}

TEST_F(Behaviour, FrameWindowOfTheVersion) {
    const std::vector<std::pair<const char16_t*, const char16_t*>> classes = {{u"9.0", u"PP9FrameClass"},
                                                                              {u"11.0", u"PP11FrameClass"},
                                                                              {u"12.0", u"PP12FrameClass"},
                                                                              {u"16.0", u"PPTFrameClass"}};
    for (auto [version, cls] : classes) {
        powerpoint::om::set_version(version);
        HWND frame = reinterpret_cast<HWND>(intptr_t(app->GetHWND()));
        EXPECT_TRUE(IsWindow(frame)) << win::to_utf8(cls);
        EXPECT_EQ(FindWindowW(cls, nullptr), frame) << win::to_utf8(cls);
        EXPECT_EQ(app->GetVersion(), _bstr_t(version));
    }
}

// A subclass as the image-editing code installs one on PowerPoint's frame.
WNDPROC g_frame_proc = nullptr;
int g_sizes = 0;

LRESULT CALLBACK record_size(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    if (msg == WM_SIZE) ++g_sizes;
    return CallWindowProcW(g_frame_proc, hwnd, msg, wparam, lparam);
}

TEST_F(Behaviour, FrameWindowTakesSubclasses) {
    HWND frame = reinterpret_cast<HWND>(intptr_t(app->GetHWND()));
    g_sizes = 0;
    g_frame_proc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(frame, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&record_size)));
    ASSERT_TRUE(g_frame_proc);
    SendMessageW(frame, WM_SIZE, 0, MAKELPARAM(800, 600));
    EXPECT_EQ(g_sizes, 1);
    SetWindowLongPtrW(frame, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_frame_proc));
}

TEST_F(Behaviour, BadIndexesAndStaleObjectsRaise) {
    auto raises = [](const std::function<void()>& f, HRESULT expected, const char* what) {
        try {
            f();
            ADD_FAILURE() << what << " did not raise";
        } catch (const _com_error& e) {
            EXPECT_EQ(e.Error(), expected) << what;
        }
    };
    raises([&] { pres->GetSlides()->Item(_variant_t(0L)); }, E_INVALIDARG, "Slides.Item(0)");
    try {
        pres->GetSlides()->Item(_variant_t(7L));
    } catch (const _com_error& e) {
        EXPECT_EQ(e.Description(),
                  _bstr_t(u"Slides.Item : Integer out of range. 7 is not in the valid range of 1 to 3."));
    }
    raises([&] { pres->GetSlides()->Item(_variant_t(4L)); }, E_INVALIDARG, "Slides.Item(4)");
    raises([&] { slide(1)->GetShapes()->Item(_variant_t(u"No Such Shape")); }, E_INVALIDARG, "Shapes.Item(name)");
    raises([&] { shape(1, 3)->GetPlaceholderFormat(); }, E_FAIL, "PlaceholderFormat of a plain shape");
    raises([&] { shape(1, 3)->GetTable(); }, E_FAIL, "Table of a plain shape");
    raises([&] { shape(3, 1)->GetTable()->Cell(4, 1); }, E_INVALIDARG, "Cell(4, 1)");
    raises([&] { app->GetPresentations()->Open(windows(dir_ + "/missing.pptx")); }, E_FAIL, "Open of a missing file");
    std::ofstream(dir_ + "/broken.pptx") << "PK\x03\x04 not really a zip";
    raises([&] { app->GetPresentations()->Open(windows(dir_ + "/broken.pptx")); }, E_FAIL, "Open of a broken package");
    EXPECT_EQ(app->GetPresentations()->GetCount(), 1);

    // By name the description arrives through EXCEPINFO.
    _variant_t v;
    EXCEPINFO excep{};
    EXPECT_EQ(call(pres->GetSlides(), u"Item", v, {_variant_t(9L)}, DISPATCH_METHOD, &excep), DISP_E_EXCEPTION);
    EXPECT_EQ(excep.scode, E_INVALIDARG);
    EXPECT_NE(std::u16string(excep.bstrDescription).find(u"out of range"), std::u16string::npos);
    SysFreeString(excep.bstrDescription);
    SysFreeString(excep.bstrSource);

    PowerPoint::ShapePtr gone = shape(1, 3);
    gone->Delete();
    raises([&] { gone->GetLeft(); }, E_FAIL, "a deleted shape");
    PowerPoint::_SlidePtr kept = slide(1);
    pres->Close();
    raises([&] { kept->GetSlideIndex(); }, E_FAIL, "a slide of a closed presentation");
    EXPECT_EQ(app->GetPresentations()->GetCount(), 0);
}

TEST_F(Behaviour, EditsMarkUnsavedAndUndo) {
    EXPECT_EQ(pres->GetSaved(), Office::msoTrue);
    PowerPoint::ShapePtr button = shape(1, 3);
    button->PutLeft(100);
    EXPECT_NEAR(button->GetLeft(), 100, 0.01);
    EXPECT_EQ(pres->GetSaved(), Office::msoFalse);

    app->GetCommandBars()->ExecuteMso(u"Undo");
    EXPECT_NEAR(button->GetLeft(), 10, 0.01);

    // Changes named as one undo entry go back with one Undo; a new entry
    // keeps the next change apart.
    const float top = button->GetTop();
    app->StartNewUndoEntry();
    button->PutLeft(20);
    button->PutTop(top + 30);
    pres->SetUndoText(u"Move the button");
    app->StartNewUndoEntry();
    button->PutLeft(40);
    app->GetCommandBars()->ExecuteMso(u"Undo");
    EXPECT_NEAR(button->GetLeft(), 20, 0.01);
    app->GetCommandBars()->ExecuteMso(u"Undo");
    EXPECT_NEAR(button->GetLeft(), 10, 0.01);
    EXPECT_NEAR(button->GetTop(), top, 0.01) << "the top went back with the left";

    // A line taken off and put back as a renderer does it keeps its dash.
    PowerPoint::LineFormatPtr outline = button->GetLine();
    outline->PutVisible(Office::msoFalse);
    EXPECT_EQ(outline->GetVisible(), Office::msoFalse);
    outline->PutVisible(Office::msoTrue);
    outline->GetForeColor()->PutRGB(0x0000FF);
    outline->PutWeight(1);
    EXPECT_EQ(outline->GetVisible(), Office::msoTrue);
    EXPECT_EQ(outline->GetDashStyle(), Office::msoLineDash);
    EXPECT_EQ(outline->GetForeColor()->GetRGB(), 0x0000FF);

    PowerPoint::TextRangePtr title = shape(1, 1)->GetTextFrame()->GetTextRange();
    title->PutText(u"Annual Review");
    EXPECT_EQ(shape(1, 1)->GetTextFrame()->GetTextRange()->GetText(), _bstr_t(u"Annual Review"));

    // Tags keep upper-case names and find them without case.
    PowerPoint::TagsPtr tags = button->GetTags();
    tags->Add(u"marker", u"on");
    EXPECT_EQ(tags->Item(u"MARKER"), _bstr_t(u"on"));
    EXPECT_EQ(tags->Name(tags->GetCount()), _bstr_t(u"MARKER"));

    long before = slide(1)->GetShapes()->GetCount();
    PowerPoint::ShapeRangePtr copy = button->Duplicate();
    EXPECT_EQ(slide(1)->GetShapes()->GetCount(), before + 1);
    EXPECT_NE(copy->Item(_variant_t(1L))->GetId(), button->GetId());
    copy->Delete();
    EXPECT_EQ(slide(1)->GetShapes()->GetCount(), before);

    PowerPoint::ShapePtr line = slide(1)->GetShapes()->AddLine(0, 0, 100, 50);
    EXPECT_EQ(line->GetType(), Office::msoLine);
    EXPECT_EQ(line->GetZOrderPosition(), slide(1)->GetShapes()->GetCount());
    line->ZOrder(Office::msoSendToBack);
    EXPECT_EQ(line->GetZOrderPosition(), 1);
}

TEST_F(Behaviour, CollectionsRangesAndViews) {
    // Range with an index array picks in the order given.
    SAFEARRAY* indexes = SafeArrayCreateVector(VT_VARIANT, 0, 2);
    _variant_t first(3L), second(u"Title 1");
    LONG at = 0;
    SafeArrayPutElement(indexes, &at, &first);
    at = 1;
    SafeArrayPutElement(indexes, &at, &second);
    VARIANT list;
    list.vt = VT_ARRAY | VT_VARIANT;
    list.parray = indexes;
    PowerPoint::ShapeRangePtr picked = slide(1)->GetShapes()->Range(_variant_t(list, false));
    ASSERT_EQ(picked->GetCount(), 2);
    EXPECT_EQ(picked->Item(_variant_t(1L))->GetName(), _bstr_t(u"Next Button"));
    EXPECT_EQ(picked->Item(_variant_t(2L))->GetName(), _bstr_t(u"Title 1"));
    // A range answers its first shape's members and puts to every shape.
    EXPECT_EQ(picked->GetName(), _bstr_t(u"Next Button"));
    picked->PutTop(30);
    EXPECT_NEAR(shape(1, 1)->GetTop(), 30, 0.01);

    PowerPoint::DocumentWindowPtr window = app->GetActiveWindow();
    window->GetView()->GotoSlide(3);
    EXPECT_EQ(PowerPoint::_SlidePtr(window->GetView()->GetSlide())->GetSlideIndex(), 3);
    slide(2)->Select();
    EXPECT_EQ(window->GetSelection()->GetType(), PowerPoint::ppSelectionSlides);
    EXPECT_EQ(window->GetSelection()->GetSlideRange()->GetSlideIndex(), 2);
    window->PutViewType(PowerPoint::ppViewSlideSorter);
    EXPECT_EQ(window->GetPanes()->GetCount(), 1);
    window->PutViewType(PowerPoint::ppViewNormal);
    EXPECT_EQ(window->GetPanes()->Item(2)->GetViewType(), PowerPoint::ppViewSlide);
    EXPECT_EQ(window->GetCaption(), pres->GetName());

    // Copy and Paste make a new shape; AddPicture takes the picture's size at 96 dpi.
    shape(1, 3)->Copy();
    PowerPoint::ShapeRangePtr pasted = slide(3)->GetShapes()->Paste();
    EXPECT_EQ(pasted->GetName(), _bstr_t(u"Next Button"));
    EXPECT_EQ(slide(3)->GetShapes()->GetCount(), 2);
    // The PNG signature and IHDR of a 96 x 48 picture are all AddPicture reads.
    std::string png = dir_ + "/picture.png";
    std::ofstream(png, std::ios::binary) << std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x60\0\0\0\x30", 24);
    PowerPoint::ShapePtr picture = slide(3)->GetShapes()->AddPicture(windows(png), Office::msoFalse, Office::msoTrue, 5,
                                                                     6);
    EXPECT_EQ(picture->GetType(), Office::msoPicture);
    EXPECT_NEAR(picture->GetLeft(), 5, 0.01);
    EXPECT_NEAR(picture->GetWidth(), 72, 0.01);
    EXPECT_NEAR(picture->GetHeight(), 36, 0.01);

    // Text: Find, and replacing a part of the text.
    PowerPoint::TextRangePtr body = shape(1, 2)->GetTextFrame()->GetTextRange();
    PowerPoint::TextRangePtr found = body->Find(u"COSTS");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->GetStart(), 25);
    EXPECT_FALSE(body->Find(u"COSTS", 0, Office::msoTrue));
    found->PutText(u"Spending");
    EXPECT_EQ(std::u16string(body->Paragraphs(2, 1)->GetText()), u"Spending fell\r");
    EXPECT_EQ(std::u16string(body->GetText()), u"Revenue grew\vsee report\rSpending fell\r3");
}

TEST_F(Behaviour, VersionFromTheEnvironment) {
    setenv("SCRIBEX_PPT_VERSION", "12", 1);
    powerpoint::om::reset_host_for_tests();
    EXPECT_EQ(powerpoint::om::application()->GetVersion(), _bstr_t(u"12.0"));
    EXPECT_EQ(powerpoint::om::major_version(), 12);
    unsetenv("SCRIBEX_PPT_VERSION");
}

TEST_F(Behaviour, PictureControlFollowsTheSelection) {
    Office::CommandBarControlPtr control = app->GetCommandBars()->FindControl(om_forward::missing(), 165L);
    ASSERT_TRUE(control);
    EXPECT_EQ(control->GetEnabled(), VARIANT_FALSE);
    shape(2, 2)->Select();
    EXPECT_EQ(control->GetEnabled(), VARIANT_TRUE);
    EXPECT_EQ(app->GetActiveWindow()->GetSelection()->GetType(), PowerPoint::ppSelectionShapes);
    EXPECT_EQ(app->GetActiveWindow()->GetSelection()->GetShapeRange()->GetName(), _bstr_t(u"Picture 7"));
    shape(1, 3)->Select();
    EXPECT_EQ(control->GetEnabled(), VARIANT_FALSE);
    EXPECT_FALSE(app->GetCommandBars()->FindControl(om_forward::missing(), 9999L));
}

TEST_F(Behaviour, PrintOutHandsTheJobToTheHook) {
    try {
        pres->PrintOut();
        ADD_FAILURE() << "PrintOut without a printer layer succeeded";
    } catch (const _com_error& e) {
        EXPECT_EQ(e.Error(), E_NOTIMPL);
    }
    std::vector<powerpoint::om::PrintJob> jobs;
    powerpoint::om::set_print_handler([&](const powerpoint::om::PrintJob& job) {
        jobs.push_back(job);
        return S_OK;
    });
    PowerPoint::PrintOptionsPtr options = pres->GetPrintOptions();
    options->PutActivePrinter(u"Torvane PDF");
    pres->PrintOut();  // slide 2 is hidden
    options->PutPrintHiddenSlides(Office::msoTrue);
    options->PutRangeType(PowerPoint::ppPrintSlideRange);
    options->GetRanges()->Add(4, 5);  // slide numbers too: slides 2 and 3
    EXPECT_THROW(options->GetRanges()->Add(1, 2), _com_error);
    pres->PrintOut();
    pres->PrintOut(3, 3);  // From and To count from FirstSlideNumber (3 here)
    ASSERT_EQ(jobs.size(), 3u);
    EXPECT_EQ(jobs[0].slides, (std::vector<int>{1, 3}));
    EXPECT_EQ(jobs[0].printer, u"Torvane PDF");
    EXPECT_EQ(jobs[1].slides, (std::vector<int>{2, 3}));
    EXPECT_EQ(jobs[2].slides, (std::vector<int>{1}));
}

TEST_F(Behaviour, SaveAsRenamesAndReopens) {
    shape(1, 3)->PutLeft(50);
    shape(1, 1)->GetTextFrame()->GetTextRange()->PutText(u"Saved Title");
    std::string target = dir_ + "/copy.pptx";
    pres->SaveAs(windows(target), PowerPoint::ppSaveAsPresentation);
    EXPECT_EQ(pres->GetName(), _bstr_t(u"copy.pptx"));
    EXPECT_EQ(pres->GetFullName(), windows(target));
    EXPECT_EQ(pres->GetSaved(), Office::msoTrue);
    pres->Close();

    PowerPoint::_PresentationPtr again = app->GetPresentations()->Open(windows(target));
    EXPECT_EQ(again->GetSlides()->GetCount(), 3);
    EXPECT_EQ(again->GetName(), _bstr_t(u"copy.pptx"));
    PowerPoint::ShapesPtr shapes = again->GetSlides()->Item(_variant_t(1L))->GetShapes();
    EXPECT_EQ(shapes->Item(_variant_t(1L))->GetTextFrame()->GetTextRange()->GetText(), _bstr_t(u"Saved Title"));
    EXPECT_NEAR(shapes->Item(_variant_t(3L))->GetLeft(), 50, 0.01);
    EXPECT_EQ(identity(app->GetActivePresentation()), identity(again));
}

}  // namespace
