/*
 * Builds a RichMedia annotation that embeds a video or sound with its player and optional skin,
 * and adds it to a page. WriteAnnotation drives the work: it derives asset names from the paths,
 * builds settings and content, gives the annotation its poster appearance and only then puts it on
 * the page. The steps pass results through member fields, so their order matters: the
 * configuration reads the embedded assets, and the activation needs a view that exists only after
 * the content. A media or player file that cannot be opened gives a null object, which travels up
 * and leaves the page unchanged. A poster that fails does not stop the annotation.
 */
#include "media/rich_media_builder.h"

#include <windows.h>

#include <cstdlib>
#include <string>

#include "media/media_mime_table.h"
#include "pdf/folio_tables.h"
#include "pdf/pdf_atom.h"
#include "pdf/pdf_text.h"
#include "support/bstr_text.h"

namespace {

// Moves only once an annotation has reached a page; never reset, so a later
// conversion in the process goes on numbering.
uint32_t gRichMediaCounter = 1;

constexpr uint32_t kPrintReadOnlyFlags = 68;  // Print (4) and ReadOnly (64)

// The null object is how the builders below report that a part could not be made.
bool IsNull(CosObj o) { return CosObjGetType(o) == kCosNull; }

CosObj Name(CosDoc doc, const char* name) { return CosNewName(doc, false, A(name)); }

// The text after the last of sep (the whole text when there is none).
std::u16string AfterLast(const std::u16string& text, char16_t sep) {
    // With a backslash as separator, "a\b.mp4" gives "b.mp4"; a text ending in the separator gives
    // an empty string.
    size_t at = text.rfind(sep);
    return at == std::u16string::npos ? text : text.substr(at + 1);
}

// A PDF text string (FE FF and UTF-16BE, ISO 32000 7.9.2.2); the null
// object when the text gives no bytes.
CosObj TextString(CosDoc doc, const _bstr_t& text) {
    int64_t length = 0;
    // The bytes are this function's to free once the string has been made from them.
    char* bytes = BstrToPdfText(text, &length);
    if (!bytes) return CosNewNull();
    CosObj s = CosNewString(doc, false, bytes, length);
    std::free(bytes);
    return s;
}

CosObj IntegerRange(CosDoc doc, int32_t def, int32_t min, int32_t max) {
    CosObj d = CosNewDict(doc, false, 3);
    CosDictPut(d, A("Default"), CosNewInteger(doc, false, def));
    CosDictPut(d, A("Min"), CosNewInteger(doc, false, min));
    CosDictPut(d, A("Max"), CosNewInteger(doc, false, max));
    return d;
}

}  // namespace

// Reads the counter without moving it. Called before WriteAnnotation, it gives the number that
// annotation will carry; after a successful call it is already one higher.
uint32_t NextRichMediaNumber() { return gRichMediaCounter; }

CRichMediaBuilder::CRichMediaBuilder(float left, float top, float right, float bottom)
    : slideLeft(left), slideTop(top), slideRight(right), slideBottom(bottom) {}

