// LumoSupport: memory, 16.16 fixed point, rectangles and matrices, the
// default file system over Linux files, and read streams.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>
#include <string>
#include <vector>

#include "internal.h"
#include "win/files.h"

struct LSFileSysRec {
    int unused;
};
// A Windows path with another root than Z: (a drive of its own, a UNC
// share) has no Linux file behind it. It still names a file, as it would on
// Windows, so that file specifications can point at it; every file
// operation on it fails as on a missing volume.
struct LSPathNameRec {
    // At most one of the two strings is filled. A non-empty foreign is the test for a path without
    // a Linux file, and linux_path is then empty.
    std::string linux_path;
    std::u16string foreign;
};
struct LSFileRec {
    FILE* fp;
    LSFileSys fs;
};
// When file is null, reads come from data and length; otherwise they go through buffer, where
// buf_pos to buf_len marks the bytes fetched but not yet handed out.
struct LSStmRec {
    std::vector<char> owned;  // memory streams over decoded data own it
    const char* data = nullptr;
    size_t length = 0;
    size_t pos = 0;
    LSFile file = nullptr;  // file streams read through a buffer
    std::vector<char> buffer;
    size_t buf_pos = 0, buf_len = 0;
};

namespace folio {
namespace {

LSFileSysRec default_fs;

// A zero size becomes one byte, so a null result means failure and not an empty request. For the
// same reason ls_realloc to zero keeps a block instead of freeing it.
void* ls_malloc(size_t n) { return std::malloc(n ? n : 1); }
void* ls_calloc(size_t c, size_t n) { return std::calloc(c ? c : 1, n ? n : 1); }
void* ls_realloc(void* p, size_t n) { return std::realloc(p, n ? n : 1); }
void ls_free(void* p) { std::free(p); }

// Takes a plain number, not a scaled one: 1.5 gives 98304, and 40000 scales to 2621440000, beyond
// 32 bits, so it gives FOLIO_FIXED_MAX. NaN must be caught before the cast, as converting it to an
// integer is undefined.
Fixed saturate(double v) {
    double scaled = std::round(v * 65536.0);  // halves away from zero
    if (std::isnan(scaled)) return 0;
    if (scaled >= 2147483647.0) return FOLIO_FIXED_MAX;
    if (scaled <= -2147483648.0) return FOLIO_FIXED_MIN;
    return Fixed(scaled);
}
Fixed float_to_fixed(float f) { return saturate(double(f)); }
Fixed double_to_fixed(double d) { return saturate(d); }
float fixed_to_float(Fixed f) { return float(double(f) / 65536.0); }
double fixed_to_double(Fixed f) { return double(f) / 65536.0; }
Fixed int_to_fixed(int32_t i) {
    if (i >= 32768) return FOLIO_FIXED_MAX;
    if (i <= -32768) return FOLIO_FIXED_MIN;
    // The shift is done unsigned because the value may be negative: -1 becomes 0xFFFF0000, which
    // is -65536.
    return Fixed(uint32_t(i) << 16);
}
// Halves go up, not away from zero as in saturate: 2.5 gives 3 but -2.5 gives -2.
int32_t fixed_round(Fixed f) { return int32_t(std::floor(double(f) / 65536.0 + 0.5)); }
// Both factors carry a scale of 65536, so the product is divided by its square and saturate puts
// one scale back: 98304 times 131072 (1.5 times 2) gives 3.0, or 196608.
Fixed fixed_mul(Fixed a, Fixed b) { return saturate(double(a) * double(b) / 4294967296.0); }
Fixed fixed_div(Fixed a, Fixed b) {
    // Division by zero saturates by the sign of a, and 0 / 0 counts as positive.
    if (b == 0) return a >= 0 ? FOLIO_FIXED_MAX : FOLIO_FIXED_MIN;
    return saturate(double(a) / double(b));
}

// Concatenation as ISO 32000 8.3.4: m1 applied first, then m2.
void matrix_concat(FixedMatrix* out, const FixedMatrix* m1, const FixedMatrix* m2) {
    double a1 = m1->a / 65536.0, b1 = m1->b / 65536.0, c1 = m1->c / 65536.0, d1 = m1->d / 65536.0, h1 = m1->h / 65536.0,
           v1 = m1->v / 65536.0;
    double a2 = m2->a / 65536.0, b2 = m2->b / 65536.0, c2 = m2->c / 65536.0, d2 = m2->d / 65536.0, h2 = m2->h / 65536.0,
           v2 = m2->v / 65536.0;
    // The result is built in a local, so out may be the same matrix as m1 or m2. The order
    // matters: moving by 10 and then scaling by 2 gives h = 20, the reverse gives h = 10.
    FixedMatrix r;
    r.a = saturate(a1 * a2 + b1 * c2);
    r.b = saturate(a1 * b2 + b1 * d2);
    r.c = saturate(c1 * a2 + d1 * c2);
    r.d = saturate(c1 * b2 + d1 * d2);
    r.h = saturate(h1 * a2 + v1 * c2 + h2);
    r.v = saturate(h1 * b2 + v1 * d2 + v2);
    *out = r;
}
bool matrix_invert(FixedMatrix* out, const FixedMatrix* m) {
    double a = m->a / 65536.0, b = m->b / 65536.0, c = m->c / 65536.0, d = m->d / 65536.0, h = m->h / 65536.0,
           v = m->v / 65536.0;
    double det = a * d - b * c;
    // Products of 16.16 entries are multiples of 2^-32, about 2.3e-10, so this bound turns away
    // singular matrices and not merely small scales. On false, out is left untouched.
    if (std::fabs(det) < 1e-12) return false;
    FixedMatrix r;
    r.a = saturate(d / det);
    r.b = saturate(-b / det);
    r.c = saturate(-c / det);
    r.d = saturate(a / det);
    // The offset is undone after the linear part: for a scale of 2 with h = 10, det is 4 and h
    // becomes (0 - 2 * 10) / 4 = -5.
    r.h = saturate((c * v - d * h) / det);
    r.v = saturate((b * h - a * v) / det);
    *out = r;
    return true;
}
void transform(const FixedMatrix* m, double x, double y, double& ox, double& oy) {
    ox = m->a / 65536.0 * x + m->c / 65536.0 * y + m->h / 65536.0;
    oy = m->b / 65536.0 * x + m->d / 65536.0 * y + m->v / 65536.0;
}
void matrix_transform_point(FixedPoint* out, const FixedMatrix* m, const FixedPoint* p) {
    double x, y;
    transform(m, p->x / 65536.0, p->y / 65536.0, x, y);
    *out = {saturate(x), saturate(y)};
}
// The box of the four transformed corners, top above bottom.
void matrix_transform_rect(FixedRect* out, const FixedMatrix* m, const FixedRect* r) {
    double xs[4], ys[4];
    transform(m, r->left / 65536.0, r->top / 65536.0, xs[0], ys[0]);
    transform(m, r->right / 65536.0, r->top / 65536.0, xs[1], ys[1]);
    transform(m, r->right / 65536.0, r->bottom / 65536.0, xs[2], ys[2]);
    transform(m, r->left / 65536.0, r->bottom / 65536.0, xs[3], ys[3]);
    // All four corners are needed because a rotation swaps the extremes: a quarter turn (a 0, b 1,
    // c -1, d 0) takes left 0, top 20, right 10, bottom 0 to left -20, top 10, right 0, bottom 0.
    double l = xs[0], rt = xs[0], b = ys[0], t = ys[0];
    for (int i = 1; i < 4; ++i) {
        l = std::min(l, xs[i]);
        rt = std::max(rt, xs[i]);
        b = std::min(b, ys[i]);
        t = std::max(t, ys[i]);
    }
    *out = {saturate(l), saturate(t), saturate(rt), saturate(b)};
}
bool rect_intersect(FixedRect* out, const FixedRect* a, const FixedRect* b) {
    FixedRect r{std::max(a->left, b->left), std::min(a->top, b->top), std::min(a->right, b->right),
                std::max(a->bottom, b->bottom)};
    // Rectangles that just touch do intersect, in a box of zero width or height. On false, out is
    // not written.
    if (r.left > r.right || r.bottom > r.top) return false;
    if (out) *out = r;
    return true;
}

LSFileSys default_file_sys() { return &default_fs; }

bool is_sep(char16_t c) { return c == u'\\' || c == u'/'; }

// "C:\dir\file" or "\\server\share\file" with backslashes only, or empty
// when the path is not a full path of that form.
std::u16string foreign_root_path(const std::u16string& w) {
    bool drive = w.size() >= 3 && ((w[0] >= u'A' && w[0] <= u'Z') || (w[0] >= u'a' && w[0] <= u'z')) && w[1] == u':' &&
                 is_sep(w[2]);
    bool unc = w.size() >= 5 && is_sep(w[0]) && is_sep(w[1]) && !is_sep(w[2]) && w[2] != u'?' && w[2] != u'.';
    if ((!drive && !unc) || w.find(u'\0') != std::u16string::npos) return {};
    std::u16string out = w;
    for (char16_t& c : out)
        if (c == u'/') c = u'\\';
    // The drive test has already limited out[0] to a letter, so "d:/x.pdf" becomes "D:\x.pdf".
    if (drive && out[0] >= u'a') out[0] = char16_t(out[0] - 32);
    return out;
}

LSPathName create_path(LSFileSys, FolioAtom type, const void* path, const void*) {
    if (!path) return nullptr;
    const char* t = atom_string(type);
    if (!t) return nullptr;
    std::string linux_path;
    if (std::strcmp(t, "WinUnicodePath") == 0) {
        auto* w = static_cast<const char16_t*>(path);
        std::u16string s(w);
        // The Linux mapping is tried first, and a foreign record is the fallback for full paths it
        // refuses. Relative paths it refuses end as null.
        if (!windows_to_linux_path(s, linux_path)) {
            std::u16string foreign = foreign_root_path(s);
            if (foreign.empty()) return nullptr;
            return new LSPathNameRec{std::string(), foreign};
        }
    } else if (std::strcmp(t, "Cstring") == 0) {
        linux_path = static_cast<const char*>(path);
        if (linux_path.empty()) return nullptr;
    } else {
        return nullptr;
    }
    return new LSPathNameRec{linux_path, {}};
}
void release_path(LSFileSys, LSPathName p) { delete p; }

// The caller owns the result, a terminated malloc block to be freed with ls_free. A foreign path
// comes back as stored, without a mapping.
char16_t* path_to_wide(LSFileSys, LSPathName p) {
    if (!p) return nullptr;
    std::u16string w = p->foreign.empty() ? linux_to_windows_path(p->linux_path) : p->foreign;
    auto* out = static_cast<char16_t*>(std::malloc((w.size() + 1) * sizeof(char16_t)));
    if (!out) raise(kFolioErrNoMemory);
    std::memcpy(out, w.c_str(), (w.size() + 1) * sizeof(char16_t));
    return out;
}

LSDateTime to_date(time_t t) {
    struct tm local;
    localtime_r(&t, &local);
    LSDateTime d{};
    d.year = int16_t(local.tm_year + 1900);
    d.month = int16_t(local.tm_mon + 1);
    d.day = int16_t(local.tm_mday);
    d.hour = int16_t(local.tm_hour);
    d.minute = int16_t(local.tm_min);
    d.second = int16_t(local.tm_sec);
    d.dayOfWeek = int16_t(local.tm_wday);
    // Counted in half hours: UTC+5:30 is 19800 seconds and gives 11, UTC-5 gives -10.
    d.gmtOffset = int16_t(local.tm_gmtoff / 1800);
    return d;
}

FolioError file_times(LSFileSys, LSPathName p, LSFileTimes* out) {
    if (!p || !out || out->size != sizeof(LSFileTimes)) return kFolioErrBadParameter;
    if (!p->foreign.empty()) return kFileErrNotFound;
    struct stat st;
    if (::stat(p->linux_path.c_str(), &st) != 0) return kFileErrNotFound;
    // The first four bytes are left as the caller set them; the rest is cleared so that fields not
    // filled below read as zero.
    std::memset(reinterpret_cast<char*>(out) + 4, 0, sizeof(LSFileTimes) - 4);
    // Linux keeps no creation time in stat; the status-change time stands in.
    out->creation = to_date(std::min(st.st_ctime, st.st_mtime));
    out->modified = to_date(st.st_mtime);
    out->flags = LSFileTimesHasCreation | LSFileTimesHasModified;
    out->fileSize = uint64_t(st.st_size);
    out->attributes = S_ISDIR(st.st_mode) ? 0x10 : 0x80;
    return 0;
}

FolioError remove_file(LSFileSys, LSPathName p) {
    if (!p) return kFolioErrBadParameter;
    if (!p->foreign.empty()) return kFileErrNotFound;
    return ::unlink(p->linux_path.c_str()) == 0 ? 0 : kFileErrNotFound;
}

// Makes a name and no file. Adding to the sibling's own path keeps the result in the same
// directory, hence normally on the same file system, as a later rename would need.
LSPathName temp_path(LSFileSys, LSPathName sibling) {
    if (!sibling || !sibling->foreign.empty()) return nullptr;
    static std::mt19937_64 rng{std::random_device{}()};
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".~%08x.tmp", unsigned(rng()));
    return new LSPathNameRec{sibling->linux_path + suffix, {}};
}

FolioError file_open(LSFileSys fs, LSPathName p, uint16_t mode, LSFile* out) {
    if (!p || !out) return kFolioErrBadParameter;
    *out = nullptr;
    if (!p->foreign.empty()) return kFileErrNotFound;
    const char* m = "rb";
    // Create counts just together with write, and "w+b" empties an existing file. Write alone
    // needs the file to exist, and any other mode opens for reading.
    if (mode & LSFileModeWrite) m = (mode & LSFileModeCreate) ? "w+b" : "r+b";
    FILE* fp = std::fopen(p->linux_path.c_str(), m);
    if (!fp) return errno == ENOENT ? kFileErrNotFound : kFileErrOpen;
    *out = new LSFileRec{fp, fs ? fs : &default_fs};
    return 0;
}
// The record is gone even when the result is -1. Buffered writes are flushed by fclose, so a full
// disk may show up here and not in file_write.
int32_t file_close(LSFile f) {
    if (!f) return -1;
    int r = std::fclose(f->fp);
    delete f;
    return r == 0 ? 0 : -1;
}
int32_t file_read(LSFile f, void* buffer, int32_t count) {
    if (!f) raise(kFileErrClosed);
    if (count <= 0) return 0;
    size_t n = std::fread(buffer, 1, size_t(count), f->fp);
    if (n < size_t(count) && std::ferror(f->fp)) raise(kFileErrRead);
    return int32_t(n);
}
// On a file open for both, C stdio needs a file_set_pos between a write and a following read, and
// between a read that has not reached the end and a write.
int32_t file_write(LSFile f, const void* buffer, int32_t count) {
    if (!f) raise(kFileErrClosed);
    if (count <= 0) return 0;
    size_t n = std::fwrite(buffer, 1, size_t(count), f->fp);
    if (n < size_t(count)) raise(kFileErrWrite);
    return int32_t(n);
}
void file_set_pos(LSFile f, int64_t pos) {
    if (!f) raise(kFileErrClosed);
    if (pos < 0 || fseeko(f->fp, off_t(pos), SEEK_SET) != 0) raise(kFileErrRead);
}
int64_t file_get_pos(LSFile f) {
    if (!f) raise(kFileErrClosed);
    return int64_t(ftello(f->fp));
}
int64_t file_get_eof(LSFile f) {
    if (!f) raise(kFileErrClosed);
    struct stat st;
    if (fstat(fileno(f->fp), &st) != 0) raise(kFileErrRead);
    return int64_t(st.st_size);
}
LSFileSys file_get_fs(LSFile f) { return f ? f->fs : nullptr; }

// The stream borrows f: stm_close does not close it, and f must stay open as long as the stream is
// read.
LSStm stm_from_file(LSFile f, int32_t buffer_size) {
    if (!f) raise(kFileErrClosed);
    auto* s = new LSStmRec;
    s->file = f;
    s->buffer.resize(size_t(buffer_size > 0 ? buffer_size : 4096));
    return s;
}
// The memory is borrowed, not copied, and must outlive the stream; stm_owning is the variant that
// keeps its own copy.
LSStm stm_from_memory(const void* data, size_t length) {
    if (!data && length) raise(kFolioErrBadParameter);
    auto* s = new LSStmRec;
    s->data = static_cast<const char*>(data);
    s->length = length;
    return s;
}
int32_t stm_read(void* buffer, int32_t item_size, int32_t count, LSStm s) {
    if (!s) raise(kFolioErrBadParameter);
    if (item_size <= 0 || count <= 0) return 0;
    size_t want = size_t(item_size) * size_t(count);
    char* out = static_cast<char*>(buffer);
    size_t got = 0;
    if (!s->file) {
        // Cannot wrap below zero, since stm_seek and this read keep pos at or below length.
        got = std::min(want, s->length - s->pos);
        std::memcpy(out, s->data + s->pos, got);
        s->pos += got;
    } else {
        while (got < want) {
            if (s->buf_pos == s->buf_len) {
                s->buf_len = size_t(file_read(s->file, s->buffer.data(), int32_t(s->buffer.size())));
                s->buf_pos = 0;
                if (s->buf_len == 0) break;
            }
            size_t n = std::min(want - got, s->buf_len - s->buf_pos);
            std::memcpy(out + got, s->buffer.data() + s->buf_pos, n);
            s->buf_pos += n;
            got += n;
        }
        s->pos += got;
    }
    // Only whole items are counted, though pos moves past every byte copied: items of 4 with 10
    // bytes left return 2 and advance pos by 10.
    return int32_t(got / size_t(item_size));
}
void stm_seek(LSStm s, int64_t pos) {
    if (!s || pos < 0) raise(kFolioErrBadParameter);
    if (!s->file) {
        s->pos = std::min(size_t(pos), s->length);
        return;
    }
    file_set_pos(s->file, pos);
    s->pos = size_t(pos);
    // Dropping the buffer is required, or the next read would hand out bytes fetched from the old
    // position.
    s->buf_pos = s->buf_len = 0;
}
int64_t stm_get_pos(LSStm s) { return s ? int64_t(s->pos) : 0; }
void stm_close(LSStm s) { delete s; }

LumoSupportHFTRec make() {
    LumoSupportHFTRec t{};
    // Must come before the assignments below, which replace stubs with real functions; run later,
    // it would overwrite them.
    FOLIO_LUMO_SUPPORT_ENTRIES(FOLIO_FILL_STUB)
    init_header(t, "LumoSupport", kFolioPublicHFTVersion, kLumoSupportEntryCount);
    t.LSMalloc = &ls_malloc;
    t.LSCalloc = &ls_calloc;
    t.LSRealloc = &ls_realloc;
    t.LSFree = &ls_free;
    t.FloatToFixed = &float_to_fixed;
    t.DoubleToFixed = &double_to_fixed;
    t.FixedToFloat = &fixed_to_float;
    t.FixedToDouble = &fixed_to_double;
    t.IntToFixed = &int_to_fixed;
    t.FixedRoundToInt = &fixed_round;
    t.FixedMul = &fixed_mul;
    t.FixedDiv = &fixed_div;
    t.FixedMatrixConcat = &matrix_concat;
    t.FixedMatrixInvert = &matrix_invert;
    t.FixedMatrixTransformPoint = &matrix_transform_point;
    t.FixedMatrixTransformRect = &matrix_transform_rect;
    t.FixedRectIntersect = &rect_intersect;
    t.LSGetDefaultFileSys = &default_file_sys;
    t.LSFileSysCreatePathName = &create_path;
    t.LSFileSysReleasePath = &release_path;
    t.LSFileSysPathToWide = &path_to_wide;
    t.LSFileSysGetFileTimes = &file_times;
    t.LSFileSysRemoveFile = &remove_file;
    t.LSFileSysCreateTempPath = &temp_path;
    t.LSFileOpen = &file_open;
    t.LSFileClose = &file_close;
    t.LSFileRead = &file_read;
    t.LSFileWrite = &file_write;
    t.LSFileSetPos = &file_set_pos;
    t.LSFileGetPos = &file_get_pos;
    t.LSFileGetEOF = &file_get_eof;
    t.LSFileGetFileSys = &file_get_fs;
    t.LSStmNewFromFile = &stm_from_file;
    t.LSStmNewFromMemory = &stm_from_memory;
    t.LSStmRead = &stm_read;
    t.LSStmSeek = &stm_seek;
    t.LSStmGetPos = &stm_get_pos;
    t.LSStmClose = &stm_close;
    return t;
}

}  // namespace

