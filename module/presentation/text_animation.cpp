// Text animation and sounds of text shapes.
//
// Before printing, a text shape decides which animation record each of its
// paragraphs gets: PowerPoint animates a text as a whole or paragraph by
// paragraph, and a paragraph that starts "with previous" belongs to the step
// of the paragraph before it. Each record becomes an optional content group
// when the paragraph content is written.
//
// A stretch of text can also play one of PowerPoint's built-in sounds when
// it is clicked or touched by the mouse. The stretch is found before
// printing and becomes, after printing, a Screen annotation over its bounds
// (ISO 32000 12.5.6.18) that plays the embedded sound file.
#include <windows.h>

#include <string>
#include <vector>

#include "media/media_collection.h"
#include "media/media_info.h"
#include "pdf/folio_tables.h"
#include "presentation/animation.h"
#include "presentation/hyperlinks.h"
#include "presentation/paragraph_info.h"
#include "presentation/shape_container.h"
#include "presentation/shape_media.h"
#include "presentation/text_shape.h"
#include "support/dispatch_by_name.h"
#include "support/scribex.h"
#include "support/scribex_ret_vals.h"

using namespace SCRIBEXAPILib;

namespace {

constexpr long kSoundFromFile = 2;            // ppSoundFile
constexpr long kActionMixed = -2;             // ppActionMixed
constexpr int32_t kTriggerWithPrevious = 2;   // msoAnimTriggerWithPrevious
constexpr int32_t kTriggerAfterPrevious = 3;  // msoAnimTriggerAfterPrevious
constexpr long kAnimateByAllLevels = 16;      // ppAnimateByAllLevels
constexpr long kAnimateByFifthLevel = 5;      // ppAnimateByFifthLevel
constexpr int kFirstTimelineVersion = 10;     // PowerPoint 2002 brought the timeline

int MajorVersion() { return gScribex ? gScribex->pptMajorVersion : 0; }

// The paragraphs of the whole text, counted as the paragraph records are
// made: PowerPoint's count, or one more than the text's paragraph breaks
// when that is more.
long ParagraphCount(PowerPoint::TextRange* range) {
    if (!range) _com_issue_error(E_POINTER);
    PowerPoint::TextRangePtr all = range->Paragraphs(-1, -1);
    const long reported = all ? all->GetCount() : 0;
    const _bstr_t text = range->GetText();
    const char16_t* chars = static_cast<const char16_t*>(text);
    long separated = 1;
    for (unsigned i = 0; chars && i < text.length(); ++i)
        if (chars[i] == u'\r') ++separated;
    return reported > separated ? reported : separated;
}

bool ReadLong(IDispatch* object, const char16_t* name, long* out) {
    _variant_t value;
    if (!object || FAILED(GetPropertyByName(object, name, &value))) return false;
    if (FAILED(VariantChangeType(&value, &value, 0, VT_I4))) return false;
    *out = value.lVal;
    return true;
}

// The entry effect of the old animation settings, for an effect whose type
// the timeline does not tell: only a shape that animates has one.
bool ReadSettingsEntryEffect(PowerPoint::AnimationSettings* settings, int32_t* code) {
    long animate = 0;
    if (!ReadLong(settings, u"Animate", &animate) || animate == 0) return false;
    PowerPoint::PpEntryEffect entry{};
    if (FAILED(settings->get_EntryEffect(&entry))) return false;
    *code = int32_t(entry);
    return true;
}

struct ParagraphEffect {
    int32_t code = 0;
    PowerPoint::EffectPtr effect;
};

// The sound that the given action setting of the text plays, or null.
PowerPoint::SoundEffectPtr FileSoundOf(PowerPoint::ActionSettings* actions, int activation) {
    PowerPoint::ActionSettingPtr setting = actions->Item(PowerPoint::PpMouseActivation(activation));
    if (!setting) return nullptr;
    PowerPoint::SoundEffectPtr sound = setting->GetSoundEffect();
    if (!sound || sound->GetType() != kSoundFromFile) return nullptr;
    return sound;
}

// 1-based character k of the range carries the named sound on the same
// activation.
bool CharacterPlays(PowerPoint::TextRange* range, long k, int activation, const _bstr_t& name) {
    PowerPoint::TextRangePtr character = range->Characters(k, 1);
    if (!character) return false;
    PowerPoint::ActionSettingsPtr actions = character->GetActionSettings();
    if (!actions) return false;
    PowerPoint::SoundEffectPtr sound = FileSoundOf(actions, activation);
    return sound && GetSoundEffectName(sound) == name;
}

}  // namespace

