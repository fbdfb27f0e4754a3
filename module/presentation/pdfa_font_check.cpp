// The PDF/A font check of a page's font resources. Conformance level A asks
// that every character map to Unicode (ISO 19005-1 6.3.8, 19005-2 6.2.11.7):
// a Wingdings font printed with neither a ToUnicode CMap nor a standard
// encoding breaks that, so the conversion's goal falls back to level B of
// the same part. The fonts themselves are left as they are.
//
//   page /Resources << /Font << /F1 << /BaseFont /ABCDEF+Wingdings-Regular
//                                      [/ToUnicode stream] [/Encoding name]
//                                      [/DescendantFonts [<< /BaseFont ... >>]] >> >> >>
#include <string>

#include "pdf/folio_tables.h"
#include "pdf/text_run_text.h"
#include "presentation/slide.h"
#include "support/scribex.h"
#include "support/scribex_ret_vals.h"
#include "win/unicode.h"

using namespace SCRIBEXAPILib;

namespace {

// Resources may be inherited from the page tree (ISO 32000 7.7.3.4); the
// walk up is bounded so a cyclic Parent chain cannot hold it.
CosObj PageResources(CosObj pageDict) {
    const FolioAtom resourcesKey = AtomFromString("Resources");
    const FolioAtom parentKey = AtomFromString("Parent");
    CosObj node = pageDict;
    for (int depth = 0; depth < 64 && CosObjGetType(node) == kCosDict; ++depth) {
        if (CosDictKnown(node, resourcesKey)) return CosDictGet(node, resourcesKey);
        node = CosDictGet(node, parentKey);
    }
    return CosNewNull();
}

bool IsStandardEncodingName(CosObj encoding) {
    if (CosObjGetType(encoding) != kCosName) return false;
    std::u16string name;
    const FolioError error = FolioErrorFrame([&] {
        char16_t* wide = GetCosNameWide(encoding, LSUnicodeUTF16Host);
        if (!wide) return;
        name = wide;
        LSFree(wide);
    });
    if (error) return false;
    return name == u"WinAnsiEncoding" || name == u"MacRomanEncoding" || name == u"MacExpertEncoding";
}

bool CheckFontThunk(CosObj key, CosObj value, void* client) {
    return static_cast<CSlide*>(client)->CheckFontUnicode(key, value);
}

bool IsLowerStandard(int32_t standard) { return standard == 1 || standard == 3 || standard == 5; }

}  // namespace

int CSlide::FixFonts() {
    ConversionOptions* options = settings ? settings : gScribexOptions;
    if (!options || !IsLowerStandard(options->pdfStandard)) return 1;
    if (!page) return kScbxErrorBadInput;
    int rc = 0;
    bool stopped = false;
    const FolioError error = FolioErrorFrame([&] {
        CosObj resources = PageResources(PDPageGetCosObj(page));
        if (CosObjGetType(resources) != kCosDict) {
            rc = -11;
            return;
        }
        CosObj fonts = CosDictGet(resources, AtomFromString("Font"));
        if (CosObjGetType(fonts) != kCosDict) {
            rc = 1;
            return;
        }
        stopped = !CosDictEnum(fonts, &CheckFontThunk, this);
    });
    if (error) return kScbxErrorGeneric;
    if (rc != 0) return rc;
    // Level A (odd) becomes level B (even) of the same part; later pages
    // then skip the check.
    if (stopped) options->pdfStandard += 1;
    return 0;
}

bool CSlide::CheckFontUnicode(CosObj, CosObj font) {
    if (CosObjGetType(font) != kCosDict) return true;
    CosObj toUnicode = CosDictGet(font, AtomFromString("ToUnicode"));
    if (CosObjGetType(toUnicode) == kCosStream && CosStreamLength(toUnicode) != 0) return true;
    if (IsStandardEncodingName(CosDictGet(font, AtomFromString("Encoding")))) return true;

    const FolioAtom baseFontKey = AtomFromString("BaseFont");
    CosObj baseFont;
    CosObj descendants = CosDictGet(font, AtomFromString("DescendantFonts"));
    if (CosObjGetType(descendants) == kCosArray && CosArrayLength(descendants) >= 1) {
        CosObj first = CosArrayGet(descendants, 0);
        if (CosObjGetType(first) != kCosDict) return true;
        baseFont = CosDictGet(first, baseFontKey);
    } else {
        baseFont = CosDictGet(font, baseFontKey);
    }
    if (CosObjGetType(baseFont) != kCosName) return true;

    char16_t* wide = GetCosNameWide(baseFont, LSUnicodeUTF16Host);
    if (!wide) return true;
    const std::u16string name = win::fold_case(std::u16string_view(wide));
    LSFree(wide);
    return name.find(u"wingdings") == std::u16string::npos;
}
