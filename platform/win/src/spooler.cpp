// Printers from the registry, printer handles, printer information and
// DocumentPropertiesW.
#include <cstring>
#include <map>
#include <mutex>

#include "spooler_printers.h"
#include "win/unicode.h"

namespace win::spooler {
namespace {

// Each subkey under this key is one printer, and the subkey's own name serves as the printer's
// name.
constexpr const char16_t* kPrintersKey = u"SYSTEM\\CurrentControlSet\\Control\\Print\\Printers";
// default_name reads the Device value under this key and SetDefaultPrinterW writes it, so both
// must keep to the same "name,winspool,port" layout.
constexpr const char16_t* kWindowsKey = u"Software\\Microsoft\\Windows NT\\CurrentVersion\\Windows";

// Asks for the size first, then fetches that many bytes. An empty value comes back as an empty
// vector, while an absent value, or one that grew between the two calls, gives nullopt. The caller
// must still check type.
std::optional<std::vector<uint8_t>> query(HKEY key, const char16_t* name, DWORD* type) {
    DWORD size = 0;
    if (RegQueryValueExW(key, name, nullptr, type, nullptr, &size) != ERROR_SUCCESS) return std::nullopt;
    std::vector<uint8_t> data(size);
    if (size && RegQueryValueExW(key, name, nullptr, type, data.data(), &size) != ERROR_SUCCESS) return std::nullopt;
    // The second call may report fewer bytes than the first, so the vector is cut to what was
    // really read.
    data.resize(size);
    return data;
}

// Returns an empty string for an absent value or a wrong type, so callers can't tell these from a
// value that is really empty. REG_EXPAND_SZ text is returned with its variables unexpanded.
std::u16string query_string(HKEY key, const char16_t* name) {
    DWORD type = 0;
    auto data = query(key, name, &type);
    if (!data || (type != REG_SZ && type != REG_EXPAND_SZ)) return {};
    // Registry strings may be stored with no terminator or with several. The length therefore
    // comes from the byte count, an odd last byte is dropped, and trailing NULs are stripped
    // afterwards.
    std::u16string s(reinterpret_cast<const char16_t*>(data->data()), data->size() / 2);
    while (!s.empty() && s.back() == 0) s.pop_back();
    return s;
}

// Only a key that can't be opened gives nullopt. A printer without a port, driver or devmode value
// is still returned, with those members left empty.
std::optional<Printer> read_printer(HKEY printers, const std::u16string& name) {
    HKEY key;
    if (RegOpenKeyExW(printers, name.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return std::nullopt;
    Printer p;
    p.name = name;
    p.port = query_string(key, u"Port");
    p.driver = query_string(key, u"Printer Driver");
    DWORD type = 0;
    if (auto dm = query(key, u"Default DevMode", &type); dm && type == REG_BINARY) p.default_devmode = *dm;
    RegCloseKey(key);
    return p;
}

// The mutex guards both the map and the counter. A handle stands for a name only, so one printer
// may be open under several handles at once.
struct Handles {
    std::mutex mutex;
    std::map<uintptr_t, std::u16string> open;  // handle -> printer name
    // OpenPrinterW adds 8 before using the counter, so the first handle is 0x5008, the next
    // 0x5010, and a closed handle's value is not handed out again straight away.
    uintptr_t next = 0x5000;
};

// The table is allocated once and never freed, so calls made while static objects are being
// destroyed at exit still find it alive.
Handles& handles() {
    static Handles* h = new Handles;
    return *h;
}

}  // namespace

// Reads the registry afresh on every call, in enumeration order. An absent Printers key gives an
// empty list, and a subkey that fails to open is skipped.
std::vector<Printer> list() {
    std::vector<Printer> out;
    HKEY printers;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kPrintersKey, 0, KEY_READ, &printers) != ERROR_SUCCESS) return out;
    for (DWORD i = 0;; ++i) {
        WCHAR name[256];
        // The length is both input and output: the call replaces it with the name's length without
        // the NUL, so it must be set back to 256 for each key.
        DWORD len = 256;
        if (RegEnumKeyExW(printers, i, name, &len, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        if (auto p = read_printer(printers, std::u16string(name, len))) out.push_back(*p);
    }
    RegCloseKey(printers);
    return out;
}

// Matches without regard to case but returns the name as the registry spells it. Callers rely on
// that when they compare names with ==.
std::optional<Printer> find(std::u16string_view name) {
    for (Printer& p : list())
        if (equal_no_case(p.name, name)) return p;
    return std::nullopt;
}

// Prefers the user's stored choice, but only if that printer still exists. Otherwise it takes the
// first printer listed, and gives nullopt only when there are no printers.
std::optional<std::u16string> default_name() {
    HKEY key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kWindowsKey, 0, KEY_READ, &key) == ERROR_SUCCESS) {
        std::u16string device = query_string(key, u"Device");
        RegCloseKey(key);
        // "Office,winspool,LPT1:" yields "Office". Without a comma, find returns npos and substr
        // keeps the whole string.
        std::u16string name = device.substr(0, device.find(u','));
        if (auto p = find(name)) return p->name;
    }
    auto all = list();
    if (all.empty()) return std::nullopt;
    return all.front().name;
}

// Looks the printer up again by name, so a handle sees current registry values. An unknown handle
// and a printer removed since it was opened both give nullopt.
std::optional<Printer> printer_of(HANDLE h) {
    std::u16string name;
    {
        // The name is copied inside this block so that the lock is released before find goes to
        // the registry.
        Handles& t = handles();
        std::lock_guard lock(t.mutex);
        auto it = t.open.find(uintptr_t(h));
        if (it == t.open.end()) return std::nullopt;
        name = it->second;
    }
    return find(name);
}

namespace {

// Packs records at the front of a caller's buffer and their strings (and
// devmodes) from the back, as the spooler does.
struct Packer {
    LPBYTE buffer;
    DWORD size;
    DWORD fixed = 0;
    DWORD tail = 0;

