// ATL strings, memory managers and exceptions.
//
// CStringT keeps its text in a std::basic_string; a string manager given to
// the constructor is recorded (GetManager) but the text does not live in its
// heap. CStringA holds bytes (UTF-8 in this system's use); converting
// between the two widths uses the ANSI code page, as ATL does. Failures
// raise CAtlException: E_OUTOFMEMORY, E_INVALIDARG, or the Win32 error of a
// failed conversion.
//
// CStringA::Format goes to the C library's printf, where %S and %ls mean
// wchar_t text, not WCHAR: pass wide text to the wide string instead.
#pragma once

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "win/base.h"
#include "win/errors.h"
#include "win/heap.h"
#include "win/text.h"
#include "win/unicode.h"

namespace ATL {

// Provides string classes for two character widths, with the exception, heap and conversion types
// around them. Helpers in detail are overloaded on the character type, so the one CStringT
// template serves both char and char16_t. Text of the other width passes through widen or narrow
// on its way in, and CW2AEX and CA2WEX do the same for a single call. Search methods turn the
// library's npos into -1 or the text length before it reaches a caller. Code that writes straight
// into the text brackets the work with GetBuffer and ReleaseBuffer.
class CAtlException {
public:
    CAtlException() noexcept : m_hr(E_FAIL) {}
    explicit CAtlException(HRESULT hr) noexcept : m_hr(hr) {}
    // Implicit, so a handler can return the caught exception directly from a function that yields
    // an HRESULT.
    operator HRESULT() const noexcept { return m_hr; }
    HRESULT m_hr;
};

[[noreturn]] inline void AtlThrow(HRESULT hr) { throw CAtlException(hr); }
// Falls back to E_FAIL when no error is set, because HRESULT_FROM_WIN32(0) is S_OK and the
// exception would then carry a success code.
[[noreturn]] inline void AtlThrowLastWin32() {
    DWORD e = GetLastError();
    AtlThrow(e ? HRESULT_FROM_WIN32(e) : E_FAIL);
}

// The virtual destructor lets an owner delete a manager through this interface.
struct IAtlMemMgr {
    virtual ~IAtlMemMgr() = default;
    virtual void* Allocate(size_t bytes) = 0;
    virtual void Free(void* p) = 0;
    virtual void* Reallocate(void* p, size_t bytes) = 0;
    virtual size_t GetSize(void* p) = 0;
};

// Puts a Win32 heap behind IAtlMemMgr. m_bOwnHeap decides whether the destructor destroys the
// heap, and copying is deleted so that two objects can't destroy the same one.
class CWin32Heap : public IAtlMemMgr {
public:
    CWin32Heap() noexcept = default;
    // Borrows the heap: m_bOwnHeap stays false, so the handle must outlive this object and be
    // destroyed elsewhere.
    explicit CWin32Heap(HANDLE heap) noexcept : m_hHeap(heap) {}
    // Creates a heap of its own and throws on failure. A maximum of 0 lets the heap grow.
    CWin32Heap(DWORD options, size_t initial, size_t maximum = 0) : m_bOwnHeap(true) {
        m_hHeap = HeapCreate(options, initial, maximum);
        if (!m_hHeap) AtlThrowLastWin32();
    }
    ~CWin32Heap() override {
        if (m_bOwnHeap && m_hHeap) HeapDestroy(m_hHeap);
    }
    CWin32Heap(const CWin32Heap&) = delete;
    CWin32Heap& operator=(const CWin32Heap&) = delete;

