// The core table: atoms, error frames and the table registry.
#include <qpdf/QPDFExc.hh>

#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "internal.h"

namespace folio {
namespace {

// Keeps what the whole process shares, the atom table and the registry of function tables, beside
// error state that belongs to one thread. Atoms and registry each have their own mutex; frames,
// the last code and the in-flight flag are thread_local and need none. FolioGetCoreHFT runs the
// registration of all tables before it hands out the core table, through which a caller then asks
// for the others by name atom and version. A raise records its code, takes the innermost frame off
// the stack, runs that frame's restore callback and throws if the callback comes back.
struct AtomTable {
    std::mutex lock;
    std::unordered_map<std::string, FolioAtom> ids;
    std::deque<std::string> names{""};  // deque: c_str() stays put as it grows
};
AtomTable& atoms() {
    static AtomTable* t = new AtomTable;  // outlives every static destructor that may still ask
    return *t;
}

struct Frame {
    void* env;
    FolioRestoreProc restore;
};
thread_local std::vector<Frame> tl_frames;
thread_local FolioError tl_code = 0;
// Set by raise and left set until clear_raise_in_flight is called, so it can still be asked about
// while the stack unwinds.
thread_local bool tl_raise_in_flight = false;

struct Registered {
    const void* table;
    uint32_t version;
};
std::mutex& registry_lock() {
    static std::mutex m;
    return m;
}
// A multimap, because one name may be registered in several versions; core_get_hft chooses among
// them. Allocated once and not destroyed, as the atom table is.
std::multimap<FolioAtom, Registered>& registry() {
    static auto* r = new std::multimap<FolioAtom, Registered>;
    return *r;
}

// The top bit of a version marks a private table.
bool is_private(uint32_t v) { return (v & 0x80000000u) != 0; }

// A public table serves requests from 1.0 up to its own version; a private
// table only its exact version.
bool serves(uint32_t table_version, uint32_t asked) {
    if (is_private(table_version) || is_private(asked)) return table_version == asked;
    // A table of version 0x20000 serves a request for 0x10000 or 0x20000 but not for 0x30000, and
    // a request below 0x10000 gets no public table.
    return asked >= 0x10000u && asked <= table_version;
}

FolioAtom core_atom_from_string(const char* s) { return s ? atom(s) : FOLIO_NULL_ATOM; }
// Looks the string up without adding it, unlike core_atom_from_string, which creates the atom.
bool core_atom_exists(const char* s) {
    if (!s) return false;
    auto& t = atoms();
    std::lock_guard g(t.lock);
    return t.ids.count(s) != 0;
}
const char* core_atom_get_string(FolioAtom a) { return atom_string(a); }

void core_push_frame(void* env, FolioRestoreProc restore) { tl_frames.push_back({env, restore}); }
// A pop with no frame left does nothing, so one that follows a raise, which has already taken its
// frame off, is harmless on an empty stack.
void core_pop_frame() {
    if (!tl_frames.empty()) tl_frames.pop_back();
}
void core_raise(FolioError code) { raise(code); }
FolioError core_get_error_code() { return tl_code; }

const char* describe(FolioError code) {
    switch (code) {
        case kFolioErrNone:
            return "No error";
        case kFolioErrNoMemory:
            return "Out of memory";
        case kFolioErrNotImplemented:
            return "Operation not implemented";
        case kFolioErrBadParameter:
            return "Bad parameter";
        case kFolioErrBadRecordSize:
            return "Bad record size";
        case kCosErrBadType:
            return "Wrong object type";
        case kCosErrBadIndex:
            return "Index out of range";
        case kCosErrInvalidObj:
            return "Invalid object";
        case kCosErrWrongDocument:
            return "Object belongs to another document";
        case kCosErrBadStream:
            return "Stream data cannot be read";
        case kCosErrDamaged:
            return "The file is damaged";
        case kCosErrExpectedNumber:
            return "Expected a number";
        case kFileErrNotFound:
            return "File not found";
        case kFileErrOpen:
            return "File cannot be opened";
        case kFileErrRead:
            return "Read error";
        case kFileErrWrite:
            return "Write error";
        case kFileErrBadPath:
            return "Bad path";
        case kPDErrBadFile:
            return "The file is not a readable PDF";
        case kPDErrNotAuthorized:
            return "Not authorized";
        case kPDErrBadPageIndex:
            return "Page index out of range";
        case kPDErrSaveFailed:
            return "The file could not be saved";
        case kPDErrBadSaveFlags:
            return "Unsupported save flags";
        case kPDErrBadPassword:
            return "Incorrect password";
        case kPDErrUnknownHandler:
            return "Unknown security handler";
        case kPDErrBadSecurityData:
            return "Bad security data";
        default:
            return "PDF library error";
    }
}
const char* core_get_error_string(FolioError code, char* buffer, int32_t size) {
    const char* text = describe(code);
    if (!buffer || size <= 0) return text;
    // A text that doesn't fit is cut: "Bad path" with size 5 gives "Bad ". strncpy writes no
    // terminator when it cuts, hence the explicit zero in the last byte.
    std::strncpy(buffer, text, size_t(size) - 1);
    buffer[size - 1] = 0;
    return buffer;
}

const void* core_get_hft(FolioAtom name, uint32_t version) {
    std::lock_guard g(registry_lock());
    auto [first, last] = registry().equal_range(name);
    const void* best = nullptr;
    uint32_t best_version = 0;
    // Of the versions that serve the request the lowest wins: with 0x10000, 0x20000 and 0x30000
    // registered, a request for 0x10001 gets 0x20000. Null means that none serves it.
    for (auto it = first; it != last; ++it)
        if (serves(it->second.version, version) && (!best || it->second.version < best_version)) {
            best = it->second.table;
            best_version = it->second.version;
        }
    return best;
}
int32_t core_frame_depth() { return int32_t(tl_frames.size()); }

CoreHFTRec make_core() {
    CoreHFTRec t{};
    // The stub fill covers the entries first, so the assignments must come after it or they would
    // be overwritten.
    FOLIO_CORE_ENTRIES(FOLIO_FILL_STUB)
    init_header(t, "CoreHFT", kFolioCoreHFTVersion, kCoreEntryCount);
    t.AtomFromString = &core_atom_from_string;
    t.AtomExistsForString = &core_atom_exists;
    t.AtomGetString = &core_atom_get_string;
    t.PushErrorFrame = &core_push_frame;
    t.PopErrorFrame = &core_pop_frame;
    t.RaiseError = &core_raise;
    t.GetErrorCode = &core_get_error_code;
    t.GetErrorString = &core_get_error_string;
    t.GetHFT = &core_get_hft;
    t.ErrorFrameDepth = &core_frame_depth;
    return t;
}

}  // namespace

// Search and insertion happen under one lock, so two threads asking for the same new string get
// the same id. The string must not be null; core_atom_from_string screens that for outside
// callers.
FolioAtom atom(const char* s) {
    auto& t = atoms();
    std::lock_guard g(t.lock);
    auto it = t.ids.find(s);
    if (it != t.ids.end()) return it->second;
    // The id is the index the name is about to take in names, so it has to be read before the
    // append. The deque starts with one entry, which makes the first id 1.
    FolioAtom id = FolioAtom(t.names.size());
    t.names.emplace_back(s);
    t.ids.emplace(t.names.back(), id);
    return id;
}

const char* atom_string(FolioAtom a) {
    auto& t = atoms();
    std::lock_guard g(t.lock);
    if (a == FOLIO_NULL_ATOM || a >= t.names.size()) return nullptr;
    // The pointer may be used after the lock is released, as names are neither removed nor
    // changed.
    return t.names[a].c_str();
}

// Does not return to its caller. The code is stored before the callback runs, so the callback can
// already read it with core_get_error_code.
void raise(FolioError code) {
    tl_code = code;
    tl_raise_in_flight = true;
    if (tl_frames.empty()) throw UnhandledError(code);
    Frame frame = tl_frames.back();
    // The frame goes before its callback runs: a raise from inside the callback then reaches the
    // next outer frame instead of the same one again.
    tl_frames.pop_back();
    if (frame.restore) frame.restore();
    // A restore callback that returns leaves nothing to resume: unwind anyway.
    throw UnhandledError(code);
}

bool raise_in_flight() { return tl_raise_in_flight; }
void clear_raise_in_flight() { tl_raise_in_flight = false; }

// Call it only from inside a catch block: the bare rethrow ends the program when no exception is
// being handled.
FolioError code_for_current_exception() {
    try {
        throw;
    } catch (const QPDFExc& e) {
        switch (e.getErrorCode()) {
            case qpdf_e_password:
                return kPDErrBadPassword;
            case qpdf_e_damaged_pdf:
                return kCosErrDamaged;
            case qpdf_e_system:
                return kFileErrRead;
            case qpdf_e_unsupported:
                return kFolioErrNotImplemented;
            default:
                return kPDErrBadFile;
        }
    } catch (const std::bad_alloc&) {
        return kFolioErrNoMemory;
    } catch (const std::invalid_argument&) {
        // invalid_argument derives from logic_error, so it must be caught first or it would be
        // reported as a wrong type.
        return kFolioErrBadParameter;
    } catch (const std::logic_error&) {
        return kCosErrBadType;
    } catch (...) {
        return kFolioErrGeneral;
    }
}

// Stores the pointer, not a copy, so the table must live as long as lookups can happen. The atom
// lock is taken while the registry lock is held; code that needs both must keep that order to
// avoid a deadlock.
void register_table(const char* name, const void* table, uint32_t version) {
    std::lock_guard g(registry_lock());
    registry().emplace(atom(name), Registered{table, version});
}

const CoreHFTRec* core_table() {
    static const CoreHFTRec t = make_core();
    return &t;
}

}  // namespace folio

extern "C" __attribute__((visibility("default"))) const CoreHFTRec* FolioGetCoreHFT() {
    // The static's initialiser runs once even if several threads make the first call together; the
    // others wait until registration is done.
    static const bool once = (folio::register_all_tables(), true);
    (void)once;
    return folio::core_table();
}
