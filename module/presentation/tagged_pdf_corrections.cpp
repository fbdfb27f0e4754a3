// Two corrections of the logical structure (ISO 32000 14.7) made after the
// tags exist.
//
// Grouped pictures: a "Group" element whose kids are "Figure" elements is
// rewritten by where the alternate text (Alt, 14.9.3) sits.
//
//   Group (Alt)    [Figure [MC a], Figure [MC b], P]  ->  Group [MC a, MC b, P]
//   Group (no Alt) [Figure, Figure]                   ->  Group [Figure [Figure, Figure]]
//
// Mixed marked content: on the EMF route one marked-content sequence may
// hold text and paths; it is cut into runs of one kind, the text runs
// staying content of the element, the path runs becoming artifacts (14.8.2.2).
//
//   page:  /P <</MCID 4>> BDC  text path text  EMC
//   ->     /P <</MCID 7>> BDC text EMC  /Artifact BMC path EMC  /P <</MCID 8>> BDC text EMC
//   elem:  K [.. 4 ..]  ->  K [.. 7 8 ..]
//
// Each element is changed whole or not at all: the kids it had (and the
// page content, for a split) are noted before the edit, and a library error
// in the middle puts them back, marked content with the MCIDs it had, so
// the page stream and the parent tree (14.7.4.4) keep agreeing.
#include "presentation/tagged_pdf_corrections.h"

#include <algorithm>
#include <string>
#include <vector>

#include "pdf/folio_tables.h"
#include "pdf/struct_tree_helpers.h"
#include "support/module_log.h"

namespace {

// The kind before a container's first element: it matches no element type.
constexpr int32_t kNoKind = 36;

// Made per call rather than once per process: the library can be unloaded
// and loaded again, and its atoms with it.
struct Atoms {
    FolioAtom structElem = AtomFromString("StructElem");
    FolioAtom mc = AtomFromString("MC");
    FolioAtom objr = AtomFromString("OBJR");
    FolioAtom figure = AtomFromString("Figure");
    FolioAtom group = AtomFromString("Group");
    FolioAtom artifact = AtomFromString("Artifact");
    FolioAtom treeRoot = AtomFromString("StructTreeRoot");
};

bool IsNull(CosObj obj) { return CosObjGetType(obj) == kCosNull; }

struct Kid {
    FolioAtom kind = FOLIO_NULL_ATOM;
    CosObj obj{};
    PDEContainer container = nullptr;
    CosObj page{};
    // The container's property list when the kid was noted: put back, it
    // gives the container its MCID again.
    CosObj dict{};
    bool hasDict = false;
    bool isInline = true;
};

Kid ReadKid(PDSElement element, int32_t index) {
    Kid k;
    k.kind = PDSElementGetKid(element, index, &k.obj, &k.container, &k.page);
    return k;
}

bool SameKid(const Atoms& a, const Kid& x, const Kid& y) {
    if (x.kind != y.kind) return false;
    if (x.kind == a.mc && (x.container || y.container)) return x.container == y.container;
    return CosObjEqual(x.obj, y.obj);
}

// A release that never throws: it runs on unwinding paths too.
void ReleaseQuietly(PDEObject obj) {
    if (obj) FolioErrorFrame([&] { PDERelease(obj); });
}

void RemoveKid(const Atoms& a, PDSElement element, const Kid& kid) {
    if (kid.kind == a.structElem)
        PDSElementRemoveKid(element, kid.obj);
    else if (kid.kind == a.mc && kid.container)
        PDSElementRemoveMCKid(element, kid.page, kid.container);
    else if (kid.kind == a.objr)
        PDSElementRemoveOBJRKid(element, kid.page, kid.obj);
}

void InsertKid(const Atoms& a, PDSElement element, int32_t at, const Kid& kid) {
    if (kid.kind == a.structElem) {
        PDSElementInsertKid(element, at, kid.obj);
    } else if (kid.kind == a.mc && kid.container) {
        // The library keeps a container's MCID while no other element holds it.
        if (kid.hasDict) PDEContainerSetDict(kid.container, kid.dict, kid.isInline);
        PDSElementInsertMCKid(element, kid.page, kid.container, at);
    } else if (kid.kind == a.objr) {
        PDSElementInsertOBJRKid(element, kid.page, kid.obj, at);
    }
}

// The kids of some elements as they stood before an edit, or of a window
// of them when the edit stays inside it. Restore puts them back: the kids
// that still agree at the front and at the back stay, the ones between are
// taken out of every element before the noted ones go back in, so no
// marked content is ever held by two elements.
class KidsSnapshot {
public:
    explicit KidsSnapshot(const Atoms& atoms) : atoms_(atoms) {}
    KidsSnapshot(const KidsSnapshot&) = delete;
    KidsSnapshot& operator=(const KidsSnapshot&) = delete;
    ~KidsSnapshot() {
        for (const Noted& n : noted_)
            for (const Kid& k : n.kids)
                if (k.kind == atoms_.mc && k.container) ReleaseQuietly(k.container);
    }