    void Attach(HANDLE heap, bool take_ownership) noexcept {
        m_hHeap = heap;
        m_bOwnHeap = take_ownership;
    }
    // Gives the handle up along with any duty to destroy it; the destructor then does nothing.
    HANDLE Detach() noexcept {
        HANDLE h = m_hHeap;
        m_hHeap = nullptr;
        m_bOwnHeap = false;
        return h;
    }
    // A failed allocation comes back as the result of HeapAlloc; nothing is thrown here, so
    // callers check for null.
    void* Allocate(size_t bytes) override { return HeapAlloc(m_hHeap, 0, bytes); }
    void Free(void* p) override {
        if (p) HeapFree(m_hHeap, 0, p);
    }
    // Covers the two cases HeapReAlloc doesn't handle this way: a null block is a plain
    // allocation, and a size of zero frees the block and returns null.
    void* Reallocate(void* p, size_t bytes) override {
        if (!p) return Allocate(bytes);
        if (!bytes) {
            Free(p);
            return nullptr;
        }
        return HeapReAlloc(m_hHeap, 0, p, bytes);
    }
    size_t GetSize(void* p) override { return HeapSize(m_hHeap, 0, p); }

    HANDLE m_hHeap = nullptr;
    bool m_bOwnHeap = false;
};

struct IAtlStringMgr {
    virtual ~IAtlStringMgr() = default;
    virtual IAtlMemMgr* GetMemoryManager() = 0;
};

// Pairs a string manager with a memory manager it doesn't own; the memory manager must live as
// long as it can be asked for.
class CAtlStringMgr : public IAtlStringMgr {
public:
    explicit CAtlStringMgr(IAtlMemMgr* memory = nullptr) noexcept : m_pMemMgr(memory) {}
    void SetMemoryManager(IAtlMemMgr* memory) noexcept { m_pMemMgr = memory; }
    IAtlMemMgr* GetMemoryManager() override { return m_pMemMgr; }
    IAtlMemMgr* m_pMemMgr;
};

namespace detail {

inline size_t length(const char* s) { return s ? std::strlen(s) : 0; }
inline size_t length(const char16_t* s) { return win::wide_length(s); }
// Changes ASCII letters alone, so the bytes of a multi-byte UTF-8 character pass through
// untouched.
inline char lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; }
inline char upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 32) : c; }
inline char16_t lower(char16_t c) { return towlower(c); }
inline char16_t upper(char16_t c) { return towupper(c); }
// The range from tab to carriage return takes in line feed, vertical tab and form feed too.
inline bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
// Also accepts the no-break space (0xA0) and the ideographic space (0x3000).
inline bool is_space(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r') || c == 0xA0 || c == 0x3000; }

// Width conversions through the ANSI code page; a failure raises.
inline std::u16string widen(const char* s, size_t n, UINT cp = CP_THREAD_ACP) {
    // An empty input must return early: the API rejects a length of zero, which would look like a
    // failed conversion.
    if (!n) return {};
    // The first call measures and the second fills. Since the length is given explicitly, no
    // terminator is counted in size.
    int size = MultiByteToWideChar(cp, 0, s, int(n), nullptr, 0);
    if (size <= 0) AtlThrowLastWin32();
    std::u16string out(size_t(size), u'\0');
    MultiByteToWideChar(cp, 0, s, int(n), out.data(), size);
    return out;
}
inline std::string narrow(const char16_t* s, size_t n, UINT cp = CP_THREAD_ACP) {
    if (!n) return {};
    int size = WideCharToMultiByte(cp, 0, s, int(n), nullptr, 0, nullptr, nullptr);
    if (size <= 0) AtlThrowLastWin32();
    std::string out(size_t(size), '\0');
    WideCharToMultiByte(cp, 0, s, int(n), out.data(), size, nullptr, nullptr);
    return out;
}
// The unnamed pointer carries no data; its type picks the overload by the width wanted, since a
// return type can't.
inline std::basic_string<char> convert(const char16_t* s, size_t n, char*) { return narrow(s, n); }
inline std::basic_string<char16_t> convert(const char* s, size_t n, char16_t*) { return widen(s, n); }

inline std::string vformat(const char* format, va_list args) {
    va_list copy;
    // The measuring pass uses up its argument list, so it runs on a copy and args stays fresh for
    // the second pass.
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n < 0) AtlThrow(E_INVALIDARG);
    // vsnprintf writes a terminator, so the buffer has one extra unit that is dropped again: "%d"
    // with 42 gives n = 2, a buffer of 3 and a result of 2.
    std::string out(size_t(n) + 1, '\0');
    std::vsnprintf(out.data(), out.size(), format, args);
    out.resize(size_t(n));
    return out;
}
inline std::u16string vformat(const char16_t* format, va_list args) { return win::vformat_wide(format, args); }

}  // namespace detail