    DWORD needed() const { return fixed + tail; }
    // A null buffer never fits, which lets the same code run as a pure size count.
    bool fits() const { return buffer && needed() <= size; }
    // Counts the bytes even when they don't fit, so needed() ends up with the full size whatever
    // the buffer.
    void* take_fixed(DWORD n) {
        DWORD at = fixed;
        fixed += n;
        return fits() ? buffer + at : nullptr;
    }
    void* take_tail(DWORD n) {
        // Sizes are rounded up to multiples of 8: "Office" with its NUL is 14 bytes and takes 16,
        // and an empty string takes 8.
        tail += (n + 7) & ~7u;
        return fits() ? buffer + size - tail : nullptr;
    }
    LPWSTR string(const std::u16string& s) {
        auto* p = static_cast<LPWSTR>(take_tail(DWORD((s.size() + 1) * 2)));
        if (p) std::memcpy(p, s.c_str(), (s.size() + 1) * 2);
        return p;
    }
};

// Lays out one printer's record; with a short buffer only the size counts.
bool pack(Packer& out, const Printer& p, DWORD level, bool is_default) {
    DWORD attributes = PRINTER_ATTRIBUTE_LOCAL | (is_default ? PRINTER_ATTRIBUTE_DEFAULT : 0);
    switch (level) {
        case 1: {
            auto* r = static_cast<PRINTER_INFO_1W*>(out.take_fixed(sizeof(PRINTER_INFO_1W)));
            // The record is built in a local first, because whether everything fits is known only
            // after its last string is taken. The braces evaluate left to right, which fixes the
            // order of the strings.
            PRINTER_INFO_1W v{0x00800000, out.string(p.name + u"," + p.driver + u","), out.string(p.name),
                              out.string(u"")};
            // take_fixed may have succeeded before the strings ran out of room, so fits() is asked
            // again. This keeps a record with null string pointers from reaching the caller.
            if (r && out.fits()) *r = v;
            return true;
        }
        case 2: {
            auto* r = static_cast<PRINTER_INFO_2W*>(out.take_fixed(sizeof(PRINTER_INFO_2W)));
            PRINTER_INFO_2W v{};
            v.pServerName = nullptr;
            v.pPrinterName = out.string(p.name);
            v.pShareName = out.string(u"");
            v.pPortName = out.string(p.port);
            v.pDriverName = out.string(p.driver);
            v.pComment = out.string(u"");
            v.pLocation = out.string(u"");
            auto* dm = static_cast<DEVMODEW*>(out.take_tail(sizeof(DEVMODEW)));
            if (dm) *dm = default_devmode(p);
            v.pDevMode = dm;
            v.pSepFile = out.string(u"");
            v.pPrintProcessor = out.string(u"winprint");
            v.pDatatype = out.string(u"RAW");
            v.pParameters = out.string(u"");
            v.Attributes = attributes;
            v.Priority = 1;
            if (r && out.fits()) *r = v;
            return true;
        }
        case 4: {
            auto* r = static_cast<PRINTER_INFO_4W*>(out.take_fixed(sizeof(PRINTER_INFO_4W)));
            PRINTER_INFO_4W v{out.string(p.name), nullptr, attributes};
            if (r && out.fits()) *r = v;
            return true;
        }
        case 5: {
            auto* r = static_cast<PRINTER_INFO_5W*>(out.take_fixed(sizeof(PRINTER_INFO_5W)));
            PRINTER_INFO_5W v{out.string(p.name), out.string(p.port), attributes, 15000, 45000};
            if (r && out.fits()) *r = v;
            return true;
        }
        default:
            return false;
    }
}

}  // namespace
}  // namespace win::spooler

