// The conversion-settings object: every setting as a property by dispatch
// id (and by its name), and the methods the module calls around them.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "objects.h"
#include "product/product_interfaces.h"
#include "settings_store.h"
#include "win/dispatch_table.h"
#include "win/files.h"
#include "win/unicode.h"

namespace product {

namespace {

constexpr DISPID kMediaSetting = 98;
constexpr DISPID kPutSlideRanges = 99;
constexpr DISPID kSlideRanges = 100;
constexpr DISPID kEndTransfer = 109;
constexpr DISPID kResetStandard = 118;
constexpr DISPID kJobOptionsText = 122;
constexpr DISPID kImageSettings = 139;
constexpr DISPID kActionTarget = 142;

using Ranges = std::vector<std::pair<long, long>>;

// "1-3,5,7-" as pairs; an open end is -1.
bool parse_ranges(const std::u16string& text, Ranges& out) {
    out.clear();
    std::string s = win::to_utf8(text);
    size_t pos = 0;
    while (pos < s.size()) {
        size_t comma = s.find(',', pos);
        std::string part = s.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
        pos = comma == std::string::npos ? s.size() : comma + 1;
        if (part.empty()) continue;
        size_t dash = part.find('-');
        char* end = nullptr;
        long first = std::strtol(part.c_str(), &end, 10);
        if (end == part.c_str() || first < 1) return false;
        long last = first;
        if (dash != std::string::npos) {
            std::string tail = part.substr(dash + 1);
            if (tail.empty())
                last = -1;
            else {
                last = std::strtol(tail.c_str(), &end, 10);
                if (*end || last < first) return false;
            }
        } else if (*end) {
            return false;
        }
        out.emplace_back(first, last);
    }
    return true;
}

_variant_t ranges_variant(const Ranges& ranges) {
    if (ranges.empty()) return _variant_t();
    SAFEARRAYBOUND bound{ULONG(ranges.size() * 2), 0};
    SAFEARRAY* array = SafeArrayCreate(VT_I4, 1, &bound);
    if (!array) _com_issue_error(E_OUTOFMEMORY);
    LONG i = 0;
    for (const auto& [first, last] : ranges) {
        LONG a = first, b = last;
        SafeArrayPutElement(array, &i, &a);
        ++i;
        SafeArrayPutElement(array, &i, &b);
        ++i;
    }
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_ARRAY | VT_I4;
    v.parray = array;
    return _variant_t(v, false);
}

const VARIANT* deref(const VARIANT* v) {
    while (v && v->vt == (VT_VARIANT | VT_BYREF)) v = v->pvarVal;
    return v;
}

// The job options live in the user's config folder, one file per name, so
// the module can attach the file it is told about.
std::string job_options_file(const std::u16string& name) {
    std::string folder = std::filesystem::path(SettingsStore::default_path()).parent_path().string() + "/joboptions";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    std::string file = folder + "/" + (name.empty() ? std::string("Standard") : win::to_utf8(name)) + ".joboptions";
    if (!std::filesystem::exists(file, ec)) {
        std::ofstream out(file);
        out << "<<\n/Description << /ENU (" << win::to_utf8(name) << ") >>\n/CompatibilityLevel 1.7\n"
            << "/EmbedAllFonts true\n/ColorImageResolution 300\n/GrayImageResolution 300\n>>\n";
    }
    return file;
}

class SettingsObject;

class SettingsTable : public win::DispatchTable<SettingsObject> {
public:
    SettingsTable();
};

class SettingsObject : public win::DispatchObject<SettingsObject, IScribexConversionSettings> {
public:
    explicit SettingsObject(std::shared_ptr<SettingsStore> store) : store_(std::move(store)) {}

    static const win::DispatchTable<SettingsObject>& dispatch_table() {
        static const SettingsTable table;
        return table;
    }
    std::u16string dispatch_source() const override { return u"TorvaneScribexX.ConversionSettings"; }

    SettingsStore& store() { return *store_; }

    _variant_t slide_ranges() {
        if (have_ranges_) return ranges_variant(ranges_);
        Ranges parsed;
        if (!parse_ranges(store_->text(147), parsed)) return _variant_t();
        return ranges_variant(parsed);
    }