// Every return of 0 comes before the page is touched and before the counter moves, so the next
// attempt uses the same RM number.
int CRichMediaBuilder::WriteAnnotation() {
    std::string nm = "RM" + std::to_string(int32_t(gRichMediaCounter));

    // A player path is a file path or a URL-like path; its name is what
    // follows the last "/" or, without one, the last "\".
    std::u16string player = TextOf(playerPath);
    playerAssetName = _bstr_t(
        (player.find(u'/') != std::u16string::npos ? AfterLast(player, u'/') : AfterLast(player, u'\\')).c_str());

    std::u16string media = TextOf(mediaPath);
    // mediaKind tells this 0 apart from the one returned when an asset could not be embedded.
    if (media.empty()) {
        mediaKind = kNoMedia;
        return 0;
    }
    mediaAssetName = _bstr_t(AfterLast(media, u'\\').c_str());

    // Cut at both separators, so that a dot in a folder name is not taken for an extension:
    // "a.mp3/b" leaves "b", which has no dot and counts as video. The comparison ignores case, so
    // ".MP3" is a sound too.
    std::u16string lastComponent = AfterLast(AfterLast(media, u'\\'), u'/');
    size_t dot = lastComponent.rfind(u'.');
    mediaKind = kVideo;
    if (dot != std::u16string::npos && _wcsicmp(lastComponent.c_str() + dot, u".mp3") == 0) mediaKind = kSound;

    // Cleared first, so that a builder used again without a skin does not keep the earlier name.
    skinAssetName = _bstr_t();
    if (skinPath.length() != 0) skinAssetName = _bstr_t(AfterLast(TextOf(skinPath), u'\\').c_str());

    CosObj annot = CosNewDict(cosDoc, true, 10);
    CosDictPut(annot, A("Type"), Name(cosDoc, "Annot"));
    CosDictPut(annot, A("Subtype"), Name(cosDoc, "RichMedia"));
    CosDictPut(annot, A("F"), CosNewInteger(cosDoc, false, int32_t(kPrintReadOnlyFlags)));
    CosDictPut(annot, A("NM"), CosNewString(cosDoc, false, nm.data(), int64_t(nm.size())));

    // Must exist before BuildSettings, which fills this field rather than creating it.
    activation = CosNewDict(cosDoc, false, 3);
    CosObj settings = BuildSettings();
    CosObj content = BuildContent();
    if (IsNull(content)) return 0;

    // Possible only now, because BuildContent fills views. The view is an indirect object, so the
    // Views array and the activation can both refer to it.
    CosDictPut(activation, A("View"), CosArrayGet(views, 0));
    CosDictPut(settings, A("Activation"), activation);
    CosDictPut(annot, A("RichMediaSettings"), settings);
    CosDictPut(annot, A("RichMediaContent"), content);
    CosDictPut(annot, A("P"), PDPageGetCosObj(page));
    CosObj rect = CosNewArray(cosDoc, true, 4);
    // Reordered from the left, top, right, bottom of FixedRect to the left, bottom, right, top of
    // a PDF rectangle.
    const Fixed corners[] = {pageRect.left, pageRect.bottom, pageRect.right, pageRect.top};
    for (int32_t i = 0; i < 4; ++i) CosArrayPut(rect, i, CosNewFixed(cosDoc, false, corners[i]));
    CosDictPut(annot, A("Rect"), rect);

    // Made after Rect is in place and before the appearance, which reads the rectangle through
    // this handle and writes AP into the same dictionary.
    annotation = PDAnnotFromCosObj(annot);

    PDEImage image = nullptr;
    // The error is dropped on purpose of the flow here: without a usable appearance the annotation
    // is still added. The image is declared outside the frame so that it is released even when
    // building the appearance fails.
    FolioErrorFrame([&] {
        image = CreatePosterImage();
        if (image) BuildAppearance(image);
    });
    if (image) PDERelease(image);

    PDPageAddAnnot(page, FOLIO_AFTER_LAST_ANNOT, annotation);
    ++gRichMediaCounter;
    return 1;
}

// XA and XD leave starting and stopping to an explicit action by the user or a script, so the
// media does not start merely because its page opens.
CosObj CRichMediaBuilder::BuildSettings() {
    CosObj settings = CosNewDict(cosDoc, false, 2);
    CosObj deactivation = CosNewDict(cosDoc, false, 1);
    CosDictPut(deactivation, A("Condition"), Name(cosDoc, "XD"));
    CosDictPut(settings, A("Deactivation"), deactivation);

    CosDictPut(activation, A("Condition"), Name(cosDoc, "XA"));
    CosObj presentation = CosNewDict(cosDoc, false, 4);
    CosDictPut(presentation, A("Toolbar"), CosNewBoolean(cosDoc, false, false));
    CosDictPut(presentation, A("NavigationPane"), CosNewBoolean(cosDoc, false, false));
    CosDictPut(presentation, A("Style"), Name(cosDoc, "Embedded"));
    // The Window sizes describe a floating window; with the Embedded style the media plays in the
    // annotation's rectangle instead.
    CosObj window = CosNewDict(cosDoc, false, 2);
    CosDictPut(window, A("Height"), IntegerRange(cosDoc, 480, 100, 600));
    CosDictPut(window, A("Width"), IntegerRange(cosDoc, 640, 100, 800));
    CosDictPut(presentation, A("Window"), window);
    CosDictPut(activation, A("Presentation"), presentation);
    CosDictPut(settings, A("Activation"), activation);
    return settings;
}