using namespace win;

extern "C" {

// The name is resolved before the lock is taken, and the registry's spelling is what gets stored.
// Each success adds an entry that stays until ClosePrinter removes it.
BOOL WINAPI OpenPrinterW(LPWSTR pPrinterName, LPHANDLE phPrinter, LPPRINTER_DEFAULTSW) {
    if (!phPrinter) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *phPrinter = nullptr;
    auto p = pPrinterName ? spooler::find(pPrinterName) : std::nullopt;
    if (!p) {
        SetLastError(ERROR_INVALID_PRINTER_NAME);
        return FALSE;
    }
    auto& t = spooler::handles();
    std::lock_guard lock(t.mutex);
    t.next += 8;
    t.open[t.next] = p->name;
    *phPrinter = reinterpret_cast<HANDLE>(t.next);
    return TRUE;
}

BOOL WINAPI ClosePrinter(HANDLE hPrinter) {
    auto& t = spooler::handles();
    std::lock_guard lock(t.mutex);
    // erase returns 0 for a handle that was never issued or is already closed, so a second close
    // fails with ERROR_INVALID_HANDLE.
    if (!t.open.erase(uintptr_t(hPrinter))) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

BOOL WINAPI GetPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD cbBuf, LPDWORD pcbNeeded) {
    auto p = spooler::printer_of(hPrinter);
    if (!p) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    auto def = spooler::default_name();
    // A null buffer counts as size 0 whatever cbBuf says, and pack then only measures.
    spooler::Packer out{pPrinter, pPrinter ? cbBuf : 0};
    if (!spooler::pack(out, *p, Level, def && *def == p->name)) {
        SetLastError(ERROR_INVALID_LEVEL);
        return FALSE;
    }
    // Written on success as well as when the buffer is short. On 64-bit, level 4 for "Office"
    // needs a 24-byte record plus 16 bytes of name, 40 in all.
    if (pcbNeeded) *pcbNeeded = out.needed();
    if (!out.fits()) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    return TRUE;
}

BOOL WINAPI EnumPrintersW(DWORD Flags, LPWSTR, DWORD Level, LPBYTE pPrinterEnum, DWORD cbBuf, LPDWORD pcbNeeded,
                          LPDWORD pcReturned) {
    if (pcReturned) *pcReturned = 0;
    // Checked up front because pack is not called for an empty list, and because the record size
    // below treats whatever is left as level 5.
    if (Level != 1 && Level != 2 && Level != 4 && Level != 5) {
        SetLastError(ERROR_INVALID_LEVEL);
        return FALSE;
    }
    std::vector<spooler::Printer> printers;
    auto def = spooler::default_name();
    // These flags all give the same full list, and PRINTER_ENUM_DEFAULT counts only when none of
    // them is set. Other flags alone give an empty list.
    if (Flags & (PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS | PRINTER_ENUM_NAME)) {
        printers = spooler::list();
    } else if (Flags & PRINTER_ENUM_DEFAULT) {
        if (def)
            if (auto p = spooler::find(*def)) printers.push_back(*p);
    }
    // Every record first, then every record's strings behind them.
    spooler::Packer sizing{nullptr, 0};
    for (auto& p : printers) spooler::pack(sizing, p, Level, def && *def == p.name);
    if (pcbNeeded) *pcbNeeded = sizing.needed();
    if (!pPrinterEnum || cbBuf < sizing.needed()) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        // With no printers 0 bytes are needed, so a null buffer still counts as success.
        return printers.empty();
    }
    // Must equal what pack takes from the front for the same level, or the records would not form
    // an array.
    DWORD record = Level == 1   ? sizeof(PRINTER_INFO_1W)
                   : Level == 2 ? sizeof(PRINTER_INFO_2W)
                   : Level == 4 ? sizeof(PRINTER_INFO_4W)
                                : sizeof(PRINTER_INFO_5W);
    spooler::Packer out{pPrinterEnum, cbBuf};
    out.fixed = 0;
    for (size_t i = 0; i < printers.size(); ++i) {
        // Record i starts at i times the record size, while tail carries on from printer to
        // printer so their strings stack up without overlapping.
        out.fixed = DWORD(i) * record;
        spooler::pack(out, printers[i], Level, def && *def == printers[i].name);
    }
    if (pcReturned) *pcReturned = DWORD(printers.size());
    return TRUE;
}

