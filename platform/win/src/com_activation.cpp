// Class activation through the registry, as COM does for in-process
// servers: a ProgID names its CLSID under HKCR\<ProgID>\CLSID (following
// HKCR\<ProgID>\CurVer for a version-independent name), and
// HKCR\CLSID\{...}\InprocServer32 names the library whose DllGetClassObject
// hands out the class object. Libraries stay loaded until
// CoFreeUnusedLibraries finds their DllCanUnloadNow answering S_OK.
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "objbase.h"
#include "win/com_apartment.h"
#include "win/modules.h"
#include "win/registry.h"
#include "win/unicode.h"

namespace {

// %NAME% references of a REG_EXPAND_SZ value, from the environment; an
// unknown name stays as written, as ExpandEnvironmentStrings leaves it.
std::u16string expand(const std::u16string& text) {
    std::u16string out;
    size_t i = 0;
    while (i < text.size()) {
        size_t open = text.find(u'%', i);
        size_t close = open == std::u16string::npos ? open : text.find(u'%', open + 1);
        if (close == std::u16string::npos) {
            out.append(text, i, std::u16string::npos);
            break;
        }
        out.append(text, i, open - i);
        std::string name = win::to_utf8(text.substr(open + 1, close - open - 1));
        const char* value = name.empty() ? nullptr : std::getenv(name.c_str());
        if (value)
            out += win::to_utf16(value);
        else
            out.append(text, open, close - open + 1);
        i = close + 1;
    }
    return out;
}

// The default value of HKCR\<subkey> when it is a string.
bool read_class_value(const std::u16string& subkey, std::u16string& out) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, subkey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    DWORD type = 0, size = 0;
    bool ok = RegQueryValueExW(key, u"", nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
              (type == REG_SZ || type == REG_EXPAND_SZ);
    if (ok) {
        std::u16string buffer(size / sizeof(WCHAR) + 1, u'\0');
        DWORD got = DWORD(buffer.size() * sizeof(WCHAR));
        ok = RegQueryValueExW(key, u"", nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &got) == ERROR_SUCCESS;
        if (ok) {
            buffer.resize(got / sizeof(WCHAR));
            while (!buffer.empty() && buffer.back() == u'\0') buffer.pop_back();
            out = type == REG_EXPAND_SZ ? expand(buffer) : buffer;
        }
    }
    RegCloseKey(key);
    return ok;
}

std::u16string clsid_key(REFCLSID clsid) {
    OLECHAR text[CHARS_IN_GUID];
    StringFromGUID2(clsid, text, CHARS_IN_GUID);
    return u"CLSID\\" + std::u16string(text);
}

struct Server {
    std::u16string folded_path;
    HMODULE module;
    LPFNGETCLASSOBJECT get_class_object;
    LPFNCANUNLOADNOW can_unload_now;
};

struct Registration {
    DWORD cookie;
    CLSID clsid;
    IUnknown* object;
    DWORD context;
};

struct State {
    std::recursive_mutex mutex;  // a server's start-up may activate classes itself
    std::vector<Server> servers;
    std::vector<Registration> registrations;
    DWORD next_cookie = 1;
};

State& state() {
    static State* s = new State;  // outlives every static that might still release objects
    return *s;
}

HRESULT load_error() {
    DWORD error = GetLastError();
    return error ? HRESULT_FROM_WIN32(error) : CO_E_DLLNOTFOUND;
}

HRESULT find_server(const std::u16string& path, Server& out) {
    State& s = state();
    std::u16string folded = win::fold_case(path);
    std::lock_guard lock(s.mutex);
    for (const Server& server : s.servers) {
        if (server.folded_path == folded) {
            out = server;
            return S_OK;
        }
    }
    SetLastError(0);
    HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!module) return load_error();
    auto get = reinterpret_cast<LPFNGETCLASSOBJECT>(
        reinterpret_cast<void (*)()>(GetProcAddress(module, "DllGetClassObject")));
    if (!get) {
        FreeLibrary(module);
        return CO_E_ERRORINDLL;
    }
    auto can_unload = reinterpret_cast<LPFNCANUNLOADNOW>(
        reinterpret_cast<void (*)()>(GetProcAddress(module, "DllCanUnloadNow")));
    out = Server{folded, module, get, can_unload};
    s.servers.push_back(out);
    return S_OK;
}

}  // namespace

namespace win::com {

void reset_for_tests() {
    State& s = state();
    std::vector<Registration> dropped;
    {
        std::lock_guard lock(s.mutex);
        dropped.swap(s.registrations);
        s.servers.clear();
    }
    for (Registration& r : dropped) r.object->Release();
}

}  // namespace win::com

