// Hyperlinks and actions of shapes as link annotations (ISO 32000 12.5.6.5)
// with their "Link" structure elements (14.7.4.4, 14.8.4.4.2):
//
//   page /Annots [ ... << /Type /Annot /Subtype /Link /Rect [...]
//                         /Border [0 0 w [dash]] /C [r g b] /H /N
//                         /A << /S /URI /URI (...) >>        web address
//                            | << /S /Launch /F filespec >>  file or program
//                            | << /S /GoTo /D [page /XYZ 0 top null] >>
//                            | << /S /Named /N /NextPage >> >> ]
//   Link element  << /S /Link /K [ << /Type /OBJR /Obj annot /Pg page >> ] >>
//
// A shape's action is read before printing (CShape::CollectHyperlinks) and
// written once its content is on the page.
#include "presentation/hyperlinks.h"

#include <string>
#include <string_view>

#include "pdf/folio_tables.h"
#include "pdf/pdf_cos_entries.h"
#include "presentation/marker_lines.h"
#include "presentation/presentation_doc.h"
#include "presentation/shape.h"
#include "presentation/shape_container.h"
#include "presentation/shape_structure.h"
#include "presentation/slide.h"
#include "support/conversion_route.h"
#include "support/feature_state.h"
#include "support/scribex.h"
#include "support/scribex_ret_vals.h"
#include "win/files.h"
#include "win/text.h"
#include "win/unicode.h"

using namespace SCRIBEXAPILib;

namespace {

// Inclusive bounds of the AutoShapeType values that CollectHyperlinks accepts on masters and
// layouts: 125 and 136 pass, 124 and 137 do not.
constexpr long kFirstActionButton = 125;  // msoShapeActionButtonCustom
constexpr long kLastActionButton = 136;   // msoShapeActionButtonMovie

// The view borrows the buffer of text, so it must not outlive that string or be used after the
// string is assigned again. A null buffer gives an empty view, which lets callers test and search
// without a null check.
std::u16string_view View(const _bstr_t& text) {
    const char16_t* p = static_cast<const char16_t*>(text);
    return p ? std::u16string_view(p, text.length()) : std::u16string_view();
}

bool IsNull(CosObj obj) { return CosObjGetType(obj) == kCosNull; }

CosDoc ConversionCosDoc() {
    if (gScribex->cosDoc) return gScribex->cosDoc;
    return PDDocGetCosDoc(gScribex->pdDoc);
}

// Looks at the first two characters only, an ASCII letter and a colon, so both "C:\a.txt" and a
// bare "C:" pass. Nothing after the colon is examined.
bool HasDrivePrefix(std::u16string_view s) {
    return s.size() >= 2 && s[1] == u':' && ((s[0] >= u'A' && s[0] <= u'Z') || (s[0] >= u'a' && s[0] <= u'z'));
}

bool IsAllowedInUri(unsigned char c) {
    // RFC 3986 unreserved and reserved characters; everything else (controls,
    // space, "<>\"{}|\\^`" and every byte of a non-ASCII character) goes out
    // percent-encoded so the URI string stays 7-bit (ISO 32000 12.6.4.7).
    if (c >= 'a' && c <= 'z') return true;
    if (c >= 'A' && c <= 'Z') return true;
    if (c >= '0' && c <= '9') return true;
    // The percent sign is missing from this list because its treatment depends on the two
    // characters after it, which EncodeUri can see and this function cannot.
    return std::string_view("-._~:/?#[]@!$&'()*+,;=").find(char(c)) != std::string_view::npos;
}

// The link text as the bytes of a URI: UTF-8, percent-encoded where a URI
// may not hold the byte; an escape already in the text is kept as it is.
std::string EncodeUri(std::u16string_view link) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    const std::string utf8 = win::to_utf8(link);
    std::string out;
    // A lower bound only: each escaped byte grows from one character to three, and the string then
    // reallocates as needed.
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        // A percent sign counts as an existing escape only when two hex digits follow it. "a%20b"
        // therefore stays as it is, while "50% off" becomes "50%25%20off". Only the sign is copied
        // here; the two digits go out as ordinary characters in the next two rounds.
        if (c == '%' && i + 2 < utf8.size() && win::hex_digit_value(utf8[i + 1]) >= 0 &&
            win::hex_digit_value(utf8[i + 2]) >= 0) {
            out += '%';
        } else if (c != '%' && IsAllowedInUri(c)) {
            out += char(c);
        } else {
            // Works on single UTF-8 bytes, high half first, so a character of several bytes gives
            // several escapes: U+00E9 is the bytes C3 A9 and becomes "%C3%A9".
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        }
    }
    return out;
}

// The annotation on the current page, made when there is none yet.
void EnsureLinkAnnot(const FixedRect* rect, CosObj* annot) {
    // The caller's object tells whether an annotation exists. Callers come here only after their
    // action has been built, so a link that fails on the way leaves no annotation without an
    // action on the page. An annotation passed in keeps its rectangle and appearance and only
    // receives the new action.
    if (!IsNull(*annot)) return;
    PDAnnot made = PDPageAddNewAnnot(gScribex->currentPage, FOLIO_AFTER_LAST_ANNOT, AtomFromString("Link"), rect);
    *annot = PDAnnotGetCosObj(made);
    SetLinkAppearance(made);
}

