// Embedded and linked OLE objects queued as file attachments of the PDF.
#pragma once

#include <string>
#include <vector>

#include "powerpoint/om/msppt.h"

struct AttachmentRecord;
struct DocumentContext;

// Failures are caught inside; they only mean that no record is queued.
void AttachEmbeddedOleObject(DocumentContext* context, PowerPoint::Shape* shape, int pageIndex);
void AttachLinkedOleSource(DocumentContext* context, PowerPoint::Shape* shape, int pageIndex);

// Deletes the saved copies of embedded objects (kind 1) the records still
// name and clears their paths; a linked source is the user's file and stays.
// For the end of a conversion, whether or not its attachments were written.
void RemoveSavedOleCopies(std::vector<AttachmentRecord>& attachments);

// The saved copy of an embedded object: the file named exactly the stem plus
// one extension ("Emb1A2" -> "Emb1A2.xlsx", never "Emb1A2F.tmp" or
// "Emb1A2.old.xlsx"), or the stem itself; empty when there is none.
std::u16string FindSavedOleCopy(const std::u16string& stem);
