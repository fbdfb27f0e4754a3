/*
 * Finds which media part belongs to a picture on a slide of a saved presentation, and copies such
 * a part to a temporary file. FindMediaPart goes from slide id to slide part to media part name,
 * reading each XML part into memory, querying it through the one shared m_dom and resolving
 * relationship ids in the matching .rels part. ExtractToTempFile takes that name, opens the
 * package again and writes the bytes out. Both must open the package before the directories, which
 * are looked up in it. Helpers may throw; these two methods catch that and report a plain failure.
 */
#include "media/media_part_extractor.h"

#include <cstdio>
#include <stdexcept>
#include <string>

#include <comdef.h>
#include <objbase.h>
#include <shlwapi.h>
#include <windows.h>

#include "pkg/zip/zip_package_factory.h"
#include "support/bstr_text.h"
#include "win/unicode.h"
#include "win/xml_dom.h"

namespace {

// The parts of a saved presentation are UTF-8 (with or without a byte
// order mark); a UTF-16 part announces itself with its mark.
_bstr_t PartText(const char* bytes, size_t size) {
    const auto* u = reinterpret_cast<const unsigned char*>(bytes);
    if (size >= 2 && u[0] == 0xFF && u[1] == 0xFE) {
        std::u16string wide;
        wide.reserve((size - 2) / 2);
        // The low byte comes first, so 41 00 becomes U+0041. The bound i + 1 < size drops an odd
        // byte at the end instead of reading past the buffer.
        for (size_t i = 2; i + 1 < size; i += 2) wide.push_back(char16_t(u[i] | (u[i + 1] << 8)));
        return _bstr_t(wide.c_str());
    }
    std::string_view view(bytes, size);
    if (view.size() >= 3 && u[0] == 0xEF && u[1] == 0xBB && u[2] == 0xBF) view.remove_prefix(3);
    return _bstr_t(win::to_utf16(view).c_str());
}

// A Target's file name: the text after its last "/".
std::u16string LastSegment(const std::u16string& target) {
    // "../media/clip.mp4" gives "clip.mp4". A target ending in "/" gives an empty name, which
    // IsSafePartName refuses.
    size_t slash = target.rfind(u'/');
    return slash == std::u16string::npos ? target : target.substr(slash + 1);
}

// Takes over a reference the caller already holds: it adds none and releases one at the end.
// Copying is barred because two copies would release the same reference twice.
struct NodeRef {
    IXMLDOMNode* p = nullptr;
    NodeRef() = default;
    explicit NodeRef(IXMLDOMNode* node) : p(node) {}
    NodeRef(const NodeRef&) = delete;
    NodeRef& operator=(const NodeRef&) = delete;
    ~NodeRef() {
        if (p) p->Release();
    }
};

}  // namespace

CPptxMediaExtractor::CPptxMediaExtractor(const _bstr_t& path) : m_path(path) {}

CPptxMediaExtractor::~CPptxMediaExtractor() {
    if (m_package) {
        try {
            m_package->Close();
        } catch (...) {
            // Closing a package opened for reading has nothing to lose.
        }
    }
    m_root.reset();
    m_pptRels.reset();
    m_slides.reset();
    m_slidesRels.reset();
    m_ppt.reset();
    if (m_dom) m_dom->Release();
    m_dom = nullptr;
    m_package.reset();
}

bool CPptxMediaExtractor::IsSafeRelationshipId(const std::u16string& id) {
    if (id.empty() || id.size() > 255) return false;
    for (char16_t c : id) {
        bool ok = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' ||
                  c == u'-' || c == u'.';
        if (!ok) return false;
    }
    return true;
}

bool CPptxMediaExtractor::IsSafePartName(const std::u16string& name) {
    if (name.empty() || name.size() > 255 || name == u"." || name == u"..") return false;
    for (char16_t c : name) {
        if (c == u'/' || c == u'\\' || c == u':' || c < 0x20) return false;
    }
    return true;
}

bool CPptxMediaExtractor::OpenPackage() {
    std::u16string path = TextOf(m_path);
    if (path.empty()) return false;
    // A second use of the same object closes the earlier package first. The directory members
    // still belong to that old package until OpenPartDirectories replaces them, so the two calls
    // go together.
    if (m_package) m_package->Close();
    m_package.reset();
    m_package = pkg::zip::GetZipPackageFactory().OpenPackagePath(path, std::ios_base::in);
    return bool(m_package);
}