void SetAnnotAction(CosObj annot, PDAction action) {
    CosDictPut(annot, AtomFromString("A"), PDActionGetCosObj(action));
}

// The page of this conversion that shows the slide with the id: its
// position in the slide list (one page per listed slide). -1 when the slide
// is not converted.
int32_t PageOfSlideId(long slideId, long slideIndexInPresentation) {
    // The two pointers are alternatives, tried in this order; when both are null there is no slide
    // list to search.
    const CPresentationDoc* doc = gScribex->presentationDoc ? gScribex->presentationDoc
                                                            : gScribex->ownedPresentationDoc;
    // Slide indexes in PowerPoint start at 1 and page numbers at 0, so slide 5 is page 4.
    if (!doc) return slideIndexInPresentation - 1;  // no list: every slide is converted
    for (size_t i = 0; i < doc->slides.size(); ++i) {
        const CSlide* s = doc->slides[i];
        // A skipped entry still counts in i, because the position in the list is the page number.
        // Counting only the usable entries would shift the later targets.
        if (!s || !s->slide) continue;
        long id = 0;
        if (SUCCEEDED(s->slide->get_SlideID(&id)) && id == slideId) return int32_t(i);
    }
    return -1;
}

// Kind 7 without an address: a slide of this presentation.
void WriteSlideJump(const LinkSubAddress& target, const FixedRect* rect, CosObj* annot) {
    const int32_t last = PDDocGetNumPages(gScribex->pdDoc) - 1;
    // The carrying page is the default target. It stays in force when the presentation is not at
    // hand, when the id is not found, or when the index of the slide cannot be read.
    int32_t page = PDPageGetNumber(gScribex->currentPage);
    if (gScribex->presentation) {
        PowerPoint::SlidesPtr slides;
        PowerPoint::_Slide* found = nullptr;
        if (SUCCEEDED(gScribex->presentation->get_Slides(&slides)) && slides &&
            SUCCEEDED(slides->raw_FindBySlideID(target.slideId, &found)) && found) {
            long index = 0;
            const HRESULT hr = found->get_SlideIndex(&index);
            found->Release();
            // A slide that no longer exists keeps the link on the page that
            // carries it; one that exists but is not converted has no page.
            if (SUCCEEDED(hr)) page = PageOfSlideId(target.slideId, index);
        }
    }
    // A slide with no page here (not in the range, or hidden) goes to the
    // last page, unless the product drops such links.
    if (page < 0 || page > last) {
        // With no pages at all last is -1, and there is no page to fall back to.
        if (IsLinkPastLastSlideDropped() || last < 0) return;
        page = last;
    }
    WritePageAction(page, 0, rect, annot);
}

// Kind 7 with an address: a web address, or a file to open.
void WriteAddressLink(const LinkInfo& link, const FixedRect* rect, CosObj* annot) {
    const ConversionOptions& o = *gScribexOptions;
    _bstr_t text(link.address);
    // Resolution comes before the scheme test, since a bare name under a web base turns into a web
    // address only once it is joined. The sub-address is appended after both, so characters in it
    // cannot influence either decision.
    ResolveRelativeLink(&text);
    const bool isUrl = IsUrlScheme(text);
    if (link.subAddress.length() > 0) text += _bstr_t(u"#") + link.subAddress;
    // Web addresses depend on convertExternalLinks and files on convertInternalLinks, so a file
    // link counts as internal here although it leaves the PDF. Files need allowLaunchActions as
    // well.
    if (!((o.convertExternalLinks && isUrl) || (o.convertInternalLinks && !isUrl))) return;

    PDAction action{};
    if (isUrl) {
        const std::string uri = EncodeUri(View(text));
        action = PDActionNew(gScribex->pdDoc, AtomFromString("URI"));
        CosDictPut(PDActionGetCosObj(action), AtomFromString("URI"),
                   CosNewString(ConversionCosDoc(), false, uri.data(), int64_t(uri.size())));
    } else {
        if (!o.allowLaunchActions) return;
        PDFileSpec fileSpec{};
        MakeLaunchFileSpec(&fileSpec, text);
        // MakeLaunchFileSpec reports failure by leaving the specification null, so this test is
        // what stops a link whose path could not be resolved.
        if (IsNull(fileSpec.cos) || !PDFileSpecIsValid(fileSpec)) return;
        action = PDActionNewFromFileSpec(gScribex->pdDoc, AtomFromString("Launch"), fileSpec);
    }
    if (IsNull(action.cos) || !PDActionIsValid(action)) return;
    EnsureLinkAnnot(rect, annot);
    SetAnnotAction(*annot, action);
}

