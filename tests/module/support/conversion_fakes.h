// A PowerPoint with one open presentation and the product's objects, made
// of FakeOm objects, and a conversion object wired to them as the request
// start-up would wire it. Everything is released by the destructor.
#pragma once

#include <string>
#include <vector>

#include "fake_om.h"
#include "powerpoint/om/msppt.h"
#include "support/progress_dialog.h"
#include "support/scribex.h"

namespace support_test {

struct ConversionFakes {
    FakeOm<PowerPoint::_Application>* app = FakeOm<PowerPoint::_Application>::make();
    FakeOm<PowerPoint::Presentations>* presentations = FakeOm<PowerPoint::Presentations>::make();
    FakeOm<PowerPoint::_Presentation>* pres = FakeOm<PowerPoint::_Presentation>::make();
    FakeOm<PowerPoint::Slides>* slides = FakeOm<PowerPoint::Slides>::make();
    FakeOm<PowerPoint::PageSetup>* setup = FakeOm<PowerPoint::PageSetup>::make();
    FakeOm<PowerPoint::PrintOptions>* print = FakeOm<PowerPoint::PrintOptions>::make();
    FakeOm<PowerPoint::DocumentWindow>* window = FakeOm<PowerPoint::DocumentWindow>::make();
    FakeOm<IDispatch>* bars = FakeOm<IDispatch>::make();
    FakeOm<IDispatch>* strings = FakeOm<IDispatch>::make();
    FakeOm<IDispatch>* product = FakeOm<IDispatch>::make();
    FakeOm<IDispatch>* jobOptions = FakeOm<IDispatch>::make();
    FakeOm<IDispatch>* settings = FakeOm<IDispatch>::make();
    FakeOm<IDispatch>* status = FakeOm<IDispatch>::make();

    // Every message box shown: its text id (from "string <id>") and flags.
    std::vector<std::u16string> boxes;
    int boxAnswer = IDOK;
    // What happened, in order, across the objects: "put PrintColorType",
    // "hide", "close" ...
    std::vector<std::string> events;

    ConversionFakes(const std::u16string& folder = u"Z:\\tmp", const std::u16string& name = u"deck.pptx") {
        app->prop(u"HWND", _variant_t(0x1234L)).prop(u"Version", _variant_t(u"16.0"));
        app->object(u"Presentations", presentations).object(u"ActivePresentation", pres);
        app->object(u"ActiveWindow", window).object(u"CommandBars", bars);
        presentations->prop(u"Count", _variant_t(1L));
        pres->prop(u"Name", _variant_t(name.c_str()))
            .prop(u"Path", _variant_t(folder.c_str()))
            .prop(u"FullName", _variant_t((folder + u"\\" + name).c_str()))
            .prop(u"Saved", _variant_t(-1L))
            .prop(u"ReadOnly", _variant_t(0L));
        pres->object(u"Slides", slides).object(u"PageSetup", setup).object(u"PrintOptions", print);
        pres->method(u"Close", [this](const Args&, _variant_t&) {
            events.push_back("close");
            return S_OK;
        });
        pres->method(u"Save", [this](const Args&, _variant_t&) {
            events.push_back("save");
            return S_OK;
        });
        slides->prop(u"Count", _variant_t(3L));
        slides->method(u"Item", [](const Args&, _variant_t& out) {
            auto* slide = FakeOm<PowerPoint::_Slide>::make();
            auto* transition = FakeOm<PowerPoint::SlideShowTransition>::make();
            transition->prop(u"Hidden", _variant_t(0L));
            slide->object(u"SlideShowTransition", transition);
            transition->Release();
            out = _variant_t(static_cast<IDispatch*>(slide), false);
            return S_OK;
        });
        setup->prop(u"SlideWidth", _variant_t(720.0f)).prop(u"SlideHeight", _variant_t(540.0f));
        setup->prop(u"SlideOrientation", _variant_t(1L));
        print->prop(u"RangeType", _variant_t(1L))
            .prop(u"FitToPage", _variant_t(0L))
            .prop(u"OutputType", _variant_t(3L))
            .prop(u"PrintColorType", _variant_t(2L))
            .prop(u"FrameSlides", _variant_t(0L))
            .prop(u"PrintComments", _variant_t(true))
            .prop(u"ActivePrinter", _variant_t(u"Office Printer"));
        window->prop(u"ViewType", _variant_t(9L));
        bars->method(u"ExecuteMso", [this](const Args&, _variant_t&) {
            events.push_back("undo");
            return S_OK;
        });
        strings->by_id(1, [](const Args& a, _variant_t& out) {
            out = _variant_t(win::to_utf16("string " + std::to_string(long(a.at(0)))).c_str());
            return S_OK;
        });
        product->by_id(27, [this](const Args& a, _variant_t& out) {
            boxes.push_back(a.at(1).bstrVal);
            out = _variant_t(long(boxAnswer));
            return S_OK;
        });
        product->lenient_ids();
        jobOptions->by_id(18, returns(_variant_t(true)));
        settings->lenient_ids();
        settings->by_id(4, returns(_variant_t(false)));  // no save dialog
        status->lenient_ids();
        status->by_id(6, [this](const Args&, _variant_t&) {
            events.push_back("hide");
            return S_OK;
        });
    }

    ~ConversionFakes() {
        for (IUnknown* p : std::initializer_list<IUnknown*>{app, presentations, pres, slides, setup, print, window,
                                                            bars, strings, product, jobOptions, settings, status})
            p->Release();
    }

    // A conversion object holding the fakes as Starter::Init would leave it.
    void wire(CScribex& s) {
        auto hold = [](auto* p) {
            p->AddRef();
            return p;
        };
        s.application = hold(app);
        s.stringsObject = hold(strings);
        s.productObject = hold(product);
        s.jobOptionsObject = hold(jobOptions);
        s.settingsObject = hold(settings);
        s.hwnd = reinterpret_cast<HWND>(uintptr_t(0x1234));
        s.pptMajorVersion = 16;
        s.progressDialog = new CProgressDialog(hold(strings));
        s.progressDialog->SetDialogForTesting(status);
    }
};

}  // namespace support_test
