// What a text run says: its Unicode text through its font, the scripts a
// text uses, subset fonts (ISO 32000 9.6.4: six capitals and a plus sign
// before the font name), and a name object as wide text.
#pragma once

#include <cstdint>
#include <string>

#include "comutil.h"
#include "folio/folio.h"

// 0 with *out the run's text; -11 when the library raises (out unchanged).
int GetTextRunUnicode(std::u16string* out, PDEText text, uint32_t flags, int32_t index);

// One bit per script group the text's UTF-16 units fall in (0 for Latin,
// Greek, Cyrillic, Armenian, Georgian, Ogham and general punctuation).
enum TextScriptBits : uint32_t {
    kScriptYi = 0x10,  // and CJK radicals, Bopomofo
    kScriptKana = 0x20,
    kScriptHangul = 0x40,
    kScriptCjk = 0x80,
    kScriptIndic = 0x100,  // and Southeast Asian, Khmer
    kScriptRtl = 0x200,    // Hebrew, Arabic, Syriac, Thaana
    kScriptMongolian = 0x400,
    kScriptSymbols = 0x800,
    kScriptEthiopic = 0x1000,  // and Cherokee
    kScriptOther = 0x2000,
};
uint32_t ClassifyTextScripts(_bstr_t text);

bool IsSubsetFont(PDEFont font);
bool IsSubsetFontName(FolioAtom name);

// A new wide string (freed with LSFree) of a name object's text in the
// given Unicode format; null for anything else or on a library error.
char16_t* GetCosNameWide(CosObj object, int16_t format);