// Uses m_package without a test, which is why callers check OpenPackage first. A false return can
// leave some of the members set.
bool CPptxMediaExtractor::OpenPartDirectories() {
    m_root = m_package->GetRootDirectory();
    if (!m_root) return false;
    m_ppt = m_package->GetDirectoryAt(u"ppt", m_root, false);
    if (!m_ppt) return false;
    m_pptRels = m_package->GetDirectoryAt(u"_rels", m_ppt, false);
    if (!m_pptRels) return false;
    m_slides = m_package->GetDirectoryAt(u"slides", m_ppt, false);
    if (!m_slides) return false;
    m_slidesRels = m_package->GetDirectoryAt(u"_rels", m_slides, false);
    return bool(m_slidesRels);
}

// COM must already be initialised on this thread, or CoCreateInstance fails and the search ends
// with it.
bool CPptxMediaExtractor::CreateDom() {
    if (m_dom) m_dom->Release();
    m_dom = nullptr;
    HRESULT hr = CoCreateInstance(CLSID_DOMDocument, nullptr, CLSCTX_INPROC_SERVER, IID_IXMLDOMDocument,
                                  reinterpret_cast<void**>(&m_dom));
    if (FAILED(hr)) m_dom = nullptr;
    return m_dom != nullptr;
}

CPptxMediaExtractor::PartBuffer CPptxMediaExtractor::ReadPart(const pkg::DirectoryPtr& directory,
                                                              const std::u16string& name) {
    PartBuffer out;
    pkg::FilePtr file = m_package->GetFileAt(name, directory, true);
    if (!file) return out;
    uint64_t size = file->GetSize();
    if (size == 0) return out;
    // The archive's size field is the attacker's to choose: bound it before
    // the buffer is made.
    if (size > kMaxPartSize) throw std::length_error("media part too large");
    pkg::StreamPtr stream;
    file->OpenStream(stream, std::ios_base::in | std::ios_base::binary, false);
    if (!stream) throw std::runtime_error("part stream not opened");
    // The extra byte holds the terminator. A part of exactly kMaxPartSize, 1073741824 bytes,
    // passes the test above, and with this byte it still fits a 32-bit size_t.
    out.bytes.reset(new char[size + 1]);
    stream->read(out.bytes.get(), std::streamsize(size));
    std::streamsize got = stream->gcount();
    stream->Close();
    // A short read is an error, not a smaller part, so a cut-off media file is not passed on as a
    // whole one.
    if (got < 0 || uint64_t(got) != size) throw std::runtime_error("part shorter than its size");
    out.size = size_t(got);
    out.bytes[out.size] = '\0';
    return out;
}

// Loads the text into m_dom, replacing the document of the previous query, and runs the query from
// the root element. CreateDom must have succeeded before, or this throws. Null stands for
// malformed XML and for no match alike.
IXMLDOMNode* CPptxMediaExtractor::SelectNode(const _bstr_t& xmlText, const _bstr_t& query) {
    if (!m_dom) _com_issue_error(E_POINTER);
    VARIANT_BOOL loaded = VARIANT_FALSE;
    // loadXML answers S_FALSE for malformed text, which FAILED does not catch, so the flag is
    // tested too.
    if (FAILED(m_dom->loadXML(xmlText, &loaded)) || loaded != VARIANT_TRUE) return nullptr;
    IXMLDOMElement* root = nullptr;
    if (m_dom->get_documentElement(&root) != S_OK || !root) return nullptr;
    IXMLDOMNode* node = nullptr;
    HRESULT hr = root->selectSingleNode(query, &node);
    root->Release();
    // selectSingleNode answers S_FALSE when nothing matches, so only S_OK counts as a hit.
    if (hr != S_OK) {
        if (node) node->Release();
        return nullptr;
    }
    return node;
}

// Serialises the node and parses it again as a document of its own, so that an absolute query
// starts at the node itself.
IXMLDOMNode* CPptxMediaExtractor::SelectInSubtree(IXMLDOMNode* node, const _bstr_t& query) {
    if (!m_dom) _com_issue_error(E_POINTER);
    if (!node) return nullptr;
    BSTR xml = nullptr;
    if (FAILED(node->get_xml(&xml)) || !xml) return nullptr;
    // The false flag attaches the BSTR without copying it, and text then frees it.
    _bstr_t text(xml, false);
    return SelectNode(text, query);
}