// A mutable string of T units. Lengths and positions are int counts of units, not of characters,
// and a null pointer is treated as empty text in most places. YCHAR is the other width, which is
// converted when it comes in.
template <class T>
class CStringT {
public:
    using XCHAR = T;
    using PXSTR = T*;
    using PCXSTR = const T*;
    using YCHAR = std::conditional_t<std::is_same_v<T, char>, char16_t, char>;
    using PCYSTR = const YCHAR*;

    CStringT() = default;
    explicit CStringT(IAtlStringMgr* manager) : m_manager(manager) {}
    CStringT(PCXSTR s) : m_text(s ? s : std::basic_string<T>()) {}
    // Takes exactly length units, embedded zeros included. A null s is accepted only with a length
    // of 0.
    CStringT(PCXSTR s, int length, IAtlStringMgr* manager = nullptr) : m_manager(manager) {
        if (length < 0) AtlThrow(E_INVALIDARG);
        if (length && !s) AtlThrow(E_INVALIDARG);
        m_text.assign(s, size_t(length));
    }
    CStringT(PCXSTR s, IAtlStringMgr* manager) : m_text(s ? s : std::basic_string<T>()), m_manager(manager) {}
    // Not explicit, so text of the other width converts silently wherever a CStringT is expected,
    // and that conversion can throw.
    CStringT(PCYSTR s) {
        if (s) m_text = detail::convert(s, detail::length(s), static_cast<T*>(nullptr));
    }
    // Unlike the same-width form, a null s gives empty text whatever the length.
    CStringT(PCYSTR s, int length) {
        if (length < 0) AtlThrow(E_INVALIDARG);
        if (s) m_text = detail::convert(s, size_t(length), static_cast<T*>(nullptr));
    }
    // A negative repeat counts as 0 and gives empty text.
    CStringT(T ch, int repeat = 1) : m_text(size_t(std::max(repeat, 0)), ch) {}
    CStringT(std::basic_string_view<T> s) : m_text(s) {}
    CStringT(const CStringT&) = default;
    CStringT(CStringT&&) noexcept = default;
    CStringT& operator=(const CStringT&) = default;
    CStringT& operator=(CStringT&&) noexcept = default;
    CStringT& operator=(PCXSTR s) {
        // The conditional yields a std::basic_string, so s is copied before the old text goes; s
        // may point into this very string.
        m_text = s ? s : std::basic_string<T>();
        return *this;
    }
    CStringT& operator=(PCYSTR s) { return *this = CStringT(s); }
    CStringT& operator=(T ch) {
        m_text.assign(1, ch);
        return *this;
    }

    IAtlStringMgr* GetManager() const { return m_manager; }
    int GetLength() const { return int(m_text.size()); }
    int GetAllocLength() const { return int(m_text.capacity()); }
    bool IsEmpty() const { return m_text.empty(); }
    void Empty() { m_text.clear(); }
    PCXSTR GetString() const { return m_text.c_str(); }
    // Doesn't apply to arguments passed through the ... of Format, so pass GetString() there. The
    // pointer holds until the text is next changed.
    operator PCXSTR() const { return m_text.c_str(); }
    T GetAt(int i) const {
        // The terminator's position is out of range too: index 3 of "abc" throws.
        check_index(i);
        return m_text[size_t(i)];
    }
    T operator[](int i) const { return GetAt(i); }
    void SetAt(int i, T ch) {
        check_index(i);
        m_text[size_t(i)] = ch;
    }
    const std::basic_string<T>& str() const { return m_text; }

