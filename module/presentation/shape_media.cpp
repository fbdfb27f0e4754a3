// The shape's media: collection before printing (from a media shape, a
// player control or a sound of the action settings) and the player
// annotation after it, with the media subsystem's builders.
#include "presentation/shape_media.h"

#include <new>
#include <string>

#include "media/media_collection.h"
#include "media/media_info.h"
#include "media/media_mime_table.h"
#include "media/media_part_extractor.h"
#include "media/media_source_resolution.h"
#include "media/mp4_file_input.h"
#include "media/rich_media_builder.h"
#include "media/screen_annotation.h"
#include "media/u3d_annot_data.h"
#include "pdf/folio_tables.h"
#include "presentation/marker_lines.h"
#include "presentation/shape.h"
#include "presentation/shape_container.h"
#include "support/bstr_text.h"
#include "support/dispatch_by_name.h"
#include "support/scribex.h"
#include "support/scribex_ret_vals.h"

using namespace SCRIBEXAPILib;

namespace {

// Media passes through a MediaInfo in two steps. Before printing, CollectMediaInfo picks a
// collector by shape type, and the collector stores a path, and for a control its properties, in
// m_media. After printing, WriteRichMedia lets ResolveMedia turn that record into a file, a player
// and a skin, copies the result into a new CRichMediaBuilder and has it write the annotation. The
// first step must have run, since the second does nothing without a record that has a media path.
// Both find the running conversion in gScribex and return 1 when the settings do not ask for
// media.
constexpr long kMediaTypeSound = 2;
constexpr long kMediaTypeMovie = 3;
constexpr long kSoundFromFile = 2;
constexpr int kFirstEmbeddingVersion = 14;

bool H264Probe(const char16_t* path) { return IsH264Mp4File(path); }

// The record the shape now carries (a fresh one replaces an earlier one).
MediaInfo* NewMediaInfo(CShape& shape) {
    // The shape owns a single record, so the old one goes before the pointer is overwritten.
    // Nothing set earlier, such as a player path, carries over to the new record.
    ReleaseMediaInfo(shape.m_media);
    shape.m_media = new MediaInfo;
    return shape.m_media;
}

bool IsEmbeddedMedia(PowerPoint::Shape* shape) {
    _variant_t format;
    // A failed lookup, a missing object or a value of another variant type all count as not
    // embedded, which sends CollectMediaShape to the link instead.
    if (FAILED(GetPropertyByName(shape, u"MediaFormat", &format)) || format.vt != VT_DISPATCH || !format.pdispVal)
        return false;
    _variant_t embedded;
    if (FAILED(GetPropertyByName(format.pdispVal, u"IsEmbedded", &embedded))) return false;
    return embedded.vt == VT_BOOL && embedded.boolVal != VARIANT_FALSE;
}

void CollectMediaShape(CShape& shape, CScribex& owner) {
    long mediaType = shape.m_pptShape->GetMediaType();
    if (mediaType != kMediaTypeSound && mediaType != kMediaTypeMovie) return;
    bool fromPackage = false;
    // Once PowerPoint reports the media as embedded, the link is not tried, whatever
    // LoadEmbeddedMediaInfo returns. If the part is not found, the shape simply gets no new
    // record.
    if (owner.pptMajorVersion >= kFirstEmbeddingVersion && IsEmbeddedMedia(shape.m_pptShape)) {
        LoadEmbeddedMediaInfo(shape);
        fromPackage = true;
    }
    if (!fromPackage) {
        PowerPoint::LinkFormatPtr link = shape.m_pptShape->GetLinkFormat();
        // The record is made as soon as there is a link, even if its source name is empty;
        // WriteRichMedia turns away a record with an empty mediaPath.
        if (link) NewMediaInfo(shape)->mediaPath = GetLinkSourceFullName(link);
    }
    if (!shape.m_media) return;
    _bstr_t skins = GetMultimediaSkinsFolder();
    // Without a skins folder the record stays, but with no player path of its own.
    if (skins.length() == 0) return;
    shape.m_media->playerPath = skins + (mediaType == kMediaTypeSound ? kAudioPlayerFile : kVideoPlayerFile);
}

void CollectControl(CShape& shape) {
    PowerPoint::OLEFormatPtr ole = shape.m_pptShape->GetOLEFormat();
    _bstr_t progId = GetOleProgID(ole);
    CLSID clsid{};
    const char16_t* id = static_cast<const char16_t*>(progId);
    // CLSIDFromProgID fails for a ProgID that is not registered on this machine, so such a control
    // is dropped before its object is asked for.
    if (!id || FAILED(CLSIDFromProgID(id, &clsid))) return;
    if (!IsVividwaveProgId(progId) && !IsMediaPlayerProgId(progId)) return;
    IDispatchPtr control = ole->GetObject();
    // The getters release the reference they are handed.
    auto lend = [&control]() -> IDispatch* {
        // Each call of lend pays for one getter call. Without the AddRef the getter would release
        // the reference that control still holds, and control's own release would then be one too
        // many.
        IDispatch* p = control;
        if (p) p->AddRef();
        return p;
    };
    if (IsVividwaveProgId(progId)) {
        _bstr_t movie = GetControlMovie(lend());
        // The test comes before NewMediaInfo, so a control without a movie leaves m_media as it
        // was.
        if (movie.length() == 0) return;
        MediaInfo* media = NewMediaInfo(shape);
        media->controlProgId = progId;
        media->controlRemote = GetControlRemote(lend());
        media->mediaPath = movie;
        PowerPoint::TagsPtr tags = shape.m_pptShape->GetTags();
        if (tags && tags->GetCount() >= 1) media->manageAssets = GetShapeTag(tags, u"ZOVIZO_MANAGE_ASSETS");
    } else {
        _bstr_t file = GetControlFileName(lend());
        if (file.length() == 0) return;
        MediaInfo* media = NewMediaInfo(shape);
        media->controlProgId = progId;
        media->mediaPath = file;
    }
}

// 1 when the shape has no action settings.
int CollectActionSound(CShape& shape, CScribex& owner) {
    PowerPoint::ActionSettingsPtr actions = shape.m_pptShape->GetActionSettings();
    if (!actions) return 1;
    // A click sound wins over a mouse-over sound, which is looked at only when the click has none
    // that comes from a file. With neither, the result is 0 without a record, unlike the 1 for
    // missing action settings.
    PowerPoint::SoundEffectPtr sound = actions->Item(PowerPoint::ppMouseClick)->GetSoundEffect();
    if (!sound || sound->GetType() != kSoundFromFile) {
        sound = actions->Item(PowerPoint::ppMouseOver)->GetSoundEffect();
        if (!sound || sound->GetType() != kSoundFromFile) return 0;
    }
    const _bstr_t name = GetSoundEffectName(sound);
    // The name becomes the last part of a path below the sounds folder, so a name that
    // IsPlainSoundName rejects yields no record.
    if (!IsPlainSoundName(name)) return 0;
    _bstr_t path = GetSoundsFolder(owner.pptMajorVersion, owner.application) + u"\\" + name;
    NewMediaInfo(shape)->mediaPath = path;
    return 0;
}

MediaResolutionContext ResolutionContext(CShape& shape, CScribex& owner) {
    MediaResolutionContext context;
    context.skinsFolder = GetMultimediaSkinsFolder();
    // m_mediaWord1 remembers a marker that ResolveMedia has already cut off controlRemote, where a
    // repeated resolution could no longer find it.
    context.companionMarker = shape.m_mediaWord1 != 0;
    context.probe = &H264Probe;
    if (owner.presentation) {
        context.presentationFolder = owner.presentation->GetPath();
        context.presentationName = owner.presentation->GetName();
    }
    return context;
}

// Must follow ResolveMedia, which fills resolvedMediaPath and may change the other paths copied
// here.
void CopyRichMediaSettings(CShape& shape, CScribex& owner) {
    CRichMediaBuilder& builder = *shape.m_richMedia;
    MediaInfo& media = *shape.m_media;
    builder.cosDoc = owner.cosDoc;
    builder.page = owner.currentPage;
    builder.pageRotation = uint16_t(owner.pageRotation);
    builder.playerPath = media.playerPath;
    builder.skinPath = media.skinPath;
    builder.mediaPath = media.resolvedMediaPath;
    builder.posterPath = media.controlRemote;
    const SlidePageMapping mapping = CurrentSlidePageMapping(&owner);
    SlideRectToPageRect(&shape.m_bounds, &builder.pageRect, &mapping);
    shape.m_bbox = builder.pageRect;
}

int ResolveMedia(CShape& shape, CScribex& owner) {
    MediaInfo& media = *shape.m_media;
    MediaResolutionContext context = ResolutionContext(shape, owner);
    if (IsVividwaveProgId(media.controlProgId)) {
        // Insertion stores the poster path with "?" and a marker when the
        // presentation's files lie in its companion "_pptx" folder.
        const std::u16string remote = TextOf(media.controlRemote);
        // For example "poster.png?x" sets the marker and leaves "poster.png" as the poster path; a
        // path without a question mark stays whole.
        const size_t question = remote.find(u'?');
        if (question != std::u16string::npos) {
            shape.m_mediaWord1 = 1;
            context.companionMarker = true;
            media.controlRemote = _bstr_t(remote.substr(0, question).c_str());
        }
        // A movie path without "file:" goes to the assets resolver, one with it to the file
        // resolver below.
        if (TextOf(media.mediaPath).find(u"file:") == std::u16string::npos)
            return ResolveControlAssetsMedia(media, context);
        if (TextOf(media.manageAssets) != u"FALSE")
            context.flvFilePathTag = GetShapeTag(shape.m_pptShape->GetTags(), u"ZOVIZO_FLV_FILE_PATH");
        return ResolveControlFileMedia(media, context);
    }
    if (media.isEmbedded) {
        // The record's mediaPath is both source and target: the part name goes in, the temporary
        // file's path comes out. A failed extraction leaves it empty, and the length test below
        // then returns 1. Clearing isEmbedded keeps a second call from looking up the temporary
        // path as a package part.
        ExtractEmbeddedMedia(shape, media.mediaPath);
        media.extractedCopy = media.mediaPath;
        media.isEmbedded = 0;
    }
    if (media.mediaPath.length() == 0) return 1;
    const int kind = MediaKindFromPath(media.mediaPath, &H264Probe);
    if (kind == kMediaKindNone) return 1;
    return ChoosePlayerAndSkin(media, kind, context);
}

}  // namespace

