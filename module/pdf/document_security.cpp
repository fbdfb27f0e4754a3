#include "pdf/document_security.h"

#include <cstring>
#include <string>

#include "comdef.h"
#include "pdf/folio_tables.h"
#include "win/unicode.h"

namespace {

_variant_t GetProperty(IDispatch* settings, DISPID id) {
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    _variant_t result;
    HRESULT hr = settings->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, &result, nullptr,
                                  nullptr);
    if (FAILED(hr)) _com_issue_error(hr);
    return result;
}

bool GetBool(IDispatch* settings, DISPID id) {
    _variant_t v = GetProperty(settings, id);
    v.ChangeType(VT_BOOL);
    return v.boolVal != VARIANT_FALSE;
}

long GetLong(IDispatch* settings, DISPID id) {
    _variant_t v = GetProperty(settings, id);
    v.ChangeType(VT_I4);
    return v.lVal;
}

PasswordWipeObserver gWipeObserver = nullptr;

// The password as UTF-8, the form the library's handler takes; the wide copy
// read from the settings is wiped before it is let go.
std::string GetPassword(IDispatch* settings, DISPID id) {
    _variant_t v = GetProperty(settings, id);
    v.ChangeType(VT_BSTR);
    std::string utf8 = v.bstrVal ? win::to_utf8(std::u16string_view(v.bstrVal, SysStringLen(v.bstrVal))) : "";
    if (v.bstrVal) {
        explicit_bzero(v.bstrVal, SysStringLen(v.bstrVal) * sizeof(WCHAR));
        if (gWipeObserver) gWipeObserver(v.bstrVal, SysStringLen(v.bstrVal) * sizeof(WCHAR));
    }
    return utf8;
}

void Wipe(std::string& s) {
    if (s.empty()) return;
    explicit_bzero(s.data(), s.size());
    if (gWipeObserver) gWipeObserver(s.data(), s.size());
    s.clear();
}

// Copies at most 255 bytes, never cutting a UTF-8 sequence in two; the
// handler shortens further as its revision requires.
void PutPassword(char (&field)[256], const std::string& password) {
    size_t n = std::min<size_t>(password.size(), sizeof field - 1);
    while (n > 0 && n < password.size() && (static_cast<unsigned char>(password[n]) & 0xC0) == 0x80) --n;
    std::memcpy(field, password.data(), n);
    field[n] = 0;
}

}  // namespace

uint32_t ComputePermissionBits(const SecurityPermissions& p) {
    uint32_t bits = 0xFFFFFFFFu;
    if (!p.annotate) bits &= ~0x20u;
    if (!p.change) bits &= ~0x8u;
    if (p.level < 6) {
        if (!(p.print && p.highPrint)) bits &= ~0x4u;
        if (!(p.copy && p.accessibility)) bits &= ~(0x10u | 0x200u);
        return bits;
    }
    auto only = [&](uint32_t bit, bool allowed) {
        if (!allowed) bits &= ~bit;
    };
    only(0x4, p.print);
    only(0x10, p.copy);
    only(0x100, p.fillIn);
    only(0x400, p.assemble);
    only(0x200, p.accessibility);
    only(0x800, p.highPrint && p.print);
    return bits;
}

HRESULT ApplySecuritySettings(PDDoc doc, IDispatch* settings) {
    if (!settings) _com_issue_error(E_POINTER);
    IDispatchPtr hold(settings);  // kept alive while the settings are read

    bool openRequired = GetBool(settings, kDispOpenPasswordRequired);
    bool restricted = GetBool(settings, kDispPermissionsRestricted);
    std::string openPassword = GetPassword(settings, kDispOpenPassword);
    std::string permissionsPassword = GetPassword(settings, kDispPermissionsPassword);
    bool useOpen = openRequired && !openPassword.empty();
    bool usePermissions = restricted && !permissionsPassword.empty();
    if (!useOpen && !usePermissions) {
        Wipe(openPassword);
        Wipe(permissionsPassword);
        return S_OK;
    }

    SecurityPermissions p{};
    p.level = GetLong(settings, kDispSecurityLevel);
    p.change = GetBool(settings, kDispAllowChanges);
    p.print = GetBool(settings, kDispAllowPrinting);
    p.highPrint = GetBool(settings, kDispAllowHighQualityPrinting);
    p.annotate = GetBool(settings, kDispAllowAnnotations);
    p.copy = GetBool(settings, kDispAllowCopying);
    p.accessibility = GetBool(settings, kDispAllowAccessibility);
    p.fillIn = GetBool(settings, kDispAllowFormFilling);
    p.assemble = GetBool(settings, kDispAllowAssembly);
    long compatibility = GetLong(settings, kDispCompatibilityLevel);
    bool encryptMetadataOff = compatibility >= 6 && compatibility <= 9 && GetBool(settings, kDispEncryptMetadata);

    HRESULT result = S_OK;
    FolioError error = FolioErrorFrame([&] {
        PDDocSetNewCryptHandler(doc, AtomFromString("Standard"));
        auto* data = static_cast<StdSecurityData*>(PDDocNewSecurityData(doc));
        if (!data) {
            result = E_FAIL;
            return;
        }
        std::memset(data, 0, sizeof *data);
        data->size = sizeof *data;
        data->encryptMethod = 2;
        data->securityLevel = p.level;
        data->perms = ComputePermissionBits(p);
        if (useOpen) PutPassword(data->userPassword, openPassword);
        data->hasUserPassword = data->newUserPassword = useOpen ? 1 : 0;
        if (usePermissions) PutPassword(data->ownerPassword, permissionsPassword);
        data->hasOwnerPassword = data->newOwnerPassword = usePermissions ? 1 : 0;
        if (compatibility == 5) {
            data->encryptMethod = 3;
        } else if (compatibility >= 6 && compatibility <= 9) {
            data->encryptMethod = 4;
            data->keyFlavour = compatibility == 6 ? 2 : 6;
            data->encryptMetadata = encryptMetadataOff ? 0 : 1;
        }
        PDDocSetNewSecurityData(doc, data);
        PDDocSetFlags(doc, PDDocRequiresFullSave);
    });
    Wipe(openPassword);
    Wipe(permissionsPassword);
    return error ? E_FAIL : result;
}

void SetPasswordWipeObserverForTest(PasswordWipeObserver observer) { gWipeObserver = observer; }