    // GetBuffer(n) gives room for n units and a terminator; ReleaseBuffer(-1)
    // takes the length from the first zero.
    PXSTR GetBuffer() { return GetBuffer(GetLength()); }
    PXSTR GetBuffer(int min_length) {
        if (min_length < 0) AtlThrow(E_INVALIDARG);
        // Widens the text itself and pads it with zeros, so GetLength counts the padding until
        // ReleaseBuffer. For "abc", GetBuffer(10) makes 11 units; after "hello" and a zero are
        // written, ReleaseBuffer() cuts the text to 5.
        m_text.resize(std::max(size_t(min_length), m_text.size()) + 1, T(0));
        m_buffer_out = true;
        return m_text.data();
    }
    // Fixes the length at once, so a caller that fills exactly length units needs no
    // ReleaseBuffer. The release only shrinks the text, so p still points at it.
    PXSTR GetBufferSetLength(int length) {
        PXSTR p = GetBuffer(length);
        ReleaseBufferSetLength(length);
        return p;
    }
    void ReleaseBuffer(int new_length = -1) {
        size_t limit = m_buffer_out ? m_text.size() : m_text.size();
        if (new_length < 0) {
            // The scan stops at limit, so a buffer without any zero isn't read past its end.
            size_t n = 0;
            while (n < limit && m_text[n]) ++n;
            m_text.resize(n);
        } else {
            // A length beyond the buffer is cut to it, so releasing can't lengthen the text.
            m_text.resize(std::min(size_t(new_length), limit));
        }
        m_buffer_out = false;
    }
    void ReleaseBufferSetLength(int length) { ReleaseBuffer(length); }
    void Preallocate(int length) { m_text.reserve(size_t(std::max(length, 0))); }
    void Truncate(int length) {
        // Refuses to lengthen the text, which resize would do by adding zeros.
        if (length < 0 || length > GetLength()) AtlThrow(E_INVALIDARG);
        m_text.resize(size_t(length));
    }
    void SetString(PCXSTR s) { *this = s; }
    // The temporary is built first, so a bad length throws with the old text still in place.
    void SetString(PCXSTR s, int length) { *this = CStringT(s, length); }

    void Append(PCXSTR s) {
        if (s) m_text += s;
    }
    // A negative length throws even when s is null; otherwise a null s adds nothing.
    void Append(PCXSTR s, int length) {
        if (length < 0) AtlThrow(E_INVALIDARG);
        if (s) m_text.append(s, size_t(length));
    }
    void Append(const CStringT& s) { m_text += s.m_text; }
    void AppendChar(T ch) { m_text += ch; }
    CStringT& operator+=(const CStringT& s) {
        m_text += s.m_text;
        return *this;
    }
    CStringT& operator+=(PCXSTR s) {
        Append(s);
        return *this;
    }
    // Converts first and appends after, so a failed conversion leaves the text unchanged.
    CStringT& operator+=(PCYSTR s) { return *this += CStringT(s); }
    CStringT& operator+=(T ch) {
        m_text += ch;
        return *this;
    }

    void Format(PCXSTR format, ...) {
        va_list args;
        va_start(args, format);
        FormatV(format, args);
        va_end(args);
    }
    void FormatV(PCXSTR format, va_list args) {
        if (!format) AtlThrow(E_INVALIDARG);
        // The result is complete before it replaces m_text, so an argument may point into this
        // string, and a failure keeps the old text.
        m_text = detail::vformat(format, args);
    }
    void AppendFormat(PCXSTR format, ...) {
        if (!format) AtlThrow(E_INVALIDARG);
        va_list args;
        va_start(args, format);
        m_text += detail::vformat(format, args);
        va_end(args);
    }