    void put_slide_ranges(const VARIANT* v) {
        v = deref(v);
        ranges_.clear();
        have_ranges_ = false;
        if (!v || v->vt == VT_EMPTY || v->vt == VT_NULL || v->vt == VT_ERROR) return;
        if (v->vt == VT_BSTR) {
            if (!parse_ranges(v->bstrVal ? std::u16string(v->bstrVal) : std::u16string(), ranges_))
                throw win::DispatchError(E_INVALIDARG, u"slide ranges must read like 1-3,5");
        } else if ((v->vt & VT_ARRAY) && (v->vt & VT_TYPEMASK) == VT_I4) {
            SAFEARRAY* a = (v->vt & VT_BYREF) ? *v->pparray : v->parray;
            LONG lo = 0, hi = -1;
            SafeArrayGetLBound(a, 1, &lo);
            SafeArrayGetUBound(a, 1, &hi);
            for (LONG i = lo; i + 1 <= hi; i += 2) {
                LONG first = 0, last = 0, j = i + 1;
                SafeArrayGetElement(a, &i, &first);
                SafeArrayGetElement(a, &j, &last);
                ranges_.emplace_back(first, last);
            }
        } else {
            throw win::DispatchError(DISP_E_TYPEMISMATCH, u"slide ranges are an array of VT_I4 pairs or a text");
        }
        have_ranges_ = true;
    }

private:
    std::shared_ptr<SettingsStore> store_;
    Ranges ranges_;
    bool have_ranges_ = false;
};

SettingsTable::SettingsTable()
    : win::DispatchTable<SettingsObject>{
          {u"MediaSetting", kMediaSetting, win::method([](SettingsObject& o) { return o.store().number(146); })},
          {u"SetSlideRanges", kPutSlideRanges, win::method([](SettingsObject& o, win::DispatchCall& call) -> HRESULT {
               o.put_slide_ranges(call.arg(0));
               return S_OK;
           })},
          {u"SlideRanges", kSlideRanges, win::getter([](SettingsObject& o) { return o.slide_ranges(); }),
           win::method([](SettingsObject& o, win::DispatchCall& call) -> HRESULT {
               _variant_t ranges = o.slide_ranges();
               if (call.count() > 0 && call.arg(0) && (call.arg(0)->vt & VT_BYREF)) call.set_out(0, ranges);
               call.set_result(ranges);
               return S_OK;
           })},
          {u"EndTransfer", kEndTransfer, win::method([](SettingsObject&) {})},
          {u"ResetPdfStandard", kResetStandard, win::method([](SettingsObject& o) {
               SettingsStore saved = SettingsStore::load(o.store().path());
               _variant_t v(saved.number(108), VT_I4);
               o.store().put(108, v);
           })},
          {u"JobOptionsText", kJobOptionsText, win::method([](SettingsObject& o, std::optional<std::u16string> arg) {
               std::u16string name = arg.value_or(u"");
               if (name.empty()) return win::to_windows_path(job_options_file(o.store().text(18)));
               std::ifstream in(job_options_file(name));
               std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
               return win::to_utf16(text);
           })},
          {u"ImageSettings", kImageSettings, win::method([](SettingsObject&, win::DispatchCall& call) -> HRESULT {
               // The caller hands a VT_VARIANT reference to its own VARIANT,
               // whose data pointer is a raw 40-byte buffer: ten 32-bit
               // values, resolution, compression, quality and tile size of
               // colour and grey images, then the mono resolution and
               // compression. The values go into that buffer, never over
               // the caller's VARIANT.
               const VARIANT* v = call.arg(0);
               if (!v || v->vt != (VT_VARIANT | VT_BYREF) || !v->pvarVal) return E_INVALIDARG;
               const VARIANT* inner = v->pvarVal;
               if (inner->vt != VT_VARIANT || !inner->byref) return E_INVALIDARG;
               const int32_t values[10] = {300, 2, 2, 450, 300, 2, 2, 450, 1200, 6};
               std::memcpy(inner->byref, values, sizeof values);
               call.set_result(_variant_t(0L, VT_I4));
               return S_OK;
           })},
      } {
    for (const SettingInfo& s : setting_table()) {
        Entry e;
        e.name = win::to_utf16(s.name);
        e.id = s.id;
        DISPID id = s.id;
        e.get = [id](void* self, win::DispatchCall& call) -> HRESULT {
            call.set_result(static_cast<SettingsObject*>(self)->store().get(id));
            return S_OK;
        };
        e.put = [id](void* self, win::DispatchCall& call) -> HRESULT {
            if (!call.value()) return DISP_E_PARAMNOTOPTIONAL;
            static_cast<SettingsObject*>(self)->store().put(id, *deref(call.value()));
            return S_OK;
        };
        if (id == kActionTarget) {
            e.method = [](void* self, win::DispatchCall& call) -> HRESULT {
                static_cast<SettingsObject*>(self)->store().put(kActionTarget, _variant_t(true));
                call.set_result(_variant_t(true));
                return S_OK;
            };
        }
        add(std::move(e));
    }
}

}  // namespace

IDispatch* new_settings_object(std::shared_ptr<SettingsStore> store) {
    return static_cast<IScribexConversionSettings*>(new SettingsObject(std::move(store)));
}

}  // namespace product