const LumoSupportHFTRec* lumo_support_table() {
    static const LumoSupportHFTRec t = make();
    return &t;
}

// The reference points into the record and is valid until release_path. p must not be null.
const std::string& path_of(LSPathName p) { return p->linux_path; }
const std::u16string& foreign_path_of(LSPathName p) { return p->foreign; }
LSStm stm_owning(std::string data) {
    auto* s = new LSStmRec;
    s->owned.assign(data.begin(), data.end());
    // Points into owned, so that vector must not be resized afterwards.
    s->data = s->owned.data();
    s->length = s->owned.size();
    return s;
}
// Reads what remains of a stream, up to limit bytes (-1: all).
std::string stm_read_all(LSStm s, int64_t limit) {
    std::string out;
    char buf[8192];
    while (limit < 0 || int64_t(out.size()) < limit) {
        // The last piece is cut to fit: with a limit of 10000 the reads ask for 8192 and then 1808
        // bytes.
        int32_t want = int32_t(limit < 0 ? sizeof buf : std::min<int64_t>(sizeof buf, limit - int64_t(out.size())));
        int32_t n = stm_read(buf, 1, want, s);
        if (n <= 0) break;
        out.append(buf, size_t(n));
    }
    return out;
}
void stm_seek_to(LSStm s, int64_t pos) { stm_seek(s, pos); }
LSPathName make_path(const std::string& linux_path) { return new LSPathNameRec{linux_path, {}}; }

bool windows_to_linux_path(const std::u16string& w, std::string& out) { return win::to_linux_path(w, out); }
std::u16string linux_to_windows_path(const std::string& p) { return win::to_windows_path(p); }

}  // namespace folio