    // Compares unit by unit without locale rules. Rely on the sign of the result, not its size.
    int Compare(PCXSTR s) const { return m_text.compare(s ? s : empty()); }
    // Folds one unit at a time, and when one text is the start of the other the shorter sorts
    // first: "abc" against "ABCD" gives -1.
    int CompareNoCase(PCXSTR s) const {
        std::basic_string_view<T> a(m_text), b(s ? s : empty());
        for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
            T x = detail::lower(a[i]), y = detail::lower(b[i]);
            if (x != y) return x < y ? -1 : 1;
        }
        return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
    }

    int Find(T ch, int start = 0) const { return found(m_text.find(ch, size_t(std::max(start, 0)))); }
    // A start equal to the length is allowed, and an empty s is found at start itself.
    int Find(PCXSTR s, int start = 0) const {
        if (!s || start > GetLength()) return -1;
        return found(m_text.find(s, size_t(std::max(start, 0))));
    }
    int ReverseFind(T ch) const { return found(m_text.rfind(ch)); }
    int FindOneOf(PCXSTR set) const { return set ? found(m_text.find_first_of(set)) : -1; }

    CStringT Mid(int first) const { return Mid(first, GetLength()); }
    CStringT Mid(int first, int count) const {
        // first is clamped before count, which depends on it. For "hello", Mid(3, 10) gives "lo",
        // and Mid(-2, 3) gives "hel" because count isn't reduced for the negative part.
        first = std::clamp(first, 0, GetLength());
        count = std::clamp(count, 0, GetLength() - first);
        return CStringT(m_text.substr(size_t(first), size_t(count)));
    }
    CStringT Left(int count) const { return Mid(0, count); }
    CStringT Right(int count) const {
        // Clamped here so that the start passed to Mid can't fall below 0; asking for 10 units of
        // "hello" gives all of it.
        count = std::clamp(count, 0, GetLength());
        return Mid(GetLength() - count, count);
    }
    // The leading run of units found in set. A null set matches nothing, so the result is empty.
    CStringT SpanIncluding(PCXSTR set) const {
        return Left(found_or_end(m_text.find_first_not_of(set ? set : empty())));
    }
    // The leading run up to the first unit found in set; with a null set that is the whole text.
    CStringT SpanExcluding(PCXSTR set) const { return Left(found_or_end(m_text.find_first_of(set ? set : empty()))); }

    int Replace(T old_ch, T new_ch) {
        int n = 0;
        for (T& c : m_text)
            if (c == old_ch) c = new_ch, ++n;
        return n;
    }
    int Replace(PCXSTR old_text, PCXSTR new_text) {
        size_t old_len = detail::length(old_text);
        // Empty text would match at every position, so it counts as no match.
        if (!old_len) return 0;
        // Copied up front, so new_text may point into this string. old_text is read again after
        // each change and must not.
        std::basic_string<T> replacement = new_text ? new_text : empty();
        int n = 0;
        // The search resumes after the inserted text, so a replacement holding old_text can't
        // loop: "a" to "aa" turns "aba" into "aabaa" and returns 2.
        for (size_t at = m_text.find(old_text); at != std::basic_string<T>::npos;
             at = m_text.find(old_text, at + replacement.size())) {
            m_text.replace(at, old_len, replacement);
            ++n;
        }
        return n;
    }
    int Remove(T ch) {
        size_t before = m_text.size();
        // std::remove only moves the kept units forward; erase then cuts the leftover tail, and
        // the drop in size is the count returned.
        m_text.erase(std::remove(m_text.begin(), m_text.end(), ch), m_text.end());
        return int(before - m_text.size());
    }
    int Insert(int at, PCXSTR s) {
        // An index out of range inserts at the nearer end instead of throwing.
        at = std::clamp(at, 0, GetLength());
        if (s) m_text.insert(size_t(at), s);
        return GetLength();
    }
    int Insert(int at, T ch) {
        at = std::clamp(at, 0, GetLength());
        m_text.insert(m_text.begin() + at, ch);
        return GetLength();
    }
    int Delete(int at, int count = 1) {
        if (at < 0) at = 0;
        // erase stops at the end of the text: for "hello", Delete(3, 10) leaves "hel" and returns
        // 3.
        if (at < GetLength() && count > 0) m_text.erase(size_t(at), size_t(count));
        return GetLength();
    }

    // Counts the leading spaces first and erases once, so the rest of the text is shifted a single
    // time.
    CStringT& TrimLeft() {
        size_t i = 0;
        while (i < m_text.size() && detail::is_space(m_text[i])) ++i;
        m_text.erase(0, i);
        return *this;
    }
    CStringT& TrimRight() {
        while (!m_text.empty() && detail::is_space(m_text.back())) m_text.pop_back();
        return *this;
    }
    // Trimming the right end first leaves fewer units for the left erase to shift.
    CStringT& Trim() { return TrimRight().TrimLeft(); }
    CStringT& TrimLeft(T ch) {
        // When the text is nothing but ch, found_or_end gives the full length and everything is
        // erased.
        m_text.erase(0, found_or_end(m_text.find_first_not_of(ch)));
        return *this;
    }
    CStringT& TrimRight(T ch) {
        while (!m_text.empty() && m_text.back() == ch) m_text.pop_back();
        return *this;
    }
    CStringT& Trim(T ch) { return TrimRight(ch).TrimLeft(ch); }
    CStringT& TrimLeft(PCXSTR set) {
        m_text.erase(0, found_or_end(m_text.find_first_not_of(set ? set : empty())));
        return *this;
    }
    CStringT& TrimRight(PCXSTR set) {
        size_t keep = m_text.find_last_not_of(set ? set : empty());
        // npos means each unit is in set, so the text becomes empty; otherwise the last kept unit
        // is at keep and the length is one more. A null set trims nothing.
        m_text.resize(keep == std::basic_string<T>::npos ? 0 : keep + 1);
        return *this;
    }
    CStringT& Trim(PCXSTR set) { return TrimRight(set).TrimLeft(set); }

    // Maps unit for unit, so the length never changes; in a CStringA only ASCII letters do.
    CStringT& MakeLower() {
        for (T& c : m_text) c = detail::lower(c);
        return *this;
    }
    CStringT& MakeUpper() {
        for (T& c : m_text) c = detail::upper(c);
        return *this;
    }
    // Reverses units, not characters, so it suits text in which each character is a single unit.
    CStringT& MakeReverse() {
        std::reverse(m_text.begin(), m_text.end());
        return *this;
    }
    // Tokenize: the next token after start, skipping leading delimiters;
    // start becomes -1 and the result empty when none is left.
    CStringT Tokenize(PCXSTR delimiters, int& start) const {
        if (start < 0 || !delimiters) {
            start = -1;
            return CStringT();
        }
        // Skips a whole run of delimiters, so empty fields are never returned. "a,,b" split at ","
        // gives "a" with start 2, then "b" with start 4, then an empty result with start -1.
        size_t from = m_text.find_first_not_of(delimiters, size_t(start));
        if (from == std::basic_string<T>::npos) {
            start = -1;
            return CStringT();
        }
        size_t to = m_text.find_first_of(delimiters, from);
        if (to == std::basic_string<T>::npos) to = m_text.size();
        // Steps over the one delimiter that ended the token. At the end of the text start stays at
        // the length, and the next call reports that nothing is left.
        start = int(to) + (to < m_text.size() ? 1 : 0);
        return CStringT(m_text.substr(from, to - from));
    }

    // Defined as friends inside the class, so either operand can convert implicitly. The result
    // starts as a copy of a and takes a's string manager along.
    friend CStringT operator+(const CStringT& a, const CStringT& b) {
        CStringT r(a);
        r += b;
        return r;
    }
    friend CStringT operator+(const CStringT& a, PCXSTR b) {
        CStringT r(a);
        r += b;
        return r;
    }
    friend CStringT operator+(PCXSTR a, const CStringT& b) {
        CStringT r(a);
        r += b;
        return r;
    }
    friend CStringT operator+(const CStringT& a, T b) {
        CStringT r(a);
        r += b;
        return r;
    }
    friend CStringT operator+(T a, const CStringT& b) {
        CStringT r(a);
        r += b;
        return r;
    }
    friend bool operator==(const CStringT& a, const CStringT& b) { return a.m_text == b.m_text; }
    // Goes through Compare, so a null pointer equals an empty string.
    friend bool operator==(const CStringT& a, PCXSTR b) { return a.Compare(b) == 0; }
    friend bool operator==(PCXSTR a, const CStringT& b) { return b.Compare(a) == 0; }
    friend bool operator!=(const CStringT& a, const CStringT& b) { return !(a == b); }
    friend bool operator!=(const CStringT& a, PCXSTR b) { return !(a == b); }
    friend bool operator!=(PCXSTR a, const CStringT& b) { return !(a == b); }
    // Orders by unit value, not by the rules of a language.
    friend bool operator<(const CStringT& a, const CStringT& b) { return a.m_text < b.m_text; }
    friend bool operator>(const CStringT& a, const CStringT& b) { return a.m_text > b.m_text; }
    friend bool operator<=(const CStringT& a, const CStringT& b) { return a.m_text <= b.m_text; }
    friend bool operator>=(const CStringT& a, const CStringT& b) { return a.m_text >= b.m_text; }

