#include "pdf/embedded_files.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "pdf/pdf_atom.h"
#include "pdf/pdf_log.h"
#include "pdf/pdf_text.h"
#include "win/unicode.h"

namespace {

bool IsNull(CosObj o) { return CosObjGetType(o) == kCosNull; }

CosObj GetOrMake(CosObj dict, const char* key, CosType type, int32_t capacity, bool indirect = false) {
    CosObj o = CosDictGet(dict, A(key));
    if (CosObjGetType(o) == type) return o;
    CosDoc doc = CosObjGetDoc(dict);
    o = type == kCosArray ? CosNewArray(doc, indirect, capacity) : CosNewDict(doc, indirect, capacity);
    CosDictPut(dict, A(key), o);
    return o;
}

std::string StringBytes(CosObj s) {
    int64_t n = 0;
    const char* p = CosStringValue(s, &n);
    return p ? std::string(p, size_t(n)) : std::string();
}

// A PDF text string of the text, or the Cos null object when it cannot be made.
CosObj TextString(CosDoc doc, const _bstr_t& text) {
    int64_t n = 0;
    char* bytes = BstrToPdfText(text, &n);
    if (!bytes) return CosNewNull();
    CosObj s = CosNewString(doc, false, bytes, n);
    std::free(bytes);
    return s;
}

std::string Ansi(const _bstr_t& text) {
    const char* s = static_cast<const char*>(text);
    return s ? s : "";
}

void PutDate(CosObj params, const char* key, const LSDateTime& when) {
    char date[28];
    int n = FormatPdfDate(&when, date, sizeof date);
    if (n > 0) CosDictPut(params, A(key), CosNewString(CosObjGetDoc(params), false, date, std::strlen(date)));
}

}  // namespace

void AttachFileToPdf(PDDoc doc, _bstr_t path, _bstr_t name, const char* subtype, _bstr_t description,
                     bool associatedFile) {
    if (description.length() == 0) description = name;
    AddEmbeddedFile(doc, path, name, subtype, description, associatedFile);
}

void AddEmbeddedFile(PDDoc doc, _bstr_t path, _bstr_t name, const char* subtype, _bstr_t description,
                     bool associatedFile) {
    CosDoc cosDoc = PDDocGetCosDoc(doc);
    LSFileSys fs = LSGetDefaultFileSys();
    const char16_t* wide = static_cast<const char16_t*>(path);
    LSPathName file = LSFileSysCreatePathName(fs, A("WinUnicodePath"), wide ? wide : u"", nullptr);
    CosObj filespec = file ? MakeEmbeddedFileSpec(cosDoc, file, fs, name, subtype, description) : CosNewNull();
    if (file) LSFileSysReleasePath(fs, file);
    if (IsNull(filespec)) {
        // A null value would break the name tree for every reader.
        LogPdfLine("AddEmbeddedFile: the file \"" + win::to_utf8(wide ? wide : u"") +
                   "\" cannot be read; it is not attached.");
        return;
    }

    CosObj root = gFTPDFCreationPrivateHFT ? PDDocGetOrCreateEmbeddedFiles(doc, true) : CosNewNull();
    if (IsNull(root)) return;
    // A root holds either Names or Kids (ISO 32000 7.9.6); the leaf below takes the names.
    if (CosObjGetType(CosDictGet(root, A("Names"))) == kCosArray && CosArrayLength(CosDictGet(root, A("Names"))) == 0)
        CosDictRemove(root, A("Names"));
    CosObj kids = GetOrMake(root, "Kids", kCosArray, 1);
    CosObj leaf = CosArrayGet(kids, 0);
    if (CosObjGetType(leaf) != kCosDict) {
        leaf = CosNewDict(cosDoc, false, 2);
        CosArrayInsert(kids, 0, leaf);
    }
    CosObj names = GetOrMake(leaf, "Names", kCosArray, 2);

    CosObj key = TextString(cosDoc, name);
    std::string keyBytes = StringBytes(key);
    int32_t count = CosArrayLength(names);
    int32_t at = count;
    bool replace = false;
    for (int32_t i = 0; i + 1 < count; i += 2) {
        std::string k = StringBytes(CosArrayGet(names, i));
        if (k == keyBytes) {
            at = i;
            replace = true;
            break;
        }
        // Byte order: std::string compares as unsigned bytes, a prefix first.
        if (keyBytes < k) {
            at = i;
            break;
        }
    }
    if (replace) {
        CosArrayPut(names, at + 1, filespec);
    } else {
        CosArrayInsert(names, at, key);
        CosArrayInsert(names, at + 1, filespec);
    }
    count = CosArrayLength(names);
    CosObj limits = GetOrMake(leaf, "Limits", kCosArray, 2);
    CosArrayPut(limits, 0, CosArrayGet(names, 0));
    CosArrayPut(limits, 1, CosArrayGet(names, count - 2));

    if (associatedFile) {
        CosObj catalog = CosDocGetRoot(cosDoc);
        CosObj af = GetOrMake(catalog, "AF", kCosArray, 1);
        CosArrayInsert(af, 0, filespec);
    }
}