// Kind 9: the program, absolute (a program is not carried with the PDF).
void WriteProgramLink(const LinkInfo& link, const FixedRect* rect, CosObj* annot) {
    // ReadActionSetting stores the run text, or the address when that text is empty. The address
    // is tried again here for records without a program, and with neither text no link is written.
    _bstr_t program(link.program.length() > 0 ? link.program : link.address);
    if (program.length() == 0) return;
    ResolveRelativeLink(&program);
    LSFileSys fs = LSGetDefaultFileSys();
    LSPathName path = LSFileSysCreatePathName(fs, AtomFromString("WinUnicodePath"),
                                              static_cast<const char16_t*>(program), nullptr);
    if (!path) return;
    PDFileSpec fileSpec{};
    // The path name is owned here and has to be released on both ways out. The error is passed on
    // to the error frame in WriteLinkAction, which turns it into a return code.
    try {
        fileSpec = PDFileSpecNewFromPath(gScribex->pdDoc, fs, path, nullptr);
    } catch (...) {
        LSFileSysReleasePath(fs, path);
        throw;
    }
    LSFileSysReleasePath(fs, path);
    if (IsNull(fileSpec.cos) || !PDFileSpecIsValid(fileSpec)) return;
    PDAction action = PDActionNewFromFileSpec(gScribex->pdDoc, AtomFromString("Launch"), fileSpec);
    if (IsNull(action.cos)) return;
    EnsureLinkAnnot(rect, annot);
    SetAnnotAction(*annot, action);
}

// The full path of a link to a file, against the presentation's folder.
std::u16string FullLinkPath(std::u16string_view link) {
    std::u16string joined;
    // A network path or one with a drive letter does not need the folder of the presentation, so
    // it also works when that folder is unknown.
    if (link.substr(0, 2) == u"\\\\" || HasDrivePrefix(link)) {
        joined = link;
    } else {
        _bstr_t folder;
        if (gScribex->presentation) {
            BSTR raw = nullptr;
            // Attach takes over the string that get_Path allocated, so folder frees it and raw
            // must not be freed again.
            if (SUCCEEDED(gScribex->presentation->get_Path(&raw))) folder.Attach(raw);
        }
        std::u16string base(View(folder));
        if (base.empty()) return {};  // nothing to resolve a relative link against
        if (!link.empty() && link[0] == u'\\') {
            joined = base.substr(0, 2) + std::u16string(link);  // rooted on the presentation's drive
        } else {
            joined = base;
            // Adds the separator only if the folder lacks one: "C:\Talks" and "..\data\a.xlsx"
            // join to "C:\Talks\..\data\a.xlsx", which GetFullPathNameW then reduces to
            // "C:\data\a.xlsx". The file itself does not have to exist.
            if (joined.back() != u'\\') joined += u'\\';
            joined += link;
        }
    }
    // The first call returns the needed size including the terminating null, the second the length
    // without it. A second result that is not below the first means the text did not fit, and it
    // is treated as a failure. The final resize drops the terminator from the string.
    const DWORD need = GetFullPathNameW(joined.c_str(), 0, nullptr, nullptr);
    if (need == 0) return {};
    std::u16string full(need, u'\0');
    const DWORD got = GetFullPathNameW(joined.c_str(), need, full.data(), nullptr);
    if (got == 0 || got >= need) return {};
    full.resize(got);
    return full;
}

bool StructElemKidIsLink(PDSElement element, int32_t index, FolioAtom structElem, FolioAtom link, PDSElement* out) {
    CosObj kid{};
    CosObj page{};
    PDEContainer container = nullptr;
    // The kid has to be a structure element before its type is asked for, since kids can also be
    // marked content or object references, which have no structure type. The output is written
    // only on a match.
    if (PDSElementGetKid(element, index, &kid, &container, &page) != structElem) return false;
    if (PDSElementGetType(kid) != link) return false;
    *out = kid;
    return true;
}

// A "Link" element with an object reference to the annotation on the
// current page.
PDSElement NewLinkElement(CosObj annot) {
    // The new element is not yet attached to the structure tree: WriteLinkAnnotationInParent
    // inserts it itself, while WriteLinkAnnotation hands it to its caller.
    PDSElement link{};
    PDSElementCreate(gScribex->pdDoc, &link);
    PDSElementSetType(link, AtomFromString("Link"));
    if (gScribexOptions->strictStructure) SetStructElemType(link, ConversionCosDoc());
    PDSElementInsertOBJRKid(link, PDPageGetCosObj(gScribex->currentPage), annot, FOLIO_AFTER_LAST);
    return link;
}

}  // namespace