// The assets come first because they set assetNames and skinEmbedded, which the later steps read.
// For a clip.mp4 whose skin was not embedded the player variables begin
// "source=clip.mp4&skin=&skinAutoHide=true". A null part makes the whole content null.
CosObj CRichMediaBuilder::BuildContent() {
    CosObj assets = BuildAssets();
    if (IsNull(assets)) return CosNewNull();
    // Built once the assets are known, so that it names a skin only when the
    // skin's file is among them.
    playerVariables = _bstr_t(u"source=") + mediaAssetName + u"&skin=" + (skinEmbedded ? skinAssetName : _bstr_t(u"")) +
                      u"&skinAutoHide=true&skinBackgroundAlpha=0.75";
    configurations = BuildConfigurations();
    if (IsNull(configurations)) return CosNewNull();
    views = BuildViews();
    if (IsNull(views)) return CosNewNull();
    CosObj content = CosNewDict(cosDoc, true, 3);
    CosDictPut(content, A("Configurations"), configurations);
    CosDictPut(content, A("Assets"), assets);
    CosDictPut(content, A("Views"), views);
    return content;
}

CosObj CRichMediaBuilder::BuildAssets() {
    assetNames = BuildAssetNames();
    if (IsNull(assetNames)) return CosNewNull();
    // One root node of the name tree (ISO 32000 7.9.6): no Kids, no Limits.
    CosObj assets = CosNewDict(cosDoc, true, 1);
    CosDictPut(assets, A("Names"), assetNames);
    return assets;
}

// Fills a flat array of name and filespec pairs: media at 0 and 1, player at 2 and 3, skin at 4
// and 5. BuildConfigurations finds the player by position, so this order must not change without
// changing it there.
CosObj CRichMediaBuilder::BuildAssetNames() {
    // Points at the builder's own fields; the address of the name also identifies the skin entry
    // further down.
    struct Asset {
        const _bstr_t* name;
        const _bstr_t* path;
        bool required;
    };
    const Asset assets[] = {
        {&mediaAssetName, &mediaPath, true}, {&playerAssetName, &playerPath, true}, {&skinAssetName, &skinPath, false}};
    skinEmbedded = false;
    CosObj names = CosNewArray(cosDoc, true, 6);
    int32_t at = 0;
    for (const Asset& asset : assets) {
        if (asset.path->length() == 0) continue;
        CosObj name = TextString(cosDoc, *asset.name);
        CosObj filespec = CosNewDict(cosDoc, true, 4);
        // A direct object has one container: each key gets its own string.
        CosDictPut(filespec, A("UF"), TextString(cosDoc, *asset.name));
        CosDictPut(filespec, A("F"), TextString(cosDoc, *asset.name));
        CosDictPut(filespec, A("Type"), Name(cosDoc, "Filespec"));
        CosObj stream = EmbedAssetFile(*asset.path);
        // A missing media or player file fails the whole list, while a missing skin is just left
        // out. The index has not moved yet, so skipping leaves no gap in the array.
        if (IsNull(stream)) {
            if (asset.required) return CosNewNull();
            continue;
        }
        CosObj ef = CosNewDict(cosDoc, false, 1);
        CosDictPut(ef, A("F"), stream);
        CosDictPut(filespec, A("EF"), ef);
        CosArrayPut(names, at++, name);
        CosArrayPut(names, at++, filespec);
        // Compares addresses, not text, so a media file that shares the skin's name is not
        // mistaken for it.
        if (asset.name == &skinAssetName) skinEmbedded = true;
    }
    return names;
}

