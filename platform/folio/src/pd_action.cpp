// Actions by type, and what each type needs to be carried out (ISO 32000
// 12.6.4).
//
//   << /Type /Action /S /URI /URI (https://...) >>
//   << /S /GoTo /D [page /XYZ left top zoom] >>      or a named destination
//   << /S /Launch /F filespec >>                     or /Win << /F (...) >>
//   << /S /Named /N /NextPage >>
//   << /S /SetOCGState /State [/OFF ocg ocg /ON ocg] /PreserveRB false >>
//   << /S /Trans /Trans << /S /Dissolve /D 1 >> >>
#include "pd_doc.h"

namespace folio {

bool file_spec_valid(QPDFObjectHandle h);

namespace {

QPDFObjectHandle action_dict(FolioAtom type, QPDFObjectHandle filespec) {
    QPDFObjectHandle a = QPDFObjectHandle::newDictionary(
        {{"/Type", QPDFObjectHandle::newName("/Action")}, {"/S", QPDFObjectHandle::newName(name_text(type))}});
    if (!filespec.isNull()) a.replaceKey("/F", filespec);
    return a;
}

PDAction action_new(PDDoc doc, FolioAtom type) {
    PDDocRec* d = pd_checked(doc);
    if (type == FOLIO_NULL_ATOM) raise(kFolioErrBadParameter);
    return guarded([&] { return PDAction{make_obj(d->cos, action_dict(type, QPDFObjectHandle::newNull()))}; });
}

// An invalid filespec leaves the action without /F: it then reports
// itself not valid, and the caller decides.
PDAction action_from_spec(PDDoc doc, FolioAtom type, PDFileSpec filespec) {
    PDDocRec* d = pd_checked(doc);
    if (type == FOLIO_NULL_ATOM) raise(kFolioErrBadParameter);
    if (filespec.cos.slot != 0 && doc_of(filespec.cos) != d->cos) raise(kCosErrWrongDocument);
    QPDFObjectHandle s = handle_of(filespec.cos);
    return guarded([&] {
        QPDFObjectHandle f = file_spec_valid(s) ? s : QPDFObjectHandle::newNull();
        return PDAction{make_obj(d->cos, action_dict(type, f))};
    });
}

std::string type_name(QPDFObjectHandle a) {
    if (!a.isDictionary()) return {};
    QPDFObjectHandle type = a.getKey("/Type"), s = a.getKey("/S");
    if (type.isName() && type.getName() != "/Action") return {};
    return s.isName() ? s.getName() : std::string();
}

FolioAtom action_subtype(PDAction action) {
    QPDFObjectHandle a = handle_of(action.cos);
    return guarded([&] {
        std::string n = type_name(a);
        return n.empty() ? FOLIO_NULL_ATOM : name_atom(n);
    });
}

// ISO 32000 12.3.2: an explicit destination is [page /Fit...], the page a
// page dictionary (or a page number in a remote document); a named one is a
// name or a string.
bool valid_dest(QPDFObjectHandle d, bool remote) {
    if (d.isName() || d.isString()) return true;
    if (!d.isArray() || d.getArrayNItems() < 2 || !d.getArrayItem(1).isName()) return false;
    QPDFObjectHandle page = d.getArrayItem(0);
    return page.isDictionary() || (remote && page.isInteger());
}

bool valid_launch(QPDFObjectHandle a) {
    if (file_spec_valid(a.getKey("/F"))) return true;
    QPDFObjectHandle win = a.getKey("/Win");
    if (win.isDictionary() && file_spec_valid(win.getKey("/F"))) return true;
    return a.getKey("/Unix").isDictionary() || a.getKey("/Mac").isDictionary();
}

// ISO 32000 12.6.4.12: /State is a sequence of ON, OFF and Toggle, each
// followed by the groups it applies to.
bool valid_ocg_state(QPDFObjectHandle state) {
    if (!state.isArray() || state.getArrayNItems() == 0 || !state.getArrayItem(0).isName()) return false;
    for (QPDFObjectHandle item : state.aitems()) {
        if (item.isDictionary()) continue;
        if (!item.isName()) return false;
        const std::string n = item.getName();
        if (n != "/ON" && n != "/OFF" && n != "/Toggle") return false;
    }
    return true;
}

bool action_valid(PDAction action) {
    QPDFObjectHandle a = handle_of(action.cos);
    return guarded([&] {
        std::string s = type_name(a);
        if (s.empty()) return false;
        if (s == "/URI") return a.getKey("/URI").isString();
        if (s == "/GoTo") return valid_dest(a.getKey("/D"), false);
        if (s == "/GoToR") return file_spec_valid(a.getKey("/F")) && valid_dest(a.getKey("/D"), true);
        if (s == "/Launch") return valid_launch(a);
        if (s == "/Named") return a.getKey("/N").isName();
        if (s == "/SetOCGState") return valid_ocg_state(a.getKey("/State"));
        if (s == "/Trans") return a.getKey("/Trans").isDictionary();
        return true;
    });
}

PDFileSpec action_spec(PDAction action) {
    QPDFObjectHandle a = handle_of(action.cos);
    CosDocRec* c = doc_of(action.cos);
    return guarded([&] {
        if (!c || !a.isDictionary()) return PDFileSpec{};
        return PDFileSpec{make_obj(c, a.getKey("/F"))};
    });
}

}  // namespace

void fill_pd_model_actions(PDModelHFTRec& t) {
    t.PDActionNew = &action_new;
    t.PDActionNewFromFileSpec = &action_from_spec;
    t.PDActionGetSubtype = &action_subtype;
    t.PDActionIsValid = &action_valid;
    t.PDActionGetFileSpec = &action_spec;
}

}  // namespace folio
