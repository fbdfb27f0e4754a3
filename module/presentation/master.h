// Masters and custom layouts: their shapes print first on every slide that
// shows them, and their content becomes a Background artifact
// (ISO 32000 14.8.2.2).
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include <comdef.h>

#include "presentation/shape_container.h"

struct DocumentContext;
struct MasterList;

class CMaster : public CShapeContainer {
public:
    CMaster();
    ~CMaster() override;

    void GetPptObject(IDispatch** out) override;
    int EmitElement(PDEElement element) override;
    int CopySourceElements(int first, int last) override;
    int AddShape(PowerPoint::Shape* shape, bool* made) override;
    virtual int SetDocument(CScribex* owner, ConversionOptions* settings);
    virtual void SetPptObject(IDispatch* object);
    virtual void SetShowMasterShapes(int flag);
    virtual int LoadShapes();
    virtual int AttributeShapes();
    virtual int WriteOutput();

    // Background artifacts (master_background.cpp).
    int EmitBackgroundArtifact(PDEElement element);
    int CreateBackgroundOCG(CosObj* out);
    int StripEngineMasterStructure(PDSElement slideElement);
    int FindMasterMarkerContent(PDSElement figure, PDEContainer* out);
    int MoveMasterContentToArtifact(PDEContainer marker);
    int EmitArtifactElement(PDEElement element);

    IDispatchPtr masterObject;
    DocumentContext* documentContext = nullptr;  // one reference
    std::vector<CShape*> shapes;                 // owned
    int32_t shapesLoaded = 0;
    int32_t showMasterShapes = 1;
    int32_t endsAtMasterMarker = 1;
};

class CLayoutMaster : public CMaster {
public:
    CLayoutMaster();
    ~CLayoutMaster() override;

    int IsBackgroundWhite(int requireSolid, int includeMaster) override;
    int CollectEffectShapes() override;
    int SetDocument(CScribex* owner, ConversionOptions* settings) override;
    void SetPptObject(IDispatch* object) override;
    void SetShowMasterShapes(int flag) override;
    int LoadShapes() override;
    int AttributeShapes() override;
    int WriteOutput() override;

    CMaster* parentMaster = nullptr;   // owned by the cache of kind 1
    MasterList* masterList = nullptr;  // one reference
    int32_t layoutShowsMasterShapes = 1;
};

// One per kind, process-wide: 0 the masters of slides, 1 the design masters
// of custom layouts.
struct MasterList {
    int32_t kind = 0;
    std::atomic<int32_t> refCount{0};
    CScribex* owner = nullptr;
    ConversionOptions* options = nullptr;
    std::vector<CMaster*> masters;  // owned
};

extern MasterList* gMasterLists[2];

int AcquireMasterList(int kind, MasterList** out, CScribex* owner, ConversionOptions* options);
// Drops one reference; the last one runs ReleaseMasterList and frees the record.
void ReleaseMasterListReference(MasterList* list);
// Deletes every master, empties the list and clears the kind's pointer.
void ReleaseMasterList(MasterList* list);
int GetMasterForSlide(MasterList* list, CMaster** out, IDispatch* slideOrLayout);
int FindPptMaster(MasterList* list, IDispatch* slideOrLayout, IDispatch** out);
int ReadHeadersFootersFlag(IDispatch* master);