    void Take(PDSElement element) { Take(element, 0, -1); }
    // Kids [from, from + length) of element; length -1: to the last.
    void Take(PDSElement element, int32_t from, int32_t length) {
        Noted n{element, from, PDSElementGetNumKids(element), {}};
        const int32_t end = length < 0 ? n.count : std::min(n.count, from + length);
        for (int32_t i = from; i < end; ++i) {
            Kid k = ReadKid(element, i);
            if (k.kind == atoms_.mc && k.container) {
                k.hasDict = PDEContainerGetDict(k.container, &k.dict, &k.isInline);
                PDEAcquire(k.container);
            }
            n.kids.push_back(k);
        }
        noted_.push_back(std::move(n));
    }

    bool Restore() {
        const FolioError error = FolioErrorFrame([&] {
            std::vector<Span> spans;
            for (const Noted& n : noted_) spans.push_back(TakeOutDifferences(n));
            for (size_t i = 0; i < noted_.size(); ++i) PutBack(noted_[i], spans[i]);
        });
        return error == 0;
    }

private:
    struct Noted {
        PDSElement element;
        int32_t from;   // where the window starts
        int32_t count;  // kids of the element when noted
        std::vector<Kid> kids;
    };
    struct Span {
        size_t front = 0;  // noted kids [front, size - back) go back in
        size_t back = 0;
    };

    Span TakeOutDifferences(const Noted& n) {
        // The window has grown or shrunk by what the element has.
        const int32_t length = std::max(0, int32_t(n.kids.size()) + PDSElementGetNumKids(n.element) - n.count);
        std::vector<Kid> now;
        for (int32_t i = 0; i < length; ++i) now.push_back(ReadKid(n.element, n.from + i));
        Span s;
        while (s.front < now.size() && s.front < n.kids.size() && SameKid(atoms_, now[s.front], n.kids[s.front]))
            ++s.front;
        while (s.back < now.size() - s.front && s.back < n.kids.size() - s.front &&
               SameKid(atoms_, now[now.size() - 1 - s.back], n.kids[n.kids.size() - 1 - s.back]))
            ++s.back;
        for (size_t i = now.size() - s.back; i-- > s.front;) RemoveKid(atoms_, n.element, now[i]);
        return s;
    }

    void PutBack(const Noted& n, const Span& s) {
        for (size_t i = s.front; i < n.kids.size() - s.back; ++i)
            InsertKid(atoms_, n.element, n.from + int32_t(i), n.kids[i]);
    }

    const Atoms& atoms_;
    std::vector<Noted> noted_;
};

// The top-level elements of a page content before a split, put back in
// order when the split fails.
class ContentSnapshot {
public:
    explicit ContentSnapshot(PDEContent content) : content_(content) {
        const int32_t count = PDEContentGetNumElems(content);
        for (int32_t i = 0; i < count; ++i) elems_.push_back(PDEContentGetElem(content, i));
    }