CosObj MakeEmbeddedFileSpec(CosDoc cosDoc, LSPathName path, LSFileSys fileSys, _bstr_t name, const char* subtype,
                            _bstr_t description) {
    LSFileSys fs = fileSys ? fileSys : LSGetDefaultFileSys();
    LSFile file = nullptr;
    if (LSFileOpen(fs, path, LSFileModeRead, &file) != 0 || !file) return CosNewNull();
    int64_t size = LSFileGetEOF(file);
    if (size < 0) {
        LSFileClose(file);
        return CosNewNull();
    }
    LSStm stm = LSStmNewFromFile(file, 4096);
    CosObj filespec = MakeFilespec(cosDoc, stm, name, description);
    CosObj stream = CosDictGet(CosDictGet(filespec, A("EF")), A("F"));
    CosObj params = CosDictGet(CosStreamDict(stream), A("Params"));
    LSFileTimes times{};
    times.size = sizeof times;
    if (LSFileSysGetFileTimes(fs, path, &times) == 0) {
        if (times.flags & LSFileTimesHasCreation) PutDate(params, "CreationDate", times.creation);
        if (times.flags & LSFileTimesHasModified) PutDate(params, "ModDate", times.modified);
    }
    CosDictPut(params, A("Size"), CosNewInteger(cosDoc, false, int32_t(std::min<int64_t>(size, INT32_MAX))));
    CosDictPut(CosStreamDict(stream), A("Subtype"), CosNewName(cosDoc, false, A(subtype ? subtype : "")));
    LSStmClose(stm);
    LSFileClose(file);
    return filespec;
}

CosObj MakeFilespec(CosDoc cosDoc, LSStm data, _bstr_t name, _bstr_t description) {
    CosObj filespec = CosNewDict(cosDoc, true, 3);
    CosObj ef = CosNewDict(cosDoc, false, 1);
    CosObj stream = MakeEmbeddedFileStream(data, cosDoc);
    CosObj uf = TextString(cosDoc, name);
    if (!IsNull(uf)) CosDictPut(filespec, A("UF"), uf);
    std::string ansi = Ansi(name);
    CosDictPut(filespec, A("F"), CosNewString(cosDoc, false, ansi.data(), int64_t(ansi.size())));
    CosObj desc = TextString(cosDoc, description);
    if (!IsNull(desc)) CosDictPut(filespec, A("Desc"), desc);
    CosDictPut(filespec, A("Type"), CosNewName(cosDoc, false, A("Filespec")));
    CosDictPut(filespec, A("EF"), ef);
    CosDictPut(ef, A("F"), stream);
    CosObj dict = CosStreamDict(stream);
    CosDictPut(dict, A("Type"), CosNewName(cosDoc, false, A("EmbeddedFile")));
    CosDictPut(dict, A("Params"), CosNewDict(cosDoc, true, 3));
    CosDictPut(filespec, A("AFRelationship"), CosNewName(cosDoc, false, A("Source")));
    return filespec;
}

CosObj MakeEmbeddedFileStream(LSStm data, CosDoc cosDoc) {
    CosObj attributes = CosNewDict(cosDoc, false, 5);
    CosDictPut(attributes, A("Filter"), CosNewName(cosDoc, false, A("FlateDecode")));
    CosObj stream = CosNewStream(cosDoc, true, data, 0, true, attributes, CosNewNull(), -1);
    CosDictPut(CosStreamDict(stream), A("Length"), CosNewInteger(cosDoc, false, int32_t(CosStreamLength(stream))));
    return stream;
}