extern "C" {

HRESULT WINAPI CLSIDFromProgID(LPCOLESTR lpszProgID, LPCLSID lpclsid) {
    if (!lpszProgID || !lpclsid) return E_INVALIDARG;
    std::u16string progid = lpszProgID;
    // CurVer chains are short; the bound only stops a loop in bad data.
    for (int depth = 0; depth < 8 && !progid.empty(); ++depth) {
        std::u16string text;
        if (read_class_value(progid + u"\\CLSID", text)) {
            GUID g;
            if (text.size() == 38 && SUCCEEDED(IIDFromString(text.c_str(), &g))) {
                *lpclsid = g;
                return S_OK;
            }
            return CO_E_CLASSSTRING;
        }
        std::u16string current;
        if (!read_class_value(progid + u"\\CurVer", current) || win::equal_no_case(current, progid)) break;
        progid = current;
    }
    return CO_E_CLASSSTRING;
}

HRESULT WINAPI CLSIDFromProgIDEx(LPCOLESTR lpszProgID, LPCLSID lpclsid) { return CLSIDFromProgID(lpszProgID, lpclsid); }

HRESULT WINAPI ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* lplpszProgID) {
    if (!lplpszProgID) return E_INVALIDARG;
    *lplpszProgID = nullptr;
    std::u16string progid;
    if (!read_class_value(clsid_key(clsid) + u"\\ProgID", progid) || progid.empty()) return REGDB_E_CLASSNOTREG;
    auto* out = static_cast<LPOLESTR>(CoTaskMemAlloc((progid.size() + 1) * sizeof(OLECHAR)));
    if (!out) return E_OUTOFMEMORY;
    progid.copy(out, progid.size());
    out[progid.size()] = 0;
    *lplpszProgID = out;
    return S_OK;
}

HRESULT WINAPI CoGetClassObject(REFCLSID rclsid, DWORD dwClsContext, COSERVERINFO*, REFIID riid, LPVOID* ppv) {
    if (!ppv) return E_INVALIDARG;
    *ppv = nullptr;
    if (!win::com::thread_can_use_com()) return CO_E_NOTINITIALIZED;

    IUnknown* registered = nullptr;
    {
        State& s = state();
        std::lock_guard lock(s.mutex);
        for (const Registration& r : s.registrations) {
            if (r.clsid == rclsid && (r.context & dwClsContext)) {
                registered = r.object;
                registered->AddRef();
                break;
            }
        }
    }
    if (registered) {
        HRESULT hr = registered->QueryInterface(riid, ppv);
        registered->Release();
        return hr;
    }

    if (!(dwClsContext & (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER))) return REGDB_E_CLASSNOTREG;
    std::u16string path;
    if (!read_class_value(clsid_key(rclsid) + u"\\InprocServer32", path)) return REGDB_E_CLASSNOTREG;
    if (path.empty()) return CO_E_DLLNOTFOUND;
    Server server;
    HRESULT hr = find_server(path, server);
    if (FAILED(hr)) return hr;
    return server.get_class_object(rclsid, riid, ppv);
}

HRESULT WINAPI CoCreateInstance(REFCLSID rclsid, LPUNKNOWN pUnkOuter, DWORD dwClsContext, REFIID riid, LPVOID* ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    IClassFactory* factory = nullptr;
    HRESULT hr = CoGetClassObject(rclsid, dwClsContext, nullptr, IID_IClassFactory, reinterpret_cast<void**>(&factory));
    if (FAILED(hr)) return hr;
    hr = factory->CreateInstance(pUnkOuter, riid, ppv);
    factory->Release();
    if (FAILED(hr)) *ppv = nullptr;
    return hr;
}

HRESULT WINAPI CoRegisterClassObject(REFCLSID rclsid, LPUNKNOWN pUnk, DWORD dwClsContext, DWORD, LPDWORD lpdwRegister) {
    if (!pUnk || !lpdwRegister) return E_INVALIDARG;
    if (!win::com::thread_can_use_com()) return CO_E_NOTINITIALIZED;
    State& s = state();
    std::lock_guard lock(s.mutex);
    pUnk->AddRef();
    *lpdwRegister = s.next_cookie++;
    s.registrations.push_back(Registration{*lpdwRegister, rclsid, pUnk, dwClsContext});
    return S_OK;
}

HRESULT WINAPI CoRevokeClassObject(DWORD dwRegister) {
    IUnknown* object = nullptr;
    {
        State& s = state();
        std::lock_guard lock(s.mutex);
        for (auto it = s.registrations.begin(); it != s.registrations.end(); ++it) {
            if (it->cookie == dwRegister) {
                object = it->object;
                s.registrations.erase(it);
                break;
            }
        }
    }
    if (!object) return E_INVALIDARG;
    object->Release();
    return S_OK;
}

void WINAPI CoFreeUnusedLibraries() {
    State& s = state();
    std::vector<HMODULE> unload;
    {
        std::lock_guard lock(s.mutex);
        for (auto it = s.servers.begin(); it != s.servers.end();) {
            if (it->can_unload_now && it->can_unload_now() == S_OK) {
                unload.push_back(it->module);
                it = s.servers.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (HMODULE m : unload) FreeLibrary(m);
}

}  // extern "C"