    bool Restore() {
        std::vector<PDEElement> held;  // taken out, kept alive until put back
        const FolioError error = FolioErrorFrame([&] {
            std::vector<PDEElement> now;
            const int32_t count = PDEContentGetNumElems(content_);
            for (int32_t i = 0; i < count; ++i) now.push_back(PDEContentGetElem(content_, i));
            size_t front = 0, back = 0;
            while (front < now.size() && front < elems_.size() && now[front] == elems_[front]) ++front;
            while (back < now.size() - front && back < elems_.size() - front &&
                   now[now.size() - 1 - back] == elems_[elems_.size() - 1 - back])
                ++back;
            for (size_t i = now.size() - back; i-- > front;) {
                PDEAcquire(now[i]);
                held.push_back(now[i]);
                PDEContentRemoveElem(content_, int32_t(i));
            }
            for (size_t i = front; i < elems_.size() - back; ++i)
                PDEContentAddElem(content_, i == 0 ? FOLIO_BEFORE_FIRST : int32_t(i - 1), elems_[i]);
        });
        for (PDEElement e : held) ReleaseQuietly(e);
        return error == 0;
    }

private:
    PDEContent content_;
    std::vector<PDEElement> elems_;  // borrowed: the split holds the one it takes out of the page
};

bool HasAlt(PDSElement element) { return PDSElementGetAlt(element, nullptr) > 0; }

// The page of the element's first marked content or object reference, in
// tree order; a null object when the element has none.
CosObj FirstContentPage(const Atoms& a, PDSElement element) {
    const int32_t count = PDSElementGetNumKids(element);
    for (int32_t i = 0; i < count; ++i) {
        Kid kid = ReadKid(element, i);
        if ((kid.kind == a.mc || kid.kind == a.objr) && !IsNull(kid.page)) return kid.page;
        if (kid.kind == a.structElem && !IsNull(kid.obj)) {
            CosObj page = FirstContentPage(a, kid.obj);
            if (!IsNull(page)) return page;
        }
    }
    return CosNewNull();
}

int32_t PageNumberOf(PDDoc doc, CosObj pageObj) {
    const int32_t pages = PDDocGetNumPages(doc);
    for (int32_t i = 0; i < pages; ++i) {
        PDPage page = PDDocAcquirePage(doc, i);
        const bool same = CosObjEqual(PDPageGetCosObj(page), pageObj);
        PDPageRelease(page);
        if (same) return i;
    }
    return -1;
}

// Writes the page's edited content back, so that MCIDs changed by moving
// marked content reach the content stream.
void WritePageBack(PDDoc doc, CosObj pageObj) {
    const int32_t number = PageNumberOf(doc, pageObj);
    if (number < 0) RaiseFolioError(kPDErrBadPageIndex);
    PDPage page = PDDocAcquirePage(doc, number);
    const FolioError error = FolioErrorFrame([&] {
        PDPageAcquirePDEContent(page, nullptr);
        const FolioError written = FolioErrorFrame([&] { PDPageSetPDEContent(page, nullptr); });
        PDPageReleasePDEContent(page, nullptr);
        if (written) RaiseFolioError(written);
        PDPageNotifyContentsDidChange(page);
    });
    FolioErrorFrame([&] { PDPageRelease(page); });
    if (error) RaiseFolioError(error);
}

// Group without alternate text: every kid goes into one new Figure.
void WrapKidsInFigure(const Atoms& a, PDDoc doc, PDSElement element, KidsSnapshot& snapshot) {
    PDSElement figure{};
    PDSElementCreate(doc, &figure);
    PDSElementSetType(figure, a.figure);
    snapshot.Take(figure);
    if (MoveStructKids(element, figure, 0, -1) != 0) RaiseFolioError(kFolioErrGeneral);
    PDSElementInsertKid(element, FOLIO_AFTER_LAST, figure);
}

// Group with alternate text: the Figures under it that hold no TextBox give
// way to their kids; every other kid keeps its place in the order.
void DissolveFigures(const Atoms& a, PDSElement element) {
    const int32_t passes = PDSElementGetNumKids(element);
    for (int32_t i = 0; i < passes; ++i) {
        Kid kid = ReadKid(element, 0);
        if (kid.kind == a.structElem && PDSElementGetType(kid.obj) == a.figure && !FigureHasTextBox(kid.obj, false)) {
            if (MoveStructKids(kid.obj, element, 0, -1) != 0) RaiseFolioError(kFolioErrGeneral);
            PDSElementRemoveKid(element, kid.obj);
        } else {
            RemoveKid(a, element, kid);
            InsertKid(a, element, FOLIO_AFTER_LAST, kid);
        }
    }
}

enum class Rewrite { None, Wrap, Dissolve };

void CorrectElement(const Atoms& a, PDDoc doc, PDSElement element, const PDSRoleMap* roleMap, int mode) {
    PDSRoleMap map = roleMap && !IsNull(*roleMap) ? *roleMap : GetRoleMapOf(element);
    const int32_t initial = PDSElementGetNumKids(element);

    bool kidHasAlt = false;
    for (int32_t i = 0; i < PDSElementGetNumKids(element); ++i) {
        Kid kid = ReadKid(element, i);
        if (kid.kind != a.structElem || IsNull(kid.obj)) continue;
        if (HasAlt(kid.obj)) kidHasAlt = true;
        if (PDSElementGetType(kid.obj) != a.figure) continue;
        int count = 0;
        CountTypedKids(kid.obj, a.figure, &count, &map, false);
        if (count >= 2) CorrectGroupImageTags(doc, kid.obj, &map, mode);
    }
    if (PDSElementGetType(element) == a.group && initial <= 1) return;

    Rewrite rewrite = Rewrite::None;
    if (!kidHasAlt) {
        if (HasAlt(element))
            rewrite = Rewrite::Dissolve;
        else if (mode == 2 || mode == 3)
            rewrite = Rewrite::Wrap;
    }

    // Found before anything changes: an element without content on a page
    // has no page to write, and its rewrite stands on its own.
    const CosObj page = FirstContentPage(a, element);
    KidsSnapshot snapshot(a);
    FolioError error = 0;
    if (rewrite != Rewrite::None) {
        snapshot.Take(element);
        if (rewrite == Rewrite::Dissolve) {
            for (int32_t i = 0; i < PDSElementGetNumKids(element); ++i) {
                Kid kid = ReadKid(element, i);
                if (kid.kind == a.structElem && PDSElementGetType(kid.obj) == a.figure) snapshot.Take(kid.obj);
            }
        }
        error = FolioErrorFrame([&] {
            if (rewrite == Rewrite::Wrap)
                WrapKidsInFigure(a, doc, element, snapshot);
            else
                DissolveFigures(a, element);
        });
    }
    if (!error && !IsNull(page)) error = FolioErrorFrame([&] { WritePageBack(doc, page); });
    if (error && rewrite != Rewrite::None && !snapshot.Restore())
        LogInfoLine("CorrectGroupImageTags: a group could not be put back after a library error.");
}

void SplitKids(const Atoms& a, PDEContent content, PDSElement element, bool removable);

// One kid of the split walk; answers false when the walk of this element
// ends (it removed itself from its parent).
bool SplitKid(const Atoms& a, PDEContent content, PDSElement element, bool removable, int* i) {
    Kid kid = ReadKid(element, *i);
    if (kid.kind == a.mc) {
        SplitMixedContainer(content, kid.container, element, i, kid.page);
        return true;
    }
    if (kid.kind != a.structElem) return true;
    CosObj parent{};
    const FolioAtom parentKind = PDSElementGetParent(element, &parent);
    if (PDSElementGetType(kid.obj) == a.artifact) {
        PDSElementRemoveKid(element, kid.obj);
        if (PDSElementGetNumKids(element) == 0 && removable && !IsNull(parent)) {
            if (parentKind == a.treeRoot)
                PDSTreeRootRemoveKid(parent, element);
            else
                PDSElementRemoveKid(parent, element);
            return false;
        }
        --*i;
        return true;
    }
    if (!IsNull(parent) && CosObjEqual(kid.obj, parent)) return true;
    SplitKids(a, content, kid.obj, true);
    return true;
}

void SplitKids(const Atoms& a, PDEContent content, PDSElement element, bool removable) {
    for (int i = 0;; ++i) {
        int32_t count = 0;
        if (FolioErrorFrame([&] { count = PDSElementGetNumKids(element); }) || i >= count) return;
        bool goOn = true;
        if (FolioErrorFrame([&] { goOn = SplitKid(a, content, element, removable, &i); }) == 0 && !goOn) return;
    }
}

// Holds a content object of the split and releases it on every path.
struct RunContent {
    PDEContent content = PDEContentCreate();
    ~RunContent() { ReleaseQuietly(content); }
};

}  // namespace