void DeleteMediaInfo(MediaInfo* media) { ReleaseMediaInfo(media); }

void DeleteRichMediaBuilder(CRichMediaBuilder* builder) { delete builder; }

CosObj RichMediaAnnotationOf(const CShape* shape) {
    if (!shape || !shape->m_richMedia) return CosObj{};
    return shape->m_richMedia->annotation.cos;
}

U3DAnnotData* CreateU3DAnnotData(const SlideRect& bounds, CScribex* owner) {
    if (!owner) return nullptr;
    U3DAnnotData* data = new (std::nothrow) U3DAnnotData;
    if (!data) return nullptr;
    // The frame turns a library error raised by Init into a code, so the caller receives either an
    // initialised record or null.
    if (FolioErrorFrame([&] { data->Init(bounds.left, bounds.top, bounds.right, bounds.bottom, owner); }) != 0) {
        delete data;
        return nullptr;
    }
    return data;
}

void ReleaseU3DAnnotData(U3DAnnotData* data) {
    if (!data) return;
    data->Release();
    delete data;
}

CosObj U3DAnnotationOf(const CShape* shape) {
    if (!shape || !shape->m_u3d) return CosObj{};
    return shape->m_u3d->annotation.cos;
}

int LoadEmbeddedMediaInfo(CShape& shape) {
    CScribex* owner = gScribex;
    if (!owner || owner->pptMajorVersion < kFirstEmbeddingVersion) return -23;
    if (shape.m_container && shape.m_container->kind == kContainerMaster) return -14;
    if (!shape.m_container) return -1;
    IDispatch* container = nullptr;
    shape.m_container->GetPptObject(&container);
    PowerPoint::_SlidePtr slide;
    if (container) {
        slide = container;  // QueryInterface for _Slide: a layout or master gives none
        // The smart pointer took its own reference through QueryInterface, so the one from
        // GetPptObject can go at once.
        container->Release();
    }
    if (!slide) return -1;
    _variant_t id;
    if (FAILED(GetPropertyByName(shape.m_pptShape, u"Id", &id))) return -1;
    uint32_t shapeId = 0;
    // The id is taken from a 32-bit or a 64-bit integer and cut to 32 bits for the lookup; any
    // other variant type ends with -1.
    if (id.vt == VT_I4)
        shapeId = uint32_t(id.lVal);
    else if (id.vt == VT_I8)
        shapeId = uint32_t(id.llVal);
    else
        return -1;
    uint32_t slideId = uint32_t(slide->GetSlideID());
    if (!owner->presentation) _com_issue_error(E_POINTER);
    _bstr_t fullName = owner->presentation->GetFullName();
    CPptxMediaExtractor extractor(fullName);
    _bstr_t part;
    if (!extractor.FindMediaPart(slideId, shapeId, part)) return -1;
    // The shape's earlier record is replaced only now that the part is known; each failure above
    // leaves it in place.
    MediaInfo* media = NewMediaInfo(shape);
    media->mediaPath = part;
    media->isEmbedded = 1;
    return 0;
}