// Returns 0 on every path; the outcome is in flags, m_hasAction and m_linkInfo. The two link bits
// are cleared first, so a shape without an action, or one whose settings cannot be read, does not
// keep bits from an earlier call.
int CShape::CollectHyperlinks(uint32_t* flags) {
    if (!flags) return 0;
    *flags &= ~(kShapeWebLinks | kShapeDocumentLinks);
    if (!m_pptShape || !gScribexOptions) return 0;
    try {
        // On masters and layouts only action buttons carry links: a master's
        // ordinary shapes repeat on every page and PowerPoint ignores their
        // hyperlinks in a slide show.
        if (m_container && m_container->kind != kContainerSlide) {
            const long type = m_pptShape->GetAutoShapeType();
            if (type < kFirstActionButton || type > kLastActionButton) return 0;
        }
        PowerPoint::ActionSettingsPtr settings = m_pptShape->GetActionSettings();
        // Activation 1 is the mouse click and 2 the mouse-over. The click wins, and the mouse-over
        // is read only when the click yields no usable action, so a shape gets at most one link.
        int found = ReadActionSetting(this, &m_linkInfo, settings, 1);
        if (found != 1) found = ReadActionSetting(this, &m_linkInfo, settings, 2);
        if (found != 1) return 0;
        m_hasAction = 1;
        // On the EMF route ReadActionSetting can succeed without making a record, because the link
        // then travels with the shape in PowerPoint. The shape has an action in that case, but no
        // link bits, and WriteLinkAnnotation passes it over. With a record the bits follow the
        // options and not the kind of link, which WriteLinkAction checks later.
        if (m_linkInfo) {
            if (gScribexOptions->convertExternalLinks) *flags |= kShapeWebLinks;
            if (gScribexOptions->convertInternalLinks) *flags |= kShapeDocumentLinks;
        }
        *flags &= ~kShapeMedia;  // a shape with a link is not played as media
    } catch (const _com_error&) {
    }
    return 0;
}

// Reads one activation of a shape and returns 1 when it holds an action that can be converted,
// else 0, also when a PowerPoint call throws. On the EMF route it also rewrites the settings in
// the open presentation, so there it is more than a query.
int ReadActionSetting(CShape* shape, LinkInfo** record, PowerPoint::ActionSettings* settings, int activation) {
    if (!settings) return 0;
    const bool emf = gScribexOptions && gScribexOptions->conversionRoute == kRouteEmf;
    try {
        PowerPoint::ActionSettingPtr setting = settings->Item(static_cast<PowerPoint::PpMouseActivation>(activation));
        if (!setting) return 0;
        const long kind = setting->GetAction();
        // Actions outside this list, such as playing a macro or ending the show, count as no
        // action, and the caller may go on to the other activation.
        switch (kind) {
            case kActionNextSlide:
            case kActionPreviousSlide:
            case kActionFirstSlide:
            case kActionLastSlide:
            case kActionHyperlink:
            case kActionRunProgram:
                break;
            default:
                return 0;
        }
        // The engine turns a program into a hyperlink to it; without launch
        // actions that would start the program from the PDF all the same.
        if (kind == kActionRunProgram && emf && !gScribexOptions->allowLaunchActions) return 0;
        // Without a record the call only answers whether there is an action. It has to return
        // before the EMF part, which would change the presentation.
        if (!record) return 1;

        PowerPoint::HyperlinkPtr hyperlink = setting->GetHyperlink();
        _bstr_t address = hyperlink ? hyperlink->GetAddress() : _bstr_t();
        _bstr_t subAddress = hyperlink ? hyperlink->GetSubAddress() : _bstr_t();
        _bstr_t program;
        if (kind == kActionRunProgram) {
            program = setting->GetRun();
            if (program.length() == 0) program = address;
        }

        bool threeD = false;
        if (shape && shape->m_pptShape) {
            // This raw getter hands over a reference, hence the explicit Release. A shape whose
            // 3-D format cannot be read is treated as flat.
            PowerPoint::ThreeDFormat* format = nullptr;
            if (SUCCEEDED(shape->m_pptShape->get_ThreeD(&format)) && format) {
                Office::MsoTriState visible = Office::msoFalse;
                threeD = SUCCEEDED(format->get_Visible(&visible)) && visible != 0;
                format->Release();
            }
        }

        // The record is filled unless the route is EMF and the shape is flat. A shape with visible
        // 3-D formatting on the EMF route therefore gets both the record and the changed settings
        // below.
        if (!(emf && !threeD)) {
            if (!*record) *record = new LinkInfo();
            LinkInfo* link = *record;
            link->action = int32_t(kind);
            link->activation = activation;
            if (address.length() > 0) link->address = address;
            if (subAddress.length() > 0) link->subAddress = subAddress;
            if (program.length() > 0) link->program = program;
        }

        if (emf) {
            // The engine carries only click hyperlinks: a mouse-over action
            // moves to the empty click setting, and a program becomes a
            // hyperlink to its path.
            if (activation == 2) {
                PowerPoint::ActionSettingPtr click = settings->Item(PowerPoint::ppMouseClick);
                // Only an empty click setting is filled, so a click action of the shape is not
                // overwritten. The action is set before its hyperlink is fetched and given the
                // address. From then on setting refers to the click, which makes the program step
                // below act on the moved action.
                if (click && click->GetAction() == 0) {
                    click->PutAction(static_cast<PowerPoint::PpActionType>(kind));
                    PowerPoint::HyperlinkPtr target = click->GetHyperlink();
                    if (target && address.length() > 0) target->PutAddress(address);
                    if (target && subAddress.length() > 0) target->PutSubAddress(subAddress);
                    setting = click;
                }
            }
            if (kind == kActionRunProgram) {
                setting->PutAction(static_cast<PowerPoint::PpActionType>(kActionHyperlink));
                PowerPoint::HyperlinkPtr target = setting->GetHyperlink();
                if (target) target->PutAddress(program);
            }
        }
        return 1;
    } catch (const _com_error&) {
        return 0;
    }
}