private:
    // Stands in for null arguments. The array is static, so views and pointers to it stay valid
    // after the call.
    static PCXSTR empty() {
        static const T nothing[1] = {T(0)};
        return nothing;
    }
    void check_index(int i) const {
        if (i < 0 || i >= GetLength()) AtlThrow(E_INVALIDARG);
    }
    static int found(size_t at) { return at == std::basic_string<T>::npos ? -1 : int(at); }
    // For callers that want a length, not a position: no match means the run reaches the end of
    // the text.
    int found_or_end(size_t at) const { return at == std::basic_string<T>::npos ? GetLength() : int(at); }

    std::basic_string<T> m_text;
    // Not owned, and copied along with the string, so the manager must outlive each string whose
    // GetManager result is used.
    IAtlStringMgr* m_manager = nullptr;
    bool m_buffer_out = false;
};

// Conversion helpers: the text in the other width, through a code page.
template <int N = 128>
class CW2AEX {
public:
    // Remembers a null input apart from an empty one, so null converts to null and "" to an empty
    // string.
    explicit CW2AEX(const char16_t* s, UINT cp = CP_THREAD_ACP) : m_null(!s) {
        if (s) m_text = detail::narrow(s, detail::length(s), cp);
    }
    // Points into this object, so it is valid only while the object lives; a temporary CW2A lasts
    // to the end of the full expression, long enough for a call argument but not for a stored
    // pointer.
    operator LPSTR() const { return m_null ? nullptr : const_cast<LPSTR>(m_text.c_str()); }

private:
    std::string m_text;
    bool m_null;
};

// The opposite direction to CW2AEX, with the same treatment of null and the same lifetime rule for
// the pointer.
template <int N = 128>
class CA2WEX {
public:
    explicit CA2WEX(const char* s, UINT cp = CP_THREAD_ACP) : m_null(!s) {
        if (s) m_text = detail::widen(s, detail::length(s), cp);
    }
    // The const_cast only meets the LPWSTR type; treat the text as read-only.
    operator LPWSTR() const { return m_null ? nullptr : const_cast<LPWSTR>(m_text.c_str()); }

private:
    std::u16string m_text;
    bool m_null;
};

using CW2A = CW2AEX<>;
using CA2W = CA2WEX<>;
using CT2A = CW2A;
using CA2T = CA2W;
using CT2CA = CW2A;
using CA2CT = CA2W;

using CStringW = CStringT<char16_t>;
using CStringA = CStringT<char>;
using CString = CStringW;
using CAtlStringW = CStringW;
using CAtlStringA = CStringA;
using CAtlString = CStringW;

}  // namespace ATL

using namespace ATL;
