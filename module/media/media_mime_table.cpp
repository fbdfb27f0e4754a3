/*
 * Maps a path to a MIME type by looking its extension up in one constant table. GetMediaMimeType
 * splits off the extension, hands it to FindMediaMimeRow, a binary search, and turns a miss into
 * an empty string; IsKnownMediaFile only asks whether that string is empty. Nothing here opens the
 * file, so the answer rests on its name alone.
 */
#include "media/media_mime_table.h"

#include <windows.h>

// The rows must stay in the order _wcsicmp gives, and kMediaMimeRowCount must equal their number:
// a row out of order can be missed by the search, and a count larger than the list would leave
// null extensions for it to compare.
const MediaMimeRow MediaMimeTable[kMediaMimeRowCount] = {
    {u".aif", u"audio/aiff"},
    {u".aifc", u"audio/aiff"},
    {u".aiff", u"audio/aiff"},
    {u".asf", u"video/x-ms-asf"},
    {u".asx", u"application/asx"},
    {u".au", u"audio/basic"},
    {u".avi", u"video/x-msvideo"},
    {u".cdda", u"audio/aiff"},
    {u".dv", u"video/x-dv"},
    {u".fli", u"video/x-fli"},
    {u".flv", u"flv-application/octet-stream"},
    {u".ivf", u"video/x-ivf"},
    {u".kar", u"audio/midi"},
    {u".m15", u"video/mpeg"},
    {u".m1a", u"video/mpeg"},
    {u".m1s", u"video/mpeg"},
    {u".m1v", u"video/mpeg"},
    {u".m3u", u"audio/mpeg"},
    {u".m4v", u"video/x-m4v"},
    {u".m75", u"video/mpeg"},
    {u".mid", u"audio/midi"},
    {u".midi", u"audio/midi"},
    {u".moov", u"video/quicktime"},
    {u".mov", u"video/quicktime"},
    {u".movie", u"video/x-sgi-movie"},
    {u".mp2", u"audio/mpeg"},
    {u".mp3", u"audio/mp3"},
    {u".mp4", u"video/mp4"},
    {u".mpa", u"video/x-mpeg"},
    {u".mpe", u"video/mpeg"},
    {u".mpeg", u"video/mpeg"},
    {u".mpg", u"video/mpeg"},
    {u".mpga", u"video/mpeg"},
    {u".mpv", u"video/x-mpeg"},
    {u".qt", u"video/quicktime"},
    {u".ra", u"audio/x-realaudio"},
    {u".ram", u"audio/x-pn-realaudio"},
    {u".rm", u"audio/x-pn-realaudio"},
    {u".rmi", u"audio/mid"},
    {u".rpm", u"audio/x-pn-realaudio-plugin"},
    {u".smf", u"audio/mid"},
    {u".snd", u"audio/basic"},
    {u".spl", u"application/x-vividwave"},
    {u".swf", u"application/x-vividwave"},
    {u".tsi", u"audio/TSP-audio"},
    {u".ulw", u"audio/basic"},
    {u".vfw", u"video/avi"},
    {u".viv", u"video/vnd.vivo"},
    {u".vivo", u"video/vnd.vivo"},
    {u".wav", u"audio/x-wav"},
    {u".wmv", u"video/x-ms-wmv"},
};

int FindMediaMimeRow(const char16_t* extension, const MediaMimeRow* table, int first, int last) {
    if (!extension || !table || first > last) return -1;
    // Both bounds move onto the middle row, so the search settles one short
    // of the last row; that row is compared on its own below.
    int low = first;
    int high = last;
    int previous = -1;
    for (;;) {
        int middle = low + (high - low) / 2;
        int c = _wcsicmp(extension, table[middle].extension);
        if (c == 0) return middle;
        if (c > 0)
            low = middle;
        else
            high = middle;
        // A middle that repeats means the bounds are at most one row apart. For ".wmv" in the
        // whole table the middles run 25, 37, 43, 46, 48, 49, 49; the loop ends there and the test
        // of row 50 finds the match.
        if (middle == previous) break;
        previous = middle;
    }
    return _wcsicmp(extension, table[last].extension) == 0 ? last : -1;
}

_bstr_t GetMediaMimeType(const _bstr_t& path) {
    try {
        const char16_t* text = static_cast<const char16_t*>(path);
        if (!text || !*text) return _bstr_t();
        char16_t extension[_MAX_EXT] = {};
        // An extension too long for the buffer fails the split: no type.
        if (_wsplitpath_s(text, nullptr, 0, nullptr, 0, nullptr, 0, extension, _MAX_EXT) != 0) return _bstr_t();
        // Only a dot in the file name counts, so "C:\a.b\clip" has no extension and no type.
        if (!extension[0]) return _bstr_t();
        int row = FindMediaMimeRow(extension, MediaMimeTable, 0, kMediaMimeRowCount - 1);
        if (row < 0) return _bstr_t();
        return _bstr_t(MediaMimeTable[row].mimeType);
    } catch (...) {
        return _bstr_t();
    }
}

bool IsKnownMediaFile(const _bstr_t& path) { return GetMediaMimeType(path).length() != 0; }