// Central dispatch for a link: it settles the kind, checks the options and passes on to the writer
// for that kind. The annotation goes through annot and stays null when an option forbids the link
// or it has no usable target, which still returns 0. Callers must therefore test annot, and not
// the result, to learn whether a link was made.
int WriteLinkAction(CShape*, const LinkInfo* link, const FixedRect* rect, CosObj* annot) {
    if (!link || !rect || !annot || !gScribex || !gScribexOptions) return 0;
    if (IsEmptyFixedRect(*rect) || !gScribex->pdDoc || !gScribex->currentPage) return 0;
    const ConversionOptions& o = *gScribexOptions;
    const FolioError error = FolioErrorFrame([&] {
        int32_t kind = link->action;
        LinkSubAddress target;
        // With no address the sub-address decides the kind: "-1,-1,NEXT" turns a hyperlink into
        // the next-slide action, "256,3,Intro" stays a hyperlink with target.slideId 256, and a
        // text that cannot be parsed gives 0, which matches no branch below.
        if (link->address.length() == 0 && link->subAddress.length() > 0)
            kind = ParseLinkSubAddress(link->subAddress, &target);

        if (kind >= kActionNextSlide && kind <= kActionLastSlide) {
            if (o.convertInternalLinks) WritePageAction(kind, 1, rect, annot);
        } else if (kind == kActionHyperlink && link->address.length() > 0) {
            WriteAddressLink(*link, rect, annot);
        } else if (kind == kActionHyperlink) {
            if (o.convertInternalLinks && link->subAddress.length() > 0) WriteSlideJump(target, rect, annot);
        } else if (kind == kActionRunProgram) {
            if (o.allowLaunchActions && o.convertInternalLinks) WriteProgramLink(*link, rect, annot);
        }

        // Placed after the branches so that it covers an annotation from whichever of them ran,
        // and does nothing when none was made.
        if (o.strictStructure && !IsNull(*annot)) SetAnnotFlags(PDAnnot{*annot}, 4, 1 | 2 | 32);
    });
    return error ? -11 : 0;
}

// The meaning of kindOrPage depends on named: an action kind from 1 to 4 when it is set, otherwise
// a page number counted from 0. A value out of range leaves annot untouched and still returns 0.
int WritePageAction(int32_t kindOrPage, int named, const FixedRect* rect, CosObj* annot) {
    if (!gScribex || !gScribexOptions || !rect || !annot) return kScbxErrorGeneric;
    const FolioError error = FolioErrorFrame([&] {
        PDAction action{};
        if (named) {
            static constexpr const char* kNames[] = {"NextPage", "PrevPage", "FirstPage", "LastPage"};
            // The kinds start at 1 and the table at 0, so kind 3 takes kNames[2], "FirstPage".
            if (kindOrPage < 1 || kindOrPage > 4) return;
            CosDoc cos = ConversionCosDoc();
            CosObj dict = CosNewDict(cos, true, 2);
            CosDictPut(dict, AtomFromString("S"), CosNewName(cos, false, AtomFromString("Named")));
            CosDictPut(dict, AtomFromString("N"), CosNewName(cos, false, AtomFromString(kNames[kindOrPage - 1])));
            action = PDActionNewFromCosObj(dict);
        } else {
            if (kindOrPage < 0 || kindOrPage >= PDDocGetNumPages(gScribex->pdDoc)) return;
            // The acquired page must be released whether or not building the destination fails;
            // the catch block does so before passing the error to the enclosing frame.
            PDPage page = PDDocAcquirePage(gScribex->pdDoc, kindOrPage);
            try {
                FixedRect media{};
                PDPageGetMediaBox(page, &media);
                // Puts the upper left corner of the target page into view. The media box supplies
                // the top, since page coordinates grow upwards and the height differs between page
                // sizes.
                const FixedRect view{0, media.top, 0, 0};
                PDViewDest dest = PDViewDestCreate(
                    gScribex->pdDoc, page, GetFitTypeName(gScribexOptions->linkDestinationFit), &view, FOLIO_FIXED_MIN);
                action = PDActionNewFromDest(gScribex->pdDoc, dest);
            } catch (...) {
                PDPageRelease(page);
                throw;
            }
            PDPageRelease(page);
        }
        EnsureLinkAnnot(rect, annot);
        SetAnnotAction(*annot, action);
    });
    return error ? -11 : 0;
}

