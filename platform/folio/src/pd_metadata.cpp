// PDMetadata: the XMP packet (ISO 16684-1) in the catalog's Metadata
// stream (ISO 32000 14.3.2).
//
//   catalog /Metadata -> stream << /Type /Metadata /Subtype /XML >>
//     <?xpacket begin=... ?><x:xmpmeta><rdf:RDF>
//       <rdf:Description rdf:about="" xmlns:p="ns"><p:name>value</p:name></rdf:Description>
//     </rdf:RDF></x:xmpmeta><?xpacket end="w"?>
//
// A property is found as an element <p:name>...</p:name> or an attribute
// p:name="..." under the prefix the caller gives; otherwise a new
// rdf:Description carrying the namespace goes before </rdf:RDF>.
//
// The Dublin Core properties that XMP defines as arrays (ISO 16684-1 8.2.2,
// the dc schema) are written in their array form, one item:
//
//   <dc:title><rdf:Alt><rdf:li xml:lang="x-default">value</rdf:li></rdf:Alt></dc:title>
//   <dc:creator><rdf:Seq><rdf:li>value</rdf:li></rdf:Seq></dc:creator>
//
// and read back as that item's text.
#include <qpdf/Buffer.hh>

#include "cos_store.h"
#include "pd_doc.h"