int ExtractEmbeddedMedia(CShape& shape, _bstr_t& out) {
    CScribex* owner = gScribex;
    if (!owner || !owner->presentation) _com_issue_error(E_POINTER);
    // The part name is copied before out is written, because out may be the very mediaPath it
    // comes from.
    _bstr_t part = shape.m_media ? shape.m_media->mediaPath : _bstr_t();
    CPptxMediaExtractor extractor(owner->presentation->GetFullName());
    out = extractor.ExtractToTempFile(part);
    return out.length() != 0 ? 0 : -1;
}

int AddScreenAnnotation(CShape&, _bstr_t path, const SlideRect& slideRect, FixedRect* out) {
    CScribex* owner = gScribex;
    if (!owner || !owner->pdDoc || !owner->currentPage) _com_issue_error(E_POINTER);
    const SlidePageMapping mapping = CurrentSlidePageMapping(owner);
    return AddScreenAnnotationToPage(owner->pdDoc, owner->currentPage, path, slideRect, mapping, out);
}

int CShape::CollectMediaInfo(uint32_t* flags) {
    CScribex* owner = gScribex;
    if (!owner) return 1;
    try {
        if (ReadMediaCollectionSetting(owner->settingsObject) != kCollectMediaSetting) return 1;
    } catch (const _com_error&) {
        return kScbxErrorGeneric;
    }
    // The flag is cleared first and set again only when a record exists, so a COM failure in
    // between leaves the shape marked as having no media.
    if (flags) *flags &= ~kShapeMedia;
    try {
        if (!m_pptShape) _com_issue_error(E_POINTER);
        switch (m_shapeType) {
            case Office::msoMedia:
                CollectMediaShape(*this, *owner);
                break;
            case Office::msoOLEControlObject:
                CollectControl(*this);
                break;
            default:
                if (CollectActionSound(*this, *owner) == 1) return 1;
                break;
        }
    } catch (const _com_error&) {
        return kScbxErrorGeneric;
    }
    // A record from an earlier call counts as well as one made just now.
    if (m_media && flags) *flags |= kShapeMedia;
    return 0;
}