BOOL WINAPI GetDefaultPrinterW(LPWSTR pszBuffer, LPDWORD pcchBuffer) {
    if (!pcchBuffer) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto name = spooler::default_name();
    if (!name) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    // Counted in characters including the NUL: "Office" needs 7, and the copy below moves 14
    // bytes.
    DWORD needed = DWORD(name->size() + 1);
    if (!pszBuffer || *pcchBuffer < needed) {
        *pcchBuffer = needed;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memcpy(pszBuffer, name->c_str(), needed * 2);
    *pcchBuffer = needed;
    return TRUE;
}

BOOL WINAPI SetDefaultPrinterW(LPCWSTR pszPrinter) {
    auto p = pszPrinter && *pszPrinter ? spooler::find(pszPrinter) : std::nullopt;
    if (!p) {
        SetLastError(ERROR_INVALID_PRINTER_NAME);
        return FALSE;
    }
    // Uses the registry's spelling and port, not the caller's text, giving for example
    // "Office,winspool,LPT1:", which default_name takes apart again.
    std::u16string device = p->name + u",winspool," + p->port;
    HKEY key;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, spooler::kWindowsKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return FALSE;
    LSTATUS s = RegSetValueExW(key, u"Device", 0, REG_SZ, reinterpret_cast<const BYTE*>(device.c_str()),
                               DWORD((device.size() + 1) * 2));
    RegCloseKey(key);
    return s == ERROR_SUCCESS;
}

// No dialog is shown for DM_IN_PROMPT: the answer is IDOK with the merged
// devmode. DM_OUT_DEFAULT does not change the stored defaults.
LONG WINAPI DocumentPropertiesW(HWND, HANDLE hPrinter, LPWSTR pDeviceName, PDEVMODEW pDevModeOutput,
                                PDEVMODEW pDevModeInput, DWORD fMode) {
    // A handle takes precedence: if it is unknown the call fails, even when a valid device name is
    // given too.
    auto p = hPrinter ? spooler::printer_of(hPrinter) : std::nullopt;
    if (!p && !hPrinter && pDeviceName) p = spooler::find(pDeviceName);
    if (!p) {
        SetLastError(hPrinter ? ERROR_INVALID_HANDLE : ERROR_INVALID_PRINTER_NAME);
        return -1;
    }
    // Merging happens in this local copy, so the input and output may be the same buffer, and a
    // failed merge leaves the output untouched.
    DEVMODEW dm = spooler::default_devmode(*p);
    // Mode 0 asks how many bytes the output buffer must hold. The copy below writes exactly that
    // many, since dmDriverExtra is 0.
    if (fMode == 0) return LONG(dm.dmSize + dm.dmDriverExtra);
    if ((fMode & DM_IN_BUFFER) && pDevModeInput && !spooler::merge(dm, *pDevModeInput)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    if (fMode & DM_OUT_BUFFER) {
        if (!pDevModeOutput) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return -1;
        }
        std::memcpy(pDevModeOutput, &dm, sizeof dm);
    }
    return IDOK;
}

}  // extern "C"
