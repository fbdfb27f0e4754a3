// PDDynamicViewPrivate: documents that live in memory, for the conversion
// engine, which hands its pages over without a file.
#include <qpdf/Buffer.hh>
#include <qpdf/QPDFWriter.hh>

#include <cstdio>
#include <cstring>

#include "pd_doc.h"

namespace folio {
namespace {

PDDoc open_from_memory(const void* data, size_t length) {
    if (!data || length == 0) raise(kFolioErrBadParameter);
    auto q = std::make_shared<QPDF>();
    PDDocRec* d = new_pd_doc(q, "");
    // qpdf reads lazily from the bytes, so the document keeps them.
    d->memory_source.assign(static_cast<const char*>(data), length);
    FolioError failed = 0;
    try {
        q->setSuppressWarnings(true);
        q->processMemoryFile("memory", d->memory_source.data(), d->memory_source.size());
        q->getAllPages();
        std::string v = q->getPDFVersion();
        int major = 1, minor = 0;
        if (std::sscanf(v.c_str(), "%d.%d", &major, &minor) >= 1) {
            d->major = int16_t(major);
            d->minor = int16_t(minor);
        }
    } catch (...) {
        failed = code_for_current_exception();
    }
    if (failed) {
        pd_model_table()->PDDocClose(d);
        raise(failed);
    }
    return d;
}

// Answers the bytes of the serialised document. A call without a buffer
// (or too small a one) writes it and keeps it; a call with room copies the
// kept bytes, so the two calls of one hand-over see the same file.
int64_t save_to_memory(PDDoc doc, void* buffer, int64_t size) {
    PDDocRec* d = pd_checked(doc);
    if (d->memory_image.empty() || !buffer) {
        guarded([&] {
            flush_parent_tree(d);
            flush_outline_counts(d);
            QPDFWriter w(*d->cos->qpdf);
            w.setOutputMemory();
            w.write();
            auto b = w.getBufferSharedPointer();
            d->memory_image.assign(reinterpret_cast<const char*>(b->getBuffer()), b->getSize());
        });
    }
    int64_t n = int64_t(d->memory_image.size());
    if (buffer && size >= n) {
        std::memcpy(buffer, d->memory_image.data(), size_t(n));
        d->memory_image.clear();
    }
    return n;
}

PDDynamicViewPrivateHFTRec make() {
    PDDynamicViewPrivateHFTRec t{};
    init_header(t, "PDDynamicViewPrivate", kFolioPrivateHFTVersion, kPDDynamicViewPrivateEntryCount);
    t.PDDocOpenFromMemory = &open_from_memory;
    t.PDDocSaveToMemory = &save_to_memory;
    return t;
}

}  // namespace

const PDDynamicViewPrivateHFTRec* pd_dynamic_view_private_table() {
    static const PDDynamicViewPrivateHFTRec t = make();
    return &t;
}

}  // namespace folio