int CShape::WriteRichMedia() {
    try {
        CScribex* owner = gScribex;
        if (!owner) return 1;
        if (ReadMediaCollectionSetting(owner->settingsObject) != kCollectMediaSetting) return 1;
        if (!m_media || m_media->mediaPath.length() == 0 || !owner->options.convertMultimedia) return 1;
        // The page has the shape's player already: both output roads may ask.
        if (m_richMedia && (m_richMedia->annotation.cos.slot != 0 || m_richMedia->annotation.cos.doc != 0)) return 0;
        int rc = ResolveMedia(*this, *owner);
        if (rc != 0) return rc;
        // A skin is one more file the presentation may name: only a media
        // file goes into the assets.
        if (m_media->skinPath.length() != 0 && !IsKnownMediaFile(m_media->skinPath)) m_media->skinPath = _bstr_t();

        // A builder that is still here wrote no annotation, or the test above would have returned,
        // so it is replaced by one for the current bounds.
        DeleteRichMediaBuilder(m_richMedia);
        m_richMedia = new CRichMediaBuilder(m_bounds.left, m_bounds.top, m_bounds.right, m_bounds.bottom);
        CopyRichMediaSettings(*this, *owner);
        if (m_richMedia->WriteAnnotation() != 0) owner->richMediaWritten = 1;
        return 0;
    } catch (...) {
        // Exceptions end as 1. WriteOutput treats only negative results as failures, so the
        // shape's other content is still put out.
        return 1;
    }
}