namespace folio {
namespace {

const char* kEmptyPacket =
    "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
    "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
    "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
    "</rdf:RDF>\n"
    "</x:xmpmeta>\n"
    "<?xpacket end=\"w\"?>";

std::string xml_escape(const std::string& s) {
    std::string out;
    for (char c : s) switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    return out;
}

constexpr const char* kDublinCore = "http://purl.org/dc/elements/1.1/";

// The array kind of a dc property ("Alt", "Seq", "Bag"); empty for a
// simple property.
std::string array_kind(const std::string& ns, const std::string& name) {
    if (ns != kDublinCore) return {};
    if (name == "title" || name == "description" || name == "rights") return "Alt";
    if (name == "creator" || name == "date") return "Seq";
    if (name == "subject" || name == "contributor" || name == "publisher" || name == "language" || name == "relation" ||
        name == "type")
        return "Bag";
    return {};
}

// The property's value as it stands between its tags.
std::string value_markup(const std::string& kind, const std::string& escaped) {
    if (kind.empty()) return escaped;
    std::string item = kind == "Alt" ? "<rdf:li xml:lang=\"x-default\">" : "<rdf:li>";
    return "<rdf:" + kind + ">" + item + escaped + "</rdf:li></rdf:" + kind + ">";
}

// The first array item's text, or the markup itself when it is no array.
std::string first_item(const std::string& markup) {
    size_t li = markup.find("<rdf:li");
    if (li == std::string::npos) return markup;
    size_t start = markup.find('>', li);
    size_t end = markup.find("</rdf:li>", start);
    if (start == std::string::npos || end == std::string::npos) return markup;
    return markup.substr(start + 1, end - start - 1);
}

QPDFObjectHandle metadata_stream(PDDocRec* d) {
    QPDFObjectHandle m = d->cos->qpdf->getRoot().getKey("/Metadata");
    return m.isStream() ? m : QPDFObjectHandle();
}

std::string read_xmp(PDDocRec* d) {
    QPDFObjectHandle m = metadata_stream(d);
    if (!m.isInitialized()) return {};
    auto b = m.getStreamData(qpdf_dl_all);
    return std::string(reinterpret_cast<const char*>(b->getBuffer()), b->getSize());
}

// XMP stays unfiltered so that tools can find it without decoding (ISO
// 32000 14.3.2 recommends it).
void write_xmp(PDDocRec* d, const std::string& xmp) {
    QPDF& q = *d->cos->qpdf;
    QPDFObjectHandle m = metadata_stream(d);
    if (!m.isInitialized()) {
        m = q.newStream();
        q.getRoot().replaceKey("/Metadata", m);
    }
    m.replaceStreamData(xmp, QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
    m.getDict().replaceKey("/Type", QPDFObjectHandle::newName("/Metadata"));
    m.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/XML"));
    d->flags |= PDDocNeedsSave;
}

std::string set_property(std::string xmp, const std::string& ns, const std::string& prefix, const std::string& name,
                         const std::string& value) {
    const std::string qname = prefix + ":" + name;
    const std::string kind = array_kind(ns, name);
    const std::string v = value_markup(kind, xml_escape(value));
    size_t open = xmp.find("<" + qname + ">");
    if (open != std::string::npos) {
        size_t start = open + qname.size() + 2;
        size_t close = xmp.find("</" + qname + ">", start);
        if (close != std::string::npos) return xmp.replace(start, close - start, v);
    }
    size_t attr = xmp.find(" " + qname + "=\"");
    if (attr != std::string::npos && kind.empty()) {
        size_t start = attr + qname.size() + 3;
        size_t close = xmp.find('"', start);
        if (close != std::string::npos) return xmp.replace(start, close - start, v);
    }
    size_t end = xmp.rfind("</rdf:RDF>");
    if (end == std::string::npos) raise(kMetadataErrBadXMP);
    std::string desc = "<rdf:Description rdf:about=\"\" xmlns:" + prefix + "=\"" + xml_escape(ns) + "\">\n<" + qname +
                       ">" + v + "</" + qname + ">\n</rdf:Description>\n";
    return xmp.insert(end, desc);
}

LSText get_xmp(PDDoc doc) {
    PDDocRec* d = pd_checked(doc);
    std::string x = guarded([&] { return read_xmp(d); });
    if (x.empty()) return nullptr;
    return text_new(utf8_to_utf16(x));
}
void set_xmp(PDDoc doc, LSText xmp) {
    PDDocRec* d = pd_checked(doc);
    std::string x = utf16_to_utf8(text_of(xmp));
    guarded([&] { write_xmp(d, x); });
}
void set_xmp_property(PDDoc doc, LSText ns, LSText prefix, LSText name, LSText value) {
    PDDocRec* d = pd_checked(doc);
    std::string n = utf16_to_utf8(text_of(ns)), p = utf16_to_utf8(text_of(prefix)), k = utf16_to_utf8(text_of(name)),
                v = utf16_to_utf8(text_of(value));
    if (p.empty() || k.empty()) raise(kFolioErrBadParameter);
    std::string x = guarded([&] { return read_xmp(d); });
    if (x.find("</rdf:RDF>") == std::string::npos) x = kEmptyPacket;
    x = set_property(x, n, p, k, v);
    guarded([&] { write_xmp(d, x); });
}
// Finds the value under the prefix the packet declares for the namespace.
LSText get_xmp_property(PDDoc doc, LSText ns, LSText name) {
    PDDocRec* d = pd_checked(doc);
    std::string n = utf16_to_utf8(text_of(ns)), k = utf16_to_utf8(text_of(name));
    std::string x = guarded([&] { return read_xmp(d); });
    size_t decl = x.find("=\"" + n + "\"");
    if (decl == std::string::npos) return nullptr;
    size_t colon = x.rfind("xmlns:", decl);
    if (colon == std::string::npos) return nullptr;
    std::string prefix = x.substr(colon + 6, decl - colon - 6);
    std::string qname = prefix + ":" + k;
    size_t open = x.find("<" + qname + ">");
    if (open != std::string::npos) {
        size_t start = open + qname.size() + 2;
        size_t close = x.find("</" + qname + ">", start);
        if (close != std::string::npos) return text_new(utf8_to_utf16(first_item(x.substr(start, close - start))));
    }
    size_t attr = x.find(" " + qname + "=\"");
    if (attr == std::string::npos) return nullptr;
    size_t start = attr + qname.size() + 3;
    return text_new(utf8_to_utf16(x.substr(start, x.find('"', start) - start)));
}

PDMetadataHFTRec make() {
    PDMetadataHFTRec t{};
    FOLIO_PD_METADATA_ENTRIES(FOLIO_FILL_STUB)
    init_header(t, "PDMetadata", kFolioPublicHFTVersion, kPDMetadataEntryCount);
    t.PDDocGetXAPMetadata = &get_xmp;
    t.PDDocSetXAPMetadata = &set_xmp;
    t.PDDocSetXAPMetadataProperty = &set_xmp_property;
    t.PDDocGetXAPMetadataProperty = &get_xmp_property;
    return t;
}

}  // namespace

const PDMetadataHFTRec* pd_metadata_table() {
    static const PDMetadataHFTRec t = make();
    return &t;
}

}  // namespace folio