_bstr_t CPptxMediaExtractor::GetAttribute(IXMLDOMNode* node, const _bstr_t& name) {
    // A null node gives an empty string, so callers can pass in the result of a failed query
    // without a test.
    if (!node) return _bstr_t();
    IXMLDOMNamedNodeMap* map = nullptr;
    if (node->get_attributes(&map) != S_OK || !map) return _bstr_t();
    IXMLDOMNode* item = nullptr;
    HRESULT hr = map->getNamedItem(name, &item);
    map->Release();
    NodeRef attribute(item);
    if (hr != S_OK || !item) return _bstr_t();
    _variant_t value;
    if (FAILED(item->get_nodeValue(&value)) || value.vt != VT_BSTR) return _bstr_t();
    // Copied, because value frees its own BSTR on return.
    return _bstr_t(value.bstrVal, true);
}

// Turns a relationship id into a bare part name: "rId2" with the Target "../media/clip.mp4" gives
// "clip.mp4". The target's folder is dropped, so the caller decides in which directory the name is
// looked up.
_bstr_t CPptxMediaExtractor::FindRelationshipTarget(const pkg::DirectoryPtr& directory, const std::u16string& relsName,
                                                    const std::u16string& relationshipId) {
    // The id goes into a quoted literal of the query: only name characters.
    if (!IsSafeRelationshipId(relationshipId)) return _bstr_t();
    if (m_package->GetEntryKindAt(relsName, directory) != pkg::kEntryFile) return _bstr_t();
    PartBuffer rels = ReadPart(directory, relsName);
    if (!rels.bytes) return _bstr_t();
    std::u16string query = u"/Relationships/Relationship[@Id='" + relationshipId + u"']";
    NodeRef rel(SelectNode(PartText(rels.bytes.get(), rels.size), _bstr_t(query.c_str())));
    std::u16string target = TextOf(GetAttribute(rel.p, _bstr_t(u"Target")));
    if (target.empty()) return _bstr_t();
    std::u16string name = LastSegment(target);
    if (!IsSafePartName(name)) return _bstr_t();
    return _bstr_t(name.c_str());
}

// slideId is matched against the id attribute in the slide list, not the slide's position. The
// r:id found there is then resolved in presentation.xml.rels.
_bstr_t CPptxMediaExtractor::FindSlidePart(const _bstr_t& presentationXml, uint32_t slideId) {
    std::u16string query = u"/p:presentation/p:sldIdLst/p:sldId[@id='" + win::to_utf16(std::to_string(slideId)) + u"']";
    NodeRef slide(SelectNode(presentationXml, _bstr_t(query.c_str())));
    std::u16string rid = TextOf(GetAttribute(slide.p, _bstr_t(u"r:id")));
    if (rid.empty()) return _bstr_t();
    return FindRelationshipTarget(m_pptRels, u"presentation.xml.rels", rid);
}

_bstr_t CPptxMediaExtractor::FindMediaTarget(const _bstr_t& slideXml, uint32_t shapeId, const _bstr_t& slideName) {
    std::u16string query = u"/p:sld/p:cSld/p:spTree/p:pic/p:nvPicPr/p:cNvPr[@id='" +
                           win::to_utf16(std::to_string(shapeId)) + u"']";
    NodeRef properties(SelectNode(slideXml, _bstr_t(query.c_str())));
    if (!properties.p) return _bstr_t();
    IXMLDOMNode* parent = nullptr;
    if (properties.p->get_parentNode(&parent) != S_OK || !parent) return _bstr_t();
    NodeRef picture(parent);
    // The parent of p:cNvPr is p:nvPicPr, not p:pic, so p:nvPicPr is the root of the reparsed text
    // and must be the first step of this query.
    NodeRef media(SelectInSubtree(picture.p, _bstr_t(u"/p:nvPicPr/p:nvPr/p:extLst/p:ext/p14:media")));
    std::u16string rid = TextOf(GetAttribute(media.p, _bstr_t(u"r:embed")));
    if (rid.empty()) return _bstr_t();
    return FindRelationshipTarget(m_slidesRels, TextOf(slideName) + u".rels", rid);
}

bool CPptxMediaExtractor::FindMediaPart(uint32_t slideId, uint32_t shapeId, _bstr_t& partName) {
    partName = _bstr_t();
    try {
        if (!OpenPackage() || !OpenPartDirectories() || !CreateDom()) return false;
        if (m_package->GetEntryKindAt(u"presentation.xml", m_ppt) != pkg::kEntryFile) return false;
        _bstr_t slideName;
        {
            // The block frees this buffer before the slide part is read; only slideName is needed
            // from it.
            PartBuffer presentation = ReadPart(m_ppt, u"presentation.xml");
            if (!presentation.bytes) return false;
            slideName = FindSlidePart(PartText(presentation.bytes.get(), presentation.size), slideId);
        }
        std::u16string slide = TextOf(slideName);
        if (slide.empty() || m_package->GetEntryKindAt(slide, m_slides) != pkg::kEntryFile) return false;
        PartBuffer slideXml = ReadPart(m_slides, slide);
        if (!slideXml.bytes) return false;
        partName = FindMediaTarget(PartText(slideXml.bytes.get(), slideXml.size), shapeId, slideName);
        // True means the slide names a media part. Whether ppt/media really holds it is tested
        // later, by ExtractToTempFile.
        return partName.length() != 0;
    } catch (...) {
        partName = _bstr_t();
        return false;
    }
}

