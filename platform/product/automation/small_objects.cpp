// The product's small children: the strings object, the job-options child,
// application information, the yes/no/don't-ask dialog and the
// video-settings dialog.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "objects.h"
#include "product/product_interfaces.h"
#include "product/session_env.h"
#include "product/transcoder_options_info.h"
#include "string_table.h"
#include "win/dispatch_table.h"
#include "win/files.h"
#include "win/unicode.h"
#include "windows.h"

namespace product {

namespace {

class StringsObject : public win::DispatchObject<StringsObject, IScribexStrings> {
public:
    static const win::DispatchTable<StringsObject>& dispatch_table() {
        static const win::DispatchTable<StringsObject> table{
            {u"String", 1, win::method([](StringsObject&, long id) { return std::u16string(english_text(int(id))); })},
        };
        return table;
    }
    std::u16string dispatch_source() const override { return u"TorvaneScribexX.Strings"; }
};

// Job options the PDF printer knows without a file of their own.
bool known_job_options(const std::u16string& name) {
    static const char16_t* const kNames[] = {u"Standard",           u"High Quality Print", u"Press Quality",
                                             u"Smallest File Size", u"PDFA1b 2005 RGB",    u"PDFA1b 2005 CMYK",
                                             u"PDFX1a 2001",        u"PDFX3 2002"};
    for (const char16_t* n : kNames)
        if (win::compare_no_case(name, n) == 0) return true;
    return false;
}

class JobOptionsObject : public win::DispatchObject<JobOptionsObject, IScribexJobOptions> {
public:
    static const win::DispatchTable<JobOptionsObject>& dispatch_table() {
        static const win::DispatchTable<JobOptionsObject> table{
            {u"PrinterFullName", 10, win::method([](JobOptionsObject&, std::u16string printer) {
                 // Installed printers are registered under the print spooler's key.
                 HKEY key = nullptr;
                 std::u16string path = u"SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\" + printer;
                 if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
                     return std::u16string();
                 RegCloseKey(key);
                 return printer;
             })},
            {u"IsValidJobOptions", 18,
             win::method([](JobOptionsObject&, std::u16string name) { return known_job_options(name); })},
        };
        return table;
    }
    std::u16string dispatch_source() const override { return u"TorvaneScribexX.JobOptions"; }
};

class ApplicationInfo : public win::DispatchObject<ApplicationInfo, IScribexApplicationInfo> {
public:
    static const win::DispatchTable<ApplicationInfo>& dispatch_table() {
        static const win::DispatchTable<ApplicationInfo> table{
            {u"SetVersionName", 1, win::method([](ApplicationInfo& a, std::u16string name) { a.version_ = name; })},
            {u"VersionName", 2, win::getter([](ApplicationInfo& a) { return a.version_; })},
            {u"ShowVideoSettingsDialog", 39,
             win::method([](ApplicationInfo&, std::u16string host, std::optional<long> mode) {
                 return show_video_settings_summary(host, mode.value_or(0));
             })},
        };
        return table;
    }
    std::u16string dispatch_source() const override { return u"TorvaneScribexX.ApplicationInfo"; }

private:
    std::u16string version_;
};

bool interactive() { return isatty(STDIN_FILENO) && std::getenv("SCRIBEX_INTERACTIVE"); }

class YesNoDialog : public win::DispatchObject<YesNoDialog, IScribexYesNoDontAsk> {
public:
    static const win::DispatchTable<YesNoDialog>& dispatch_table() {
        static const win::DispatchTable<YesNoDialog> table{
            {u"Show", 1, win::method(&YesNoDialog::show)},
        };
        return table;
    }
    std::u16string dispatch_source() const override { return u"TorvaneScribexX.CustomYesNoDontAskDlg"; }

private:
    // (owner, text, caption, unused, buttons, icon, [in, out] don't-ask).
    static HRESULT show(YesNoDialog&, win::DispatchCall& call) {
        std::u16string text = call.get_or<std::u16string>(1, u"");
        std::u16string caption = call.get_or<std::u16string>(2, u"");
        long buttons = call.get_or<long>(4, MB_YESNO);
        long icon = call.get_or<long>(5, 0);
        UINT type = UINT(buttons & MB_TYPEMASK) | (icon == 32514 ? MB_ICONQUESTION : 0);
        long answer = MessageBoxW(nullptr, text.c_str(), caption.c_str(), type);
        long dont_ask = 0;
        if (interactive()) {
            std::fprintf(stderr, "Don't ask again? [y/N] ");
            std::string line;
            if (std::getline(std::cin, line) && !line.empty() && (line[0] == 'y' || line[0] == 'Y')) dont_ask = 1;
        }
        if (call.count() > 6 && call.arg(6) && (call.arg(6)->vt & VT_BYREF))
            call.set_out(6, _variant_t(dont_ask, VT_I4));
        call.set_result(_variant_t(answer, VT_I4));
        return S_OK;
    }
};

std::string env_text(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

std::u16string windows_form(const std::string& path) {
    if (path.empty() || path[0] != '/') return win::to_utf16(path);
    return win::to_windows_path(path);
}

// The dialog's answers come from the command line's media options; without
// a media file the user has, in effect, cancelled.
class VideoSettings : public win::DispatchObject<VideoSettings, IScribexVideoSettings> {
public:
    static const win::DispatchTable<VideoSettings>& dispatch_table() {
        static const win::DispatchTable<VideoSettings> table{
            {u"ShowDialog", 2, win::method([](VideoSettings&, IUnknown* options) {
                 _variant_t result;
                 result.vt = VT_ERROR;
                 result.scode = choose(options);
                 return result;
             })},
        };
        return table;
    }
    std::u16string dispatch_source() const override { return u"TorvaneScribexX.VideoSettings"; }

private:
    static HRESULT choose(IUnknown* unknown) {
        if (!unknown) return E_POINTER;
        ITranscoderOptionsInfo* options = nullptr;
        if (FAILED(unknown->QueryInterface(uuid_of<ITranscoderOptionsInfo>(), reinterpret_cast<void**>(&options))))
            return E_NOINTERFACE;
        std::string media = env_text(env::kMediaFile);
        HRESULT hr = S_OK;
        if (media.empty()) {
            hr = E_ABORT;
        } else {
            std::u16string path = windows_form(media);
            size_t cut = path.find_last_of(u"\\/");
            std::u16string name = cut == std::u16string::npos ? path : path.substr(cut + 1);
            options->SetMediaFiles(path.c_str(), name.c_str());
            options->DetectMediaKind();
            std::string skin = env_text(env::kMediaSkin);
            options->SetSkinName(win::to_utf16(skin.empty() ? "SkinOverlayMinimal.swf" : skin).c_str());
            int width = 0, height = 0;
            if (std::sscanf(env_text(env::kMediaSize).c_str(), "%dx%d", &width, &height) == 2 && width > 0 &&
                height > 0)
                options->SetPlayerSize(width, height, 0);
        }
        options->Release();
        return hr;
    }
};

}  // namespace

bool show_video_settings_summary(const std::u16string& host, long mode) {
    std::string media = env_text(env::kMediaFile);
    std::fprintf(stderr, "Video settings (%s, mode %ld): media %s, skin %s, size %s\n", win::to_utf8(host).c_str(),
                 mode, media.empty() ? "(none)" : media.c_str(),
                 env_text(env::kMediaSkin).empty() ? "(default)" : env_text(env::kMediaSkin).c_str(),
                 env_text(env::kMediaSize).empty() ? "(from the file)" : env_text(env::kMediaSize).c_str());
    return true;
}

IDispatch* new_strings_object() { return static_cast<IScribexStrings*>(new StringsObject); }
IDispatch* new_job_options_object() { return static_cast<IScribexJobOptions*>(new JobOptionsObject); }
IDispatch* new_application_info() { return static_cast<IScribexApplicationInfo*>(new ApplicationInfo); }
IDispatch* new_yes_no_dialog() { return static_cast<IScribexYesNoDontAsk*>(new YesNoDialog); }
IDispatch* new_video_settings_object() { return static_cast<IScribexVideoSettings*>(new VideoSettings); }

}  // namespace product
