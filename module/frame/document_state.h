// Putting the user's presentation back after a conversion: the print
// settings the conversion changes, PowerPoint's Undo, and closing and
// reopening a presentation whose changes are all the conversion's own.
#pragma once

#include <comdef.h>

#include "powerpoint/om/msppt.h"

// What SaveDocState changed, so a restore puts back exactly that, even when
// the save stopped half-way.
enum DocStateSaved : unsigned {
    kSavedPrintComments = 1u << 0,
    kSavedPrintColorType = 1u << 1,
    kSavedOutputType = 1u << 2,
    kSavedActivePrinter = 1u << 3,
};

// PowerPoint's Undo through CommandBars.ExecuteMso("Undo"); E_FAIL when
// CommandBars cannot be had.
HRESULT ExecuteUndo(PowerPoint::_Application* application);