int CTextShape::ReadAnimation(uint32_t* flags, CShape* parent) {
    if (m_animation) return CShape::ReadAnimation(flags, parent);
    if (flags) *flags &= ~kShapeAnimation;
    try {
        PowerPoint::AnimationSettingsPtr settings;
        if (!m_pptShape || FAILED(m_pptShape->get_AnimationSettings(&settings)) || !settings) return 1;

        if (MajorVersion() < kFirstTimelineVersion) {
            long animate = 0;
            if (!ReadLong(settings, u"Animate", &animate) || animate == 0) return 1;
            if (flags) *flags |= kShapeAnimation;
            PowerPoint::PpTextLevelEffect level{};
            const HRESULT hr = settings->get_TextLevelEffect(&level);
            // Level none animates the text as one object; a level, or all
            // of them, builds it paragraph by paragraph.
            const long value = long(level);
            const bool byParagraph = SUCCEEDED(hr) &&
                                     ((value >= 1 && value <= kAnimateByFifthLevel) || value == kAnimateByAllLevels);
            if (!byParagraph) return CShape::ReadAnimation(flags, parent);
            const int count = SizeParagraphAnimations(-1);
            const int32_t code = int32_t(settings->GetEntryEffect());
            for (int k = 0; k < count; ++k) {
                if (paragraphAnimations[size_t(k)]) continue;
                AnimationInfo* info = nullptr;
                if (ReadAnimationInfo(this, code, settings, nullptr, &info) < 0 || !info) continue;
                info->paragraph = k + 1;
                paragraphAnimations[size_t(k)] = info;
            }
            return 0;
        }

        std::vector<ParagraphEffect> entries;
        bool sized = false;
        int32_t index = 0;
        while (m_container) {
            PowerPoint::EffectPtr effect(m_container->FindNextMainSequenceEffect(m_pptShape, &index), false);
            if (!effect) break;
            int32_t code = 0;
            if (ReadEffectType(effect, &code) < 0 && !ReadSettingsEntryEffect(settings, &code)) continue;
            if (flags) *flags |= kShapeAnimation;
            // PowerPoint answers 0 for an effect on the whole shape; an older
            // one has no such property at all.
            long paragraph = 0;
            if (!ReadLong(effect, u"Paragraph", &paragraph) || paragraph <= 0) {
                ReadAnimationInfo(this, code, settings, effect, &m_animation);
                break;
            }
            if (!sized) {
                entries.resize(size_t(ParagraphCount(textRange)));
                sized = true;
            }
            if (size_t(paragraph) > entries.size()) continue;
            entries[size_t(paragraph - 1)] = ParagraphEffect{code, effect};
        }
        if (m_animation || entries.empty()) return 0;

        const int count = SizeParagraphAnimations(int(entries.size()));
        AnimationInfo* previous = nullptr;
        for (int k = 0; k < count && size_t(k) < entries.size(); ++k) {
            const ParagraphEffect& entry = entries[size_t(k)];
            if (!entry.effect || paragraphAnimations[size_t(k)]) continue;
            float delay = 0;
            const int trigger = ReadEffectTrigger(entry.effect, &delay);
            if (trigger == kTriggerWithPrevious && previous) {
                AddRefAnimationInfo(previous);
                paragraphAnimations[size_t(k)] = previous;
                continue;
            }
            AnimationInfo* info = nullptr;
            if (ReadAnimationInfo(this, entry.code, settings, nullptr, &info) < 0 || !info) continue;
            if (trigger == kTriggerAfterPrevious) {
                info->advanceMode = PowerPoint::ppAdvanceOnTime;
                info->delay = delay;
            }
            info->paragraph = k + 1;
            paragraphAnimations[size_t(k)] = info;
            previous = info;
        }
        return 0;
    } catch (const _com_error&) {
        return kScbxErrorGeneric;
    }
}

