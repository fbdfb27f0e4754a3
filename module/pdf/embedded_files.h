// Files embedded in the PDF as document-level attachments (ISO 32000 7.11.4).
//
//   Catalog
//     /Names << /EmbeddedFiles << /Kids [ << /Names [key filespec key filespec ...]
//                                            /Limits [least greatest] >> ] >> >>
//     /AF [filespec ...]                  newest first, associated files only
//   filespec: << /Type /Filespec /F (ANSI name) /UF (text name) /Desc (text)
//            /EF << /F stream >> /AFRelationship /Source >>
//   stream: << /Type /EmbeddedFile /Subtype /mime /Filter /FlateDecode
//              /Params << /CreationDate /ModDate /Size >> >>
//
// Keys are the names as PDF text strings, kept unique and in byte order.
// All of it runs inside the caller's error frame.
#pragma once

#include "comutil.h"
#include "folio/folio.h"

// An empty description takes the name.
void AttachFileToPdf(PDDoc doc, _bstr_t path, _bstr_t name, const char* subtype, _bstr_t description,
                     bool associatedFile);
// A file that cannot be read is left out (with a log line); a key already in
// the tree gets the new filespec.
void AddEmbeddedFile(PDDoc doc, _bstr_t path, _bstr_t name, const char* subtype, _bstr_t description,
                     bool associatedFile);
// The filespec, or the Cos null object when the file cannot be read.
CosObj MakeEmbeddedFileSpec(CosDoc cosDoc, LSPathName path, LSFileSys fileSys, _bstr_t name, const char* subtype,
                            _bstr_t description);
// The name the presentation code knows the filespec writer by.
inline CosObj WriteEmbeddedFileParams(CosDoc cosDoc, LSPathName path, LSFileSys fileSys, _bstr_t name,
                                      const char* subtype, _bstr_t description) {
    return MakeEmbeddedFileSpec(cosDoc, path, fileSys, name, subtype, description);
}
CosObj MakeFilespec(CosDoc cosDoc, LSStm data, _bstr_t name, _bstr_t description);
CosObj MakeEmbeddedFileStream(LSStm data, CosDoc cosDoc);