// Returns 1 when there is nothing to write, otherwise the result of the writing. The Link element
// in out is not inserted under parent here; parent only tells whether structure is wanted, and
// without it the annotation is still made.
int CShape::WriteLinkAnnotation(PDSElement parent, PDSElement* out) {
    if (out) *out = PDSElement{};
    // A shape with children is left out here.
    if (!(m_actionFlags & (kShapeWebLinks | kShapeDocumentLinks)) || !m_linkInfo || !m_children.empty()) return 1;
    // A shape on a slide is written once. Shapes of masters and layouts appear on many pages and
    // need an annotation on each, so for them the mark is ignored.
    if (m_linksWritten && (!m_container || m_container->kind == kContainerSlide)) return 1;
    if (!gScribex || !gScribexOptions || !gScribex->currentPage) return 1;

    // A shape that printed nothing still has its place on the slide.
    FixedRect rect = m_bbox;
    // m_bbox is already in page coordinates, whereas m_bounds is in slide coordinates and has to
    // go through the mapping of the current page. With neither the rectangle stays empty, and
    // WriteLinkAction writes nothing.
    if (IsEmptyFixedRect(rect) && m_bounds.left != kUnsetCoord) {
        const SlidePageMapping mapping = CurrentSlidePageMapping(gScribex);
        SlideRectToPageRect(&m_bounds, &rect, &mapping);
    }
    CosObj annot{};
    int result = WriteLinkAction(this, m_linkInfo, &rect, &annot);
    // Set whatever the result, so a link that failed or was refused by an option is not tried
    // again for a shape on a slide.
    m_linksWritten = 1;
    if (IsNull(parent) || IsNull(annot)) return result;
    PDSElement link{};
    if (FolioErrorFrame([&] { link = NewLinkElement(annot); }) != 0) return kScbxErrorGeneric;
    if (out) *out = link;
    return result;
}

// Differs from WriteLinkAnnotation in that it takes the rectangle from m_bounds alone and inserts
// the Link element as the last kid of parent. It neither reads nor sets m_linksWritten, so each
// call can add another annotation.
int CShape::WriteLinkAnnotationInParent(PDSElement parent) {
    if (!m_linkInfo || !gScribex || !gScribexOptions || !gScribex->currentPage) return 0;
    if (m_bounds.left == kUnsetCoord) return 0;
    FixedRect rect{};
    const SlidePageMapping mapping = CurrentSlidePageMapping(gScribex);
    SlideRectToPageRect(&m_bounds, &rect, &mapping);
    CosObj annot{};
    const int result = WriteLinkAction(this, m_linkInfo, &rect, &annot);
    if (IsNull(annot) || IsNull(parent)) return result;
    const FolioError error = FolioErrorFrame([&] {
        PDSElement link = NewLinkElement(annot);
        PDSElementInsertKid(parent, FOLIO_AFTER_LAST, link);
    });
    return error ? -11 : result;
}

// Turns a Link nested in another element inside out: P over Link over content and reference
// becomes Link over P and reference, with the content under P. On success element points to the
// inner one, which now has the outer type, so a caller that goes on adding content stays below the
// Link. Without a Link among the direct kids nothing changes and the result is 0; only the first
// one found is handled.
int PromoteLinkElement(PDSElement* element) {
    if (!element) return kScbxErrorGeneric;
    return FolioErrorFrame([&] {
        const FolioAtom structElem = AtomFromString("StructElem");
        const FolioAtom objr = AtomFromString("OBJR");
        const FolioAtom linkType = AtomFromString("Link");
        PDSElement outer = *element;
        const int32_t count = PDSElementGetNumKids(outer);
        PDSElement link{};
        bool found = false;
        for (int32_t i = 0; i < count && !found; ++i)
            found = StructElemKidIsLink(outer, i, structElem, linkType, &link);
        if (!found) return;

        // The annotation references move out to the element that becomes the
        // Link; the former Link keeps the content under the outer type.
        for (int32_t i = PDSElementGetNumKids(link) - 1; i >= 0; --i) {
            CosObj kid{};
            CosObj page{};
            PDEContainer container = nullptr;
            if (PDSElementGetKid(link, i, &kid, &container, &page) != objr) continue;
            PDSElementRemoveOBJRKid(link, page, kid);
            PDSElementInsertOBJRKid(outer, page, kid, FOLIO_AFTER_LAST);
        }
        // The outer type has to be read before it is overwritten, or the inner element would
        // become a second Link.
        const FolioAtom type = PDSElementGetType(outer);
        PDSElementSetType(link, type);
        PDSElementSetType(outer, linkType);
        *element = link;
    });
}