// Gives the null object for an empty path or a file that cannot be opened. An error while the
// stream is being made is raised again after the handles are closed.
CosObj CRichMediaBuilder::EmbedAssetFile(const _bstr_t& path) {
    const char16_t* wide = static_cast<const char16_t*>(path);
    if (!wide || !*wide) return CosNewNull();
    LSFileSys fs = LSGetDefaultFileSys();
    LSPathName name = LSFileSysCreatePathName(fs, A("WinUnicodePath"), wide, nullptr);
    if (!name) return CosNewNull();
    LSFile file = nullptr;
    FolioError opened = LSFileOpen(fs, name, LSFileModeRead, &file);
    LSFileSysReleasePath(fs, name);
    if (opened != 0 || !file) return CosNewNull();
    LSStm stm = LSStmNewFromFile(file, 4096);
    // The common cleanup below is not reached from here, so the file is closed on the spot.
    if (!stm) {
        LSFileClose(file);
        return CosNewNull();
    }
    CosObj stream = CosNewNull();
    FolioError error = FolioErrorFrame([&] {
        _bstr_t mime = GetMediaMimeType(path);
        CosObj dict = CosNewDict(cosDoc, false, 2);
        if (mime.length() != 0) {
            std::string type = static_cast<const char*>(mime);
            CosDictPut(dict, A("Subtype"), CosNewName(cosDoc, false, A(type.c_str())));
        }
        // Stored as read (no filter); the library reads the file now, so the
        // bytes belong to the document once the file is closed.
        stream = CosNewStream(cosDoc, true, stm, 0, false, dict, CosNewNull(), -1);
        // The length is known only once the stream has been made, so it is read back from it.
        CosDictPut(CosStreamDict(stream), A("Length"), CosNewInteger(cosDoc, false, int32_t(CosStreamLength(stream))));
    });
    // The stream reads from the file, so it is closed first.
    LSStmClose(stm);
    LSFileClose(file);
    if (error) RaiseFolioError(error);
    return stream;
}

// Everything except the sound kind is written as Video. Depends on assetNames and playerVariables
// from the earlier steps of BuildContent.
CosObj CRichMediaBuilder::BuildConfigurations() {
    CosObj list = CosNewArray(cosDoc, true, 1);
    CosObj configuration = CosNewDict(cosDoc, true, 2);
    CosDictPut(configuration, A("Subtype"), Name(cosDoc, mediaKind == kSound ? "Sound" : "Video"));
    CosObj instances = CosNewArray(cosDoc, false, 1);
    CosObj instance = CosNewDict(cosDoc, false, 2);
    // The player's filespec: the second pair, after the media's.
    int32_t playerAt = mediaAssetName.length() != 0 ? 3 : 1;
    // In [media fs player fs skin fs] index 3 is the player's filespec. It is indirect, so Asset
    // and the name array share one object.
    CosDictPut(instance, A("Asset"), CosArrayGet(assetNames, playerAt));
    CosObj params = CosNewDict(cosDoc, false, 2);
    CosDictPut(params, A("Binding"), Name(cosDoc, "Background"));
    if (mediaAssetName.length() != 0) {
        CosObj vars = TextString(cosDoc, playerVariables);
        if (!IsNull(vars)) CosDictPut(params, A("VividVars"), vars);
    }
    CosDictPut(instance, A("Params"), params);
    CosArrayPut(instances, 0, instance);
    CosDictPut(configuration, A("Instances"), instances);
    CosArrayPut(list, 0, configuration);
    return list;
}

// The dictionary is indirect because WriteAnnotation also refers to it from the activation's View.
CosObj CRichMediaBuilder::BuildViews() {
    CosObj list = CosNewArray(cosDoc, true, 1);
    CosObj view = CosNewDict(cosDoc, true, 2);
    CosDictPut(view, A("UID"), Name(cosDoc, "VIEW000"));
    CosDictPut(view, A("Name"), Name(cosDoc, "Default"));
    CosArrayPut(list, 0, view);
    return list;
}