void CorrectGroupImageTags(PDDoc doc, PDSElement element, const PDSRoleMap* roleMap, int mode) {
    if (!doc) return;
    FolioErrorFrame([&] {
        if (IsNull(element)) return;
        CorrectElement(Atoms{}, doc, element, roleMap, mode);
    });
}

void SplitTextPathElems(PDEContent content, PDSElement element) {
    if (!content) return;
    bool null = true;
    if (FolioErrorFrame([&] { null = IsNull(element); }) || null) return;
    // The element handed in is the page's own (its slide): it stays in the
    // tree even when nothing is left under it, so the root's kids keep
    // matching the pages.
    SplitKids(Atoms{}, content, element, false);
}

void SplitMixedContainer(PDEContent content, PDEContainer container, PDSElement element, int* kidIndex, CosObj page) {
    if (IsNull(page) || !container || !kidIndex) return;
    if (PDEObjectGetType(container) != kPDEContainer) return;
    const FolioAtom tag = PDEContainerGetMCTag(container);
    PDEContent inside = PDEContainerGetContent(container);
    bool hasText = false, hasPath = false, hasOther = false;
    ClassifyContentKinds(inside, &hasText, &hasPath, &hasOther);
    if (!hasText || !hasPath || hasOther) return;
    int32_t pos = -1;
    if (!FindContainerIndex(container, content, &pos)) return;

    const Atoms a;
    KidsSnapshot kids(a);
    kids.Take(element, *kidIndex, 1);  // the runs go in and the old kid goes out there
    ContentSnapshot pageElems(content);
    RunContent text, path;
    PDEAcquire(container);
    int added = -1;
    // The old sequence stays in place, in the page and in the element, until
    // every run is in: the runs go in before it, and it goes last.
    const FolioError error = FolioErrorFrame([&] {
        int32_t prev = kNoKind;
        const int32_t count = PDEContentGetNumElems(inside);
        for (int32_t e = 0; e < count; ++e) {
            PDEElement elem = PDEContentGetElem(inside, e);
            const int32_t kind = PDEObjectGetType(elem);
            PDEContentAddElem(kind == kPDEText ? text.content : path.content, FOLIO_AFTER_LAST, elem);
            if (e > 0 && kind != prev) {
                const bool wasText = prev == kPDEText;
                FlushContentRun(page, element, content, tag, pos, *kidIndex, &added,
                                wasText ? &text.content : &path.content, wasText);
                ++pos;
            }
            prev = kind;
        }
        const bool wasText = prev == kPDEText;
        FlushContentRun(page, element, content, tag, pos, *kidIndex, &added, wasText ? &text.content : &path.content,
                        wasText);
        PDSElementRemoveMCKid(element, page, container);
        int32_t at = -1;
        if (!FindContainerIndex(container, content, &at)) RaiseFolioError(kPDSErrBadKid);
        PDEContentRemoveElem(content, at);
    });
    if (error) {
        // The structure first: its new kids are found through the page content.
        const bool restored = kids.Restore() && pageElems.Restore();
        if (!restored) LogInfoLine("SplitTextPathElems: marked content could not be put back after a library error.");
    } else {
        *kidIndex += added;
    }
    ReleaseQuietly(container);
    if (error) RaiseFolioError(error);
}