// Splits "id,index,name" and returns the action kind, or 0 if the two numbers cannot be read; the
// name is optional. The output is filled even when 0 is returned, so callers should go by the
// return value.
int ParseLinkSubAddress(const _bstr_t& subAddress, LinkSubAddress* out) {
    LinkSubAddress parsed;  // preset: a text that is not "id,index,name" names no slide
    parsed.slideId = 0;
    parsed.slideIndex = 0;
    const std::u16string_view text = View(subAddress);
    size_t pos = 0;
    auto readInt = [&](int32_t* value) {
        while (pos < text.size() && (text[pos] == u' ' || text[pos] == u'\t')) ++pos;
        bool negative = false;
        if (pos < text.size() && (text[pos] == u'-' || text[pos] == u'+')) negative = text[pos++] == u'-';
        const size_t start = pos;
        int64_t v = 0;
        // The bound inside the loop stops the digits as soon as the value leaves the 32-bit range,
        // long before the 64-bit sum could overflow. "99999999999" stops after ten digits and is
        // refused by the next test.
        while (pos < text.size() && text[pos] >= u'0' && text[pos] <= u'9' && v <= 0x7FFFFFFF)
            v = v * 10 + (text[pos++] - u'0');
        if (pos == start || v > 0x7FFFFFFF) return false;
        *value = int32_t(negative ? -v : v);
        return true;
    };
    // The order of evaluation matters, since each step moves pos on. Blanks are skipped before a
    // number but not after it, so "256, 3" is read and "256 ,3" is not.
    bool ok = readInt(&parsed.slideId) && pos < text.size() && text[pos++] == u',' && readInt(&parsed.slideIndex);
    if (ok && pos < text.size() && text[pos] == u',') {
        ++pos;
        while (pos < text.size() &&
               (text[pos] == u' ' || text[pos] == u'\t' || text[pos] == u'\r' || text[pos] == u'\n'))
            ++pos;
        size_t end = pos;
        // The name ends at the first blank, so "256,3,Slide 3" yields "Slide". This does not
        // affect slide jumps, which go by the id.
        while (end < text.size() && text[end] != u' ' && text[end] != u'\t' && text[end] != u'\r' && text[end] != u'\n')
            ++end;
        std::string name = win::to_utf8(text.substr(pos, end - pos));
        if (name.size() > 256) name.resize(256);
        name.copy(parsed.name, name.size());
        parsed.name[name.size()] = '\0';
    }
    if (out) *out = parsed;
    if (!ok) return 0;
    // Both numbers being -1 marks a relative target whose name says where to go. The four names
    // are compared with their case, and another name gives 0, so no link is written.
    if (parsed.slideId == -1 && parsed.slideIndex == -1) {
        const std::string_view name(parsed.name);
        if (name == "FIRST") return kActionFirstSlide;
        if (name == "LAST") return kActionLastSlide;
        if (name == "NEXT") return kActionNextSlide;
        if (name == "PREV") return kActionPreviousSlide;
        return 0;
    }
    return kActionHyperlink;
}

bool IsUrlScheme(const _bstr_t& text) {
    // Schemes are case-insensitive (RFC 3986 3.1); so is a host name.
    static constexpr std::u16string_view kPrefixes[] = {u"http:", u"https:",  u"ftp:",  u"mailto:", u"gopher:",
                                                        u"news:", u"telnet:", u"wais:", u"www."};
    const std::u16string_view t = View(text);
    for (std::u16string_view prefix : kPrefixes)
        if (t.size() >= prefix.size() && win::equal_no_case(t.substr(0, prefix.size()), prefix)) return true;
    return false;
}

// Tells whether hyperlinkBase should be put in front of the text. Without a base, or for a text
// that is already a web address, the answer is no.
bool IsRelativeLink(const _bstr_t& text) {
    const _bstr_t& base = gScribexOptions ? gScribexOptions->hyperlinkBase : _bstr_t();
    if (base.length() == 0 || IsUrlScheme(text)) return false;
    const std::u16string_view link = View(text);
    const std::u16string_view b = View(base);
    // The separator in the link has to suit the base: a link with a slash joins only a web base,
    // and one with a backslash only a file base. "sub\a.txt" is thus relative under "C:\Talks" but
    // not under a web base, and "D:\a.txt" is not relative under either. A name without separators
    // joins both kinds.
    if (link.find(u'/') != std::u16string_view::npos) return IsUrlScheme(base);
    if (link.find(u'\\') != std::u16string_view::npos) {
        if (link.substr(0, 2) == u"\\\\" || IsUrlScheme(base) || b.find(u'/') != std::u16string_view::npos)
            return false;
        return !HasDrivePrefix(link);
    }
    return true;
}

void ResolveRelativeLink(_bstr_t* link) {
    if (!link || !gScribexOptions) return;
    const _bstr_t& base = gScribexOptions->hyperlinkBase;
    if (base.length() == 0 || !IsRelativeLink(*link)) return;
    const char16_t separator = IsUrlScheme(base) ? u'/' : u'\\';
    std::u16string joined(View(base));
    std::u16string_view tail = View(*link);
    // Ensures exactly one separator at the joint: "C:\Talks" and "a.txt", or "C:\Talks\" and
    // "\a.txt", both give "C:\Talks\a.txt".
    const bool baseEnds = !joined.empty() && joined.back() == separator;
    const bool tailStarts = !tail.empty() && tail.front() == separator;
    if (baseEnds && tailStarts)
        tail.remove_prefix(1);
    else if (!baseEnds && !tailStarts)
        joined += separator;
    // tail still points into the text of link, so it must be copied into joined before link is
    // assigned.
    joined += tail;
    *link = _bstr_t(joined.c_str());
}