int CTextShape::SizeParagraphAnimations(int count) {
    if (paragraphAnimationsSized) return int(paragraphAnimations.size());
    if (count == -1) count = int(ParagraphCount(textRange));
    if (count < 0) count = 0;
    for (AnimationInfo* info : paragraphAnimations) ReleaseAnimationInfo(info);
    paragraphAnimations.assign(size_t(count), nullptr);
    paragraphAnimationsSized = 1;
    return count;
}

int CTextShape::CollectMediaInfo(uint32_t* flags) {
    const int result = CShape::CollectMediaInfo(flags);
    if (m_media) return result;
    // The product's media setting governs sounds of text as it governs every
    // other media.
    CScribex* owner = gScribex;
    if (!owner || !textRange) return result;
    try {
        if (ReadMediaCollectionSetting(owner->settingsObject) != kCollectMediaSetting) return result;
    } catch (const _com_error&) {
        return result;
    }

    try {
        long length = -1;
        if (FAILED(textRange->get_Length(&length))) length = -1;
        // Characters are counted from 1 within the text range; the walk
        // ends with the text's last character.
        for (long k = 1; k <= length; ++k) {
            PowerPoint::TextRangePtr character = textRange->Characters(k, 1);
            if (!character) continue;
            PowerPoint::ActionSettingsPtr actions = character->GetActionSettings();
            if (!actions) continue;
            int activation = PowerPoint::ppMouseClick;
            PowerPoint::SoundEffectPtr sound = FileSoundOf(actions, activation);
            if (!sound) {
                activation = PowerPoint::ppMouseOver;
                sound = FileSoundOf(actions, activation);
            }
            if (!sound) continue;
            // A link wins over its sound: the text becomes a link annotation.
            if (ReadActionSetting(this, nullptr, actions, activation) == 1) continue;
            const _bstr_t name = GetSoundEffectName(sound);
            if (!IsPlainSoundName(name)) continue;
            const _bstr_t path = GetSoundsFolder(owner->pptMajorVersion, owner->application) + u"\\" + name;

            // The stretch ends where the action turns mixed or the next
            // character plays no longer this sound, at the text's end at the
            // latest.
            long stretch = 1;
            while (k + stretch <= length) {
                PowerPoint::TextRangePtr wider = textRange->Characters(k, stretch + 1);
                if (!wider) break;
                PowerPoint::ActionSettingsPtr widerActions = wider->GetActionSettings();
                if (!widerActions) break;
                PowerPoint::ActionSettingPtr setting = widerActions->Item(PowerPoint::PpMouseActivation(activation));
                if (!setting || long(setting->GetAction()) == kActionMixed) break;
                if (!CharacterPlays(textRange, k + stretch, activation, name)) break;
                ++stretch;
            }
            PowerPoint::TextRangePtr sounding = textRange->Characters(k, stretch);
            if (!sounding) continue;
            MediaInfo* media = new MediaInfo;
            media->mediaPath = path;
            media->textRange = sounding.Detach();
            ReleaseMediaInfo(m_media);
            m_media = media;
            break;
        }
    } catch (const _com_error&) {
        ReleaseMediaInfo(m_media);
        m_media = nullptr;
        return kScbxErrorGeneric;
    }
    if (m_media && flags) *flags |= kShapeMedia;
    return result;
}

int CTextShape::WriteRichMedia() {
    if (!m_media) return 1;
    try {
        if (m_media->textRange) return WriteTextSoundAnnotation(m_media->mediaPath, m_media->textRange);
        return CShape::WriteRichMedia();
    } catch (...) {
        return kScbxErrorGeneric;
    }
}

int CTextShape::WriteTextSoundAnnotation(const _bstr_t& soundPath, PowerPoint::TextRange* range) {
    const char16_t* path = static_cast<const char16_t*>(soundPath);
    if (!path || !*path || !range) return 0;
    const DWORD attributes = GetFileAttributesW(path);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return 0;
    SlideRect bounds{};
    GetTextRangeBounds(&bounds, range, parentOffsetX, parentOffsetY);
    if (bounds.left == kUnsetCoord) return 0;
    FixedRect pageRect{};
    const FolioError error = FolioErrorFrame([&] { AddScreenAnnotation(*this, soundPath, bounds, &pageRect); });
    return error ? -11 : 0;
}