_bstr_t CPptxMediaExtractor::MakeTempFileName(const std::u16string& extension) {
    WCHAR folder[MAX_PATH + 1] = {};
    DWORD n = GetTempPathW(MAX_PATH, folder);
    if (n == 0 || n > MAX_PATH) return _bstr_t();
    // GetTempFileNameW reserves a unique name by creating it; the copy gets
    // that name with the media's extension, created exclusively so that no
    // file already there (another extraction's copy) is ever replaced. The
    // reservation is then given back, so nothing is left but the copy.
    for (int attempt = 0; attempt < 64; ++attempt) {
        WCHAR reserved[MAX_PATH + 1] = {};
        if (GetTempFileNameW(folder, u"ScbxPPT", 0, reserved) == 0) return _bstr_t();
        std::u16string placeholder(reserved);
        size_t dot = placeholder.rfind(u'.');
        size_t slash = placeholder.find_last_of(u"\\/");
        // Only a dot after the last separator starts an extension, so a dot in a folder name is
        // left alone. With ".mp4" a reserved "Scb1A2B.tmp" leads to "Scb1A2B.mp4".
        std::u16string path = (dot == std::u16string::npos || (slash != std::u16string::npos && dot < slash))
                                  ? placeholder
                                  : placeholder.substr(0, dot);
        path += extension;
        // For the extension ".tmp" the reservation itself is the result, so it must not be
        // deleted.
        if (path == placeholder) return _bstr_t(path.c_str());
        HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        // Read at once, before DeleteFileW below can change the thread's last error.
        DWORD error = h == INVALID_HANDLE_VALUE ? GetLastError() : 0;
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
        DeleteFileW(placeholder.c_str());
        if (h != INVALID_HANDLE_VALUE) return _bstr_t(path.c_str());
        // Only a name clash is worth another round; other errors, such as a denied folder, end the
        // search.
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return _bstr_t();
    }
    return _bstr_t();
}

// Truncates the empty file MakeTempFileName created. On failure a partial file can remain, which
// the caller deletes.
bool CPptxMediaExtractor::WriteFile(const _bstr_t& path, const char* buffer, size_t size) {
    FILE* file = nullptr;
    if (_wfopen_s(&file, static_cast<const WCHAR*>(path), u"wb") != 0 || !file) return false;
    size_t written = std::fwrite(buffer, 1, size, file);
    // fclose writes out what is still buffered, so a full disk may show only here.
    bool closed = std::fclose(file) == 0;
    return written == size && closed;
}

// The caller owns the file returned: nothing in this class deletes it after a success. No DOM is
// needed, since the part name is already known.
_bstr_t CPptxMediaExtractor::ExtractToTempFile(const _bstr_t& partName) {
    std::u16string name = TextOf(partName);
    // Declared outside the try so that the handler can delete a file already made.
    _bstr_t path;
    try {
        if (!IsSafePartName(name)) return _bstr_t();
        if (!OpenPackage() || !OpenPartDirectories()) return _bstr_t();
        pkg::DirectoryPtr media = m_package->GetDirectoryAt(u"media", m_ppt, false);
        if (!media || m_package->GetEntryKindAt(name, media) != pkg::kEntryFile) return _bstr_t();
        PartBuffer part = ReadPart(media, name);
        if (!part.bytes) return _bstr_t();
        const WCHAR* ext = PathFindExtensionW(name.c_str());
        std::u16string extension = ext && *ext ? std::u16string(ext) : std::u16string(u"tmp");
        path = MakeTempFileName(extension);
        if (path.length() == 0) return _bstr_t();
        if (!WriteFile(path, part.bytes.get(), part.size)) {
            DeleteFileW(static_cast<const WCHAR*>(path));
            return _bstr_t();
        }
        return path;
    } catch (...) {
        if (path.length() != 0) DeleteFileW(static_cast<const WCHAR*>(path));
        return _bstr_t();
    }
}
