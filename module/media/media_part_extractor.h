// The media part of a video or sound embedded in a saved .pptx, found by
// following the package's own references (presentation part -> slide part
// -> the picture shape's media relationship) and copied to a temporary file
// the RichMedia and Screen writers can embed.
//
// An extractor is made for one use: each use opens the saved presentation
// afresh, and the destructor closes it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include <comutil.h>

#include "pkg/package.h"

struct IXMLDOMDocument;
struct IXMLDOMNode;

class CPptxMediaExtractor {
public:
    // Parts larger than this are refused before a buffer is allocated: a
    // media part is copied through memory whole.
    static constexpr uint64_t kMaxPartSize = uint64_t{1} << 30;

    explicit CPptxMediaExtractor(const _bstr_t& path);
    ~CPptxMediaExtractor();
    CPptxMediaExtractor(const CPptxMediaExtractor&) = delete;
    CPptxMediaExtractor& operator=(const CPptxMediaExtractor&) = delete;

    // True when the picture shape (shape id) placed directly in the slide's
    // shape tree (slide id) has a media part; partName is its file name in
    // ppt/media. Never throws.
    bool FindMediaPart(uint32_t slideId, uint32_t shapeId, _bstr_t& partName);
    // The path of a fresh temporary copy of ppt/media/<partName>, empty on
    // failure (and then no file is left behind). Never throws.
    _bstr_t ExtractToTempFile(const _bstr_t& partName);

    // A relationship id that can stand in an XPath literal: XML name
    // characters only (letters, digits, "_", "-", "."), nothing that could
    // close the quoted literal.
    static bool IsSafeRelationshipId(const std::u16string& id);
    // A single file name of a part directory: no separators, not "." or "..".
    static bool IsSafePartName(const std::u16string& name);

private:
    struct PartBuffer {
        std::unique_ptr<char[]> bytes;
        size_t size = 0;
    };

    bool OpenPackage();
    bool OpenPartDirectories();
    bool CreateDom();
    // Null bytes for an empty part. Throws on a part over kMaxPartSize or a
    // read shorter than the part's size.
    PartBuffer ReadPart(const pkg::DirectoryPtr& directory, const std::u16string& name);
    // The node's reference is the caller's (Release).
    IXMLDOMNode* SelectNode(const _bstr_t& xmlText, const _bstr_t& query);
    IXMLDOMNode* SelectInSubtree(IXMLDOMNode* node, const _bstr_t& query);
    _bstr_t GetAttribute(IXMLDOMNode* node, const _bstr_t& name);
    _bstr_t FindSlidePart(const _bstr_t& presentationXml, uint32_t slideId);
    _bstr_t FindMediaTarget(const _bstr_t& slideXml, uint32_t shapeId, const _bstr_t& slideName);
    // The Target of relationship id in a relationship part, after its last "/".
    _bstr_t FindRelationshipTarget(const pkg::DirectoryPtr& directory, const std::u16string& relsName,
                                   const std::u16string& relationshipId);
    // Creates the file exclusively and answers its path; empty when none
    // could be made. No placeholder file is left behind.
    _bstr_t MakeTempFileName(const std::u16string& extension);
    bool WriteFile(const _bstr_t& path, const char* buffer, size_t size);

    pkg::PackagePtr m_package;
    _bstr_t m_path;
    IXMLDOMDocument* m_dom = nullptr;
    pkg::DirectoryPtr m_root;
    pkg::DirectoryPtr m_pptRels;
    pkg::DirectoryPtr m_slides;
    pkg::DirectoryPtr m_slidesRels;
    pkg::DirectoryPtr m_ppt;
};
