/*
 * Renders a shape to PNG and hands the bytes to the Windows clipboard under the registered format
 * name PNG; a shape without a presentation or an empty rendering gives false.
 */
#include "powerpoint/paint/clipboard_copy.h"

#include <cstring>

#include "powerpoint/model/presentation.h"
#include "powerpoint/model/slide_base.h"
#include "powerpoint/paint/shape_picture.h"
#include "win/clipboard.h"
#include "win/memory.h"

namespace powerpoint::paint {

bool copy_shape_to_clipboard(const model::Shape& shape) {
    const model::Presentation* deck = shape.owner ? shape.owner->presentation : nullptr;
    if (!deck) return false;
    std::string png = shape_png(*deck, shape);
    if (png.empty()) return false;
    // SetClipboardData wants movable memory.
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, png.size());
    if (!mem) return false;
    std::memcpy(GlobalLock(mem), png.data(), png.size());
    GlobalUnlock(mem);
    UINT format = RegisterClipboardFormatW(u"PNG");
    if (!format || !OpenClipboard(nullptr)) {
        GlobalFree(mem);
        return false;
    }
    EmptyClipboard();
    bool ok = SetClipboardData(format, mem) != nullptr;
    // The system owns the block once SetClipboardData succeeds, so it is freed here only on
    // failure.
    if (!ok) GlobalFree(mem);
    CloseClipboard();
    return ok;
}

}  // namespace powerpoint::paint