void FlushContentRun(CosObj page, PDSElement element, PDEContent content, FolioAtom tag, int32_t insertAt, int kidIndex,
                     int* added, PDEContent* run, bool isText) {
    if (IsNull(page) || !run || !*run || !added) return;
    PDEContent fresh = PDEContentCreate();
    PDEContainer box = nullptr;
    const FolioError error = FolioErrorFrame([&] {
        box = PDEContainerCreate(isText ? tag : AtomFromString("Artifact"), nullptr, true);
        PDEContainerSetContent(box, *run);
        // In the page before the structure points at it: the new MCID is
        // chosen against what the page holds.
        PDEContentAddElem(content, insertAt, box);
        if (isText) {
            PDSElementInsertMCKid(element, page, box, kidIndex + *added + 1);
            ++*added;
        }
    });
    ReleaseQuietly(box);
    if (error) {
        ReleaseQuietly(fresh);
        RaiseFolioError(error);
    }
    ReleaseQuietly(*run);
    *run = fresh;
}

void ClassifyContentKinds(PDEContent content, bool* hasText, bool* hasPath, bool* hasOther) {
    bool text = false, path = false, other = false;
    if (content && PDEObjectGetType(content) == kPDEContent) {
        const int32_t count = PDEContentGetNumElems(content);
        for (int32_t i = 0; i < count && !(text && path && other); ++i) {
            const int32_t kind = PDEObjectGetType(PDEContentGetElem(content, i));
            if (kind == kPDEText)
                text = true;
            else if (kind == kPDEPath)
                path = true;
            else
                other = true;
        }
    }
    if (hasText) *hasText = text;
    if (hasPath) *hasPath = path;
    if (hasOther) *hasOther = other;
}

bool FindContainerIndex(PDEContainer container, PDEContent content, int* index) {
    if (index) *index = -1;
    int found = -1;
    if (!container || !content) return false;
    if (FolioErrorFrame([&] {
            const int32_t count = PDEContentGetNumElems(content);
            for (int32_t i = 0; i < count && found < 0; ++i) {
                PDEElement elem = PDEContentGetElem(content, i);
                if (elem == container && PDEObjectGetType(elem) == kPDEContainer) found = i;
            }
        }))
        return false;
    if (index) *index = found;
    return found >= 0;
}
