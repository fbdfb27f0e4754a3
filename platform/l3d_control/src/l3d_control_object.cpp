/*
 * Builds the automation object a container holds for one 3D model, with a drawn poster and stream
 * persistence. A file arrives either through the environment variable or from the container's
 * stream; both routes check it with IsU3DFile, then go through take(), which keeps the raw bytes
 * for saving and hands them to SceneForFile, and show(), which swaps scene and poster together.
 * The dispatch table reads from that scene and wraps its parts in new objects on request. Only a
 * file taken is persisted: a scene passed to the constructor is shown but never saved.
 */
#include "l3d_control_object.h"

#include <windows.h>

#include <objidl.h>
#include <ocidl.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "l3d_control/l3d_control.h"
#include "scene_objects.h"
#include "win/dispatch_table.h"
#include "win/files.h"
#include "win/unicode.h"

namespace l3d {

namespace {

// The model's poster: an isometric cube on a pale ground, in a top-down
// 32-bit DIB section.
HBITMAP DrawPoster(int32_t width, int32_t height) {
    // A scene without poster dimensions ends here with a null handle, which the Poster getter
    // turns into an empty picture pointer.
    if (width <= 0 || height <= 0) return nullptr;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // A negative height makes the rows run top-down, so row 0 is the top one and the index y *
    // width + x below holds. At 32 bits a pixel the rows need no padding.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap || !bits) return bitmap;
    auto* pixels = static_cast<uint32_t*>(bits);
    // s is both the half-width of the cube and the height of its side faces. For 96 x 72 it is
    // 25.2, and the centre is (48, 42.3), so the cube runs from y = 17.1 to y = 67.5.
    const double s = std::min(width, height) * 0.35;
    const double cx = width / 2.0, cy = height / 2.0 + s / 4;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const double dx = x + 0.5 - cx, dy = y + 0.5 - cy, ax = dx < 0 ? -dx : dx;
            uint32_t colour = 0xE6E6F2;  // ground
            // The top face is a rhombus from dy = -s to 0, and its lower edges are dy = -ax / 2,
            // just where the side faces begin. Testing it first gives the shared edge to the top
            // face.
            if (ax / s + std::abs(dy + s / 2) / (s / 2) <= 1)
                colour = 0x9FC5E8;  // top face
            else if (ax <= s && dy >= -ax / 2 && dy <= -ax / 2 + s)
                colour = dx < 0 ? 0x3D85C6 : 0x0B5394;
            pixels[size_t(y) * size_t(width) + size_t(x)] = colour;
        }
    return bitmap;
}

bool ReadFile(const std::string& path, std::string& bytes) {
    std::string file = path;
    // Only a path that does not start with a slash is converted; an absolute Linux path is opened
    // as it stands.
    if (!path.empty() && path[0] != '/' && !win::to_linux_path(win::to_utf16(path), file)) return false;
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// The control keeps its state in its container's document as the 3D
// file's bytes (IPersistStreamInit): a reopened deck shows the same model.
class Control : public win::DispatchObject<Control, I3DControl, IPersistStreamInit> {
public:
    // poster_ already has its null initialiser when show() runs, so the first call finds no bitmap
    // to delete.
    explicit Control(Scene scene) { show(std::move(scene)); }
    ~Control() override {
        if (poster_) DeleteObject(poster_);
    }
    static const win::DispatchTable<Control>& dispatch_table() {
        using S = Control;
        static const win::DispatchTable<S> table{
            {u"ChooseFile", kDispChooseFile, win::method([](S& s) { return s.choose_file(); })},
            {u"PosterHandle", kDispPosterHandle, win::getter([](S& s) { return int32_t(uintptr_t(s.poster_)); })},
            {u"Poster", kDispPoster,
             win::getter([](S& s) { return s.poster_ ? NewPictureObject(s.poster_) : IDispatchPtr(); })},
            {u"Data", kDispData, win::getter([](S& s) {
                 // The bytes are copied into a new object at each request, so each caller has a
                 // read position of its own and a file chosen later does not change an object
                 // already handed out.
                 return s.scene_.data ? NewDataObject(*s.scene_.data, s.scene_.dataType, s.scene_.readChunk,
                                                      s.scene_.reportedSize)
                                      : IDispatchPtr();
             })},
            {u"Script", kDispScript, win::getter([](S& s) {
                 return s.scene_.script ? NewDataObject(*s.scene_.script, u"JavaScript", s.scene_.readChunk)
                                        : IDispatchPtr();
             })},
            {u"CurrentView", kDispCurrentView, win::getter([](S& s) { return s.view(0); })},
            {u"ViewCount", kDispViewCount, win::getter([](S& s) { return int32_t(s.scene_.views.size()); })},
            {u"View", kDispView, win::method([](S& s, long index) { return s.view(index); }), win::params(u"Index")},
        };
        return table;
    }
    std::u16string dispatch_source() const override { return kProgIdVersion1; }

    STDMETHODIMP GetClassID(CLSID* clsid) override {
        if (!clsid) return E_POINTER;
        *clsid = kClsidControl;
        return S_OK;
    }
    // S_FALSE is a success code too, so a caller must compare with S_OK to learn that there are
    // changes to save.
    STDMETHODIMP IsDirty() override { return dirty_ ? S_OK : S_FALSE; }
    STDMETHODIMP Load(IStream* stream) override {
        if (!stream) return E_POINTER;
        std::string bytes;
        char buffer[65536];
        for (;;) {
            ULONG got = 0;
            const HRESULT hr = stream->Read(buffer, sizeof buffer, &got);
            if (FAILED(hr)) return hr;
            // Append before testing for the end: a read can return S_FALSE together with the last
            // bytes.
            bytes.append(buffer, got);
            if (got == 0 || hr == S_FALSE) break;
        }
        // Save writes nothing while no file is taken, so an empty stream is a valid state and
        // leaves the scene as it is.
        if (bytes.empty()) return S_OK;
        // The check comes before take(), so a rejected stream leaves the old scene, file and
        // poster in place.
        if (!IsU3DFile(bytes)) return E_FAIL;
        take(std::move(bytes));
        dirty_ = false;
        return S_OK;
    }
    STDMETHODIMP Save(IStream* stream, BOOL clearDirty) override {
        if (!stream) return E_POINTER;
        size_t at = 0;
        while (at < file_.size()) {
            // ULONG holds 32 bits, so a large file goes out in pieces of at most 1 GiB; the loop
            // also copes with short writes.
            const ULONG chunk = ULONG(std::min<size_t>(file_.size() - at, 1u << 30));
            ULONG written = 0;
            const HRESULT hr = stream->Write(file_.data() + at, chunk, &written);
            if (FAILED(hr)) return hr;
            // Without this a stream that accepts nothing yet reports success would keep the loop
            // running for ever.
            if (written == 0) return STG_E_MEDIUMFULL;
            at += written;
        }
        // Reached only once all bytes are written, so a failed save leaves the control dirty.
        if (clearDirty) dirty_ = false;
        return S_OK;
    }
    STDMETHODIMP GetSizeMax(ULARGE_INTEGER* size) override {
        if (!size) return E_POINTER;
        size->QuadPart = file_.size();
        return S_OK;
    }
    STDMETHODIMP InitNew() override { return S_OK; }

private:
    void show(Scene scene) {
        scene_ = std::move(scene);
        if (poster_) DeleteObject(poster_);
        poster_ = DrawPoster(scene_.posterWidth, scene_.posterHeight);
    }
    // The user's choice is the command line's: without a file, or with one
    // that is no U3D file, nothing is taken.
    int32_t choose_file() {
        const char* chosen = std::getenv(kFileEnv);
        std::string bytes;
        if (!chosen || !*chosen || !ReadFile(chosen, bytes) || !IsU3DFile(bytes)) return 0;
        take(std::move(bytes));
        dirty_ = true;
        return 1;
    }
    void take(std::string bytes) {
        // Copy first, since the next line moves the bytes away into the scene.
        file_ = bytes;
        show(SceneForFile(std::move(bytes)));
    }
    IDispatchPtr view(long index) {
        // This scene flag answers an empty pointer for index 0, whether asked through CurrentView
        // or View(0). Without it, a scene with no views raises the bad-index error below.
        if (index == 0 && scene_.noCurrentView) return IDispatchPtr();
        if (index < 0 || size_t(index) >= scene_.views.size())
            throw win::DispatchError(DISP_E_BADINDEX, u"View: no view " + win::to_utf16(std::to_string(index)));
        const auto& info = scene_.views[size_t(index)];
        // An entry without a value still counts as a view: its index is valid but yields no
        // object.
        return info ? NewViewObject(*info) : IDispatchPtr();
    }

    Scene scene_;
    std::string file_;  // the 3D file taken, as it is persisted
    bool dirty_ = false;
    // Owned here: show() and the destructor delete it, while picture objects only carry the
    // handle.
    HBITMAP poster_ = nullptr;
};

}  // namespace

IDispatchPtr NewControl(Scene scene) {
    // The cast picks one of the two interface bases, and false makes the pointer adopt the new
    // object's first reference instead of adding another.
    return IDispatchPtr(static_cast<I3DControl*>(new Control(std::move(scene))), false);
}

}  // namespace l3d