// Leaves out as a null specification when the path cannot be resolved, and callers test for that.
// A relative path is completed against the folder of the presentation first, because a path
// relative to the PDF can only be worked out from a full one.
void MakeLaunchFileSpec(PDFileSpec* out, const _bstr_t& path) {
    if (!out) return;
    *out = PDFileSpec{};
    if (!gScribex || !gScribex->pdDoc || path.length() == 0) return;
    const std::u16string full = FullLinkPath(View(path));
    if (full.empty()) return;
    LSFileSys fs = LSGetDefaultFileSys();
    const FolioAtom wide = AtomFromString("WinUnicodePath");
    LSPathName target = LSFileSysCreatePathName(fs, wide, full.c_str(), nullptr);
    if (!target) return;
    const _bstr_t& pdfName = gScribexOptions ? gScribexOptions->finalPdfName : _bstr_t();
    LSPathName pdf = pdfName.length() > 0
                         ? LSFileSysCreatePathName(fs, wide, static_cast<const char16_t*>(pdfName), nullptr)
                         : nullptr;
    try {
        // Relative to the PDF, so that the two can move together
        // (ISO 32000 7.11.2); absolute when they lie on different roots.
        PDFileSpec fileSpec{};
        if (pdf) fileSpec = PDFileSpecNewFromPath(gScribex->pdDoc, fs, target, pdf);
        // Covers both a missing PDF name and a relative specification that could not be made;
        // either way the absolute form is used.
        if (IsNull(fileSpec.cos) || !PDFileSpecIsValid(fileSpec))
            fileSpec = PDFileSpecNewFromPath(gScribex->pdDoc, fs, target, nullptr);
        *out = fileSpec;
    } catch (...) {
        if (pdf) LSFileSysReleasePath(fs, pdf);
        LSFileSysReleasePath(fs, target);
        throw;
    }
    if (pdf) LSFileSysReleasePath(fs, pdf);
    LSFileSysReleasePath(fs, target);
}

void SetLinkAppearance(PDAnnot annot) {
    if (!gScribexOptions) return;
    const ConversionOptions& o = *gScribexOptions;
    CosDoc cos = ConversionCosDoc();
    CosObj dict = PDAnnotGetCosObj(annot);

    CosObj border = CosNewArray(cos, false, 4);
    CosArrayPut(border, 0, CosNewInteger(cos, false, 0));
    CosArrayPut(border, 1, CosNewInteger(cos, false, 0));
    CosArrayPut(border, 2, CosNewInteger(cos, false, o.linkBorderWidth));
    // The dash array is an optional fourth entry of the border; without it the line is solid.
    if (o.linkBorderStyle == 1) {
        CosObj dash = CosNewArray(cos, false, 3);
        CosArrayPut(dash, 0, CosNewInteger(cos, false, 3));
        CosArrayPut(dash, 1, CosNewInteger(cos, false, 0));
        CosArrayPut(dash, 2, CosNewInteger(cos, false, 0));
        CosArrayPut(border, 3, dash);
    }
    CosDictPut(dict, AtomFromString("Border"), border);

    static constexpr int kColors[8][3] = {{0, 0, 0}, {0, 0, 1}, {0, 1, 1}, {0, 1, 0},
                                          {1, 0, 1}, {1, 0, 0}, {1, 1, 0}, {1, 1, 1}};
    // An index outside the table falls back to the first row, black, instead of reading past the
    // array. Index 5, for example, gives 1 0 0, which is red.
    const int* rgb = kColors[(o.linkColor >= 0 && o.linkColor < 8) ? o.linkColor : 0];
    CosObj color = CosNewArray(cos, false, 3);
    for (int32_t i = 0; i < 3; ++i) CosArrayPut(color, i, CosNewInteger(cos, false, rgb[i]));
    CosDictPut(dict, AtomFromString("C"), color);

    static constexpr const char* kHighlight[] = {"N", "O", "I", "P"};
    // Uses the same fallback as the color: a mode outside 0 to 3 gives "N", no highlighting.
    const char* mode = kHighlight[(o.linkHighlightMode >= 0 && o.linkHighlightMode < 4) ? o.linkHighlightMode : 0];
    CosDictPut(dict, AtomFromString("H"), CosNewName(cos, false, AtomFromString(mode)));
}

// Maps the linkDestinationFit option to the name of a destination type for WritePageAction. A
// value outside 0 to 4 gives "XYZ", which uses the position passed with the destination.
FolioAtom GetFitTypeName(int32_t fit) {
    static constexpr const char* kNames[] = {"XYZ", "Fit", "FitH", "FitV", "FitB"};
    return AtomFromString(kNames[(fit >= 0 && fit < 5) ? fit : 0]);
}
