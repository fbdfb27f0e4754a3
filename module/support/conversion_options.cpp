#include "support/conversion_options.h"

#include <vector>

#include <windows.h>

CStringW GetPdfStandardName(int standard) {
    switch (standard) {
        case 1:
        case 2:
            return CStringW(u"PDF/A-1");
        case 3:
        case 4:
            return CStringW(u"PDF/A-2");
        case 5:
        case 6:
            return CStringW(u"PDF/A-3");
        case 7:
            return CStringW(u"PDF/X-1");
        case 8:
            return CStringW(u"PDF/X-3");
        default:
            return CStringW();
    }
}

int IsL3DControlRegistered() {
    static constexpr const char16_t* kProgId = u"L3DOFC.L3DOfcCtrl.1";
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, u"L3DOFC.L3DOfcCtrl.1\\CLSID", 0, KEY_READ, &key) != ERROR_SUCCESS) return 0;
    int registered = 0;
    DWORD type = 0, size = 0;
    if (RegQueryValueExW(key, nullptr, nullptr, &type, nullptr, &size) == ERROR_SUCCESS && size > 0) {
        std::vector<BYTE> data(size + sizeof(WCHAR), 0);
        if (RegQueryValueExW(key, nullptr, nullptr, &type, data.data(), &size) == ERROR_SUCCESS && type == REG_SZ) {
            const WCHAR* text = reinterpret_cast<const WCHAR*>(data.data());
            bool named = text[0] != 0;
            CoInitialize(nullptr);
            CLSID clsid;
            if (SUCCEEDED(CLSIDFromProgID(kProgId, &clsid))) {
                IClassFactory* factory = nullptr;
                if (SUCCEEDED(CoGetClassObject(clsid, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER,
                                               nullptr, IID_IClassFactory, reinterpret_cast<void**>(&factory))) &&
                    factory) {
                    factory->Release();
                    registered = named ? 1 : 0;
                }
            }
            CoUninitialize();
        }
    }
    RegCloseKey(key);
    return registered;
}
