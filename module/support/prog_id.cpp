#include "support/prog_id.h"

#include <vector>

#include <windows.h>

#include "support/registry_helpers.h"

void GetCurVerProgID(_bstr_t& result, const _bstr_t& prog_id) {
    result = _bstr_t();
    if (prog_id.length() == 0) return;
    std::u16string subkey(static_cast<const WCHAR*>(prog_id), prog_id.length());
    subkey += u"\\CurVer";
    DWORD type = 0;
    DWORD size = 0;
    if (RegQueryDefaultValue(HKEY_CLASSES_ROOT, subkey.c_str(), &type, nullptr, &size) != ERROR_SUCCESS ||
        type != REG_SZ || size == 0)
        return;
    // Room for a terminator the stored value may lack.
    std::vector<BYTE> data(size + sizeof(WCHAR), 0);
    DWORD capacity = DWORD(data.size());
    if (RegQueryDefaultValue(HKEY_CLASSES_ROOT, subkey.c_str(), &type, data.data(), &capacity) != ERROR_SUCCESS ||
        type != REG_SZ)
        return;
    result = _bstr_t(reinterpret_cast<const WCHAR*>(data.data()));
}
