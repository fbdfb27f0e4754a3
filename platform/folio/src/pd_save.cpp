// Saving a document, with the Standard security handler's encryption.
//
// Every save writes a temporary file beside the target and renames it over
// the target once complete, so a failed save leaves the old file as it was.
// That also makes saving over the source safe: qpdf reads its input lazily,
// and the rename leaves the source's open file untouched.
#include <qpdf/QPDFWriter.hh>
#include <qpdf/QUtil.hh>

#include <cstdio>
#include <cstring>
#include <random>

#include "pd_doc.h"

namespace folio {
namespace {

// Revisions 2 to 4 take PDFDocEncoding, at most 32 bytes (ISO 32000
// 7.6.4.3.2); revision 6 takes UTF-8, at most 127 bytes (7.6.4.3.3).
std::string legacy_password(const char* utf8) {
    std::string out;
    QUtil::utf8_to_pdf_doc(utf8, out, '?');
    if (out.size() > 32) out.resize(32);
    return out;
}
std::string aes256_password(const char* utf8) {
    std::string s(utf8);
    if (s.size() <= 127) return s;
    size_t n = 127;
    while (n > 0 && (uint8_t(s[n]) & 0xC0) == 0x80) --n;  // never split a character
    return s.substr(0, n);
}

qpdf_r3_print_e print_level(uint32_t p) {
    if (!(p & PDPermPrint)) return qpdf_r3p_none;
    return (p & PDPermHighPrint) ? qpdf_r3p_full : qpdf_r3p_low;
}

void apply_security(PDDocRec* d, QPDFWriter& w) {
    if (d->remove_security) {
        w.setPreserveEncryption(false);
        return;
    }
    if (!d->new_security) return;
    const StdSecurityData& s = *d->new_security;
    const uint32_t p = s.perms;
    const bool acc = p & PDPermAccessibility, ext = p & PDPermCopy, asm_ = p & PDPermDocAssembly,
               annot = p & PDPermEditNotes, form = p & PDPermFillIn, mod = p & PDPermEdit;
    const char* user = s.hasUserPassword ? s.userPassword : "";
    const char* owner = s.hasOwnerPassword ? s.ownerPassword : user;
    if (s.encryptMethod == 4 && s.keyFlavour == 6) {
        w.setR6EncryptionParameters(aes256_password(user).c_str(), aes256_password(owner).c_str(), acc, ext, asm_,
                                    annot, form, mod, print_level(p), s.encryptMetadata != 0);
        return;
    }
    std::string u = legacy_password(user), o = legacy_password(owner);
    if (s.encryptMethod == 4) {
        w.setR4EncryptionParametersInsecure(u.c_str(), o.c_str(), acc, ext, asm_, annot, form, mod, print_level(p),
                                            s.encryptMetadata != 0, true);
    } else if (s.encryptMethod == 3 || s.securityLevel >= 6) {
        w.setR3EncryptionParametersInsecure(u.c_str(), o.c_str(), acc, ext, asm_, annot, form, mod, print_level(p));
    } else {
        w.setR2EncryptionParametersInsecure(u.c_str(), o.c_str(), p & PDPermPrint, mod, ext, annot);
    }
}

std::string temp_beside(const std::string& target) {
    static std::mt19937_64 rng{std::random_device{}()};
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".~%012llx.tmp", (unsigned long long)(rng() & 0xFFFFFFFFFFFFull));
    return target + suffix;
}

}  // namespace

void doc_save_entry(PDDoc doc, PDDocSaveParams* params) {
    PDDocRec* d = pd_checked(doc);
    if (!params || params->size != sizeof(PDDocSaveParams)) raise(kFolioErrBadRecordSize);
    if (params->saveFlags & PDSaveIncremental) raise(kPDErrBadSaveFlags);
    std::string target = params->newPath ? path_of(params->newPath) : d->source;
    if (target.empty()) raise(kFileErrBadPath);

    int major = params->major ? params->major : d->major;
    int minor = params->major ? params->minor : (d->cos->minor_version >= 0 ? d->cos->minor_version : d->minor);
    std::string version = std::to_string(major) + "." + std::to_string(minor);
    std::string temp = temp_beside(target);
    FolioError failed = 0;
    try {
        flush_parent_tree(d);
        flush_outline_counts(d);
        QPDFWriter w(*d->cos->qpdf, temp.c_str());
        apply_security(d, w);
        if (params->saveFlags & PDSaveLinearized) w.setLinearization(true);
        if (params->saveFlags2 & PDSave2ObjStreamsGenerate)
            w.setObjectStreamMode(qpdf_o_generate);
        else if (params->saveFlags2 & PDSave2ObjStreamsDisable)
            w.setObjectStreamMode(qpdf_o_disable);
        else
            w.setObjectStreamMode(qpdf_o_preserve);
        // The header says what the caller asked; features that need more
        // (encryption, object streams) still raise it.
        if (major * 100 + minor < d->major * 100 + d->minor && !d->new_security)
            w.forcePDFVersion(version);
        else
            w.setMinimumPDFVersion(version);
        w.write();
    } catch (...) {
        failed = code_for_current_exception();
    }
    if (!failed && std::rename(temp.c_str(), target.c_str()) != 0) failed = kFileErrWrite;
    if (failed) {
        std::remove(temp.c_str());
        raise(failed == kFileErrWrite || failed == kFileErrRead ? kPDErrSaveFailed : failed);
    }
    d->flags &= ~(PDDocNeedsSave | PDDocRequiresFullSave);
    d->major = int16_t(major);
    d->minor = int16_t(minor);
}

}  // namespace folio
