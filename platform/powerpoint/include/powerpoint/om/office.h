// Office's shared object library as PowerPoint's clients import it: the Mso
// enumerations with their published values, and the Office objects a
// presentation hands out (command bars, file dialogs, language settings,
// document properties, sensitivity labels).
#pragma once

#include "powerpoint/om/forward_call.h"

namespace Office {

enum MsoTriState {
    msoTrue = -1,
    msoFalse = 0,
    msoCTrue = 1,
    msoTriStateToggle = -3,
    msoTriStateMixed = -2,
};

enum MsoShapeType {
    msoShapeTypeMixed = -2,
    msoAutoShape = 1,
    msoCallout = 2,
    msoChart = 3,
    msoComment = 4,
    msoFreeform = 5,
    msoGroup = 6,
    msoEmbeddedOLEObject = 7,
    msoFormControl = 8,
    msoLine = 9,
    msoLinkedOLEObject = 10,
    msoLinkedPicture = 11,
    msoOLEControlObject = 12,
    msoPicture = 13,
    msoPlaceholder = 14,
    msoTextEffect = 15,
    msoMedia = 16,
    msoTextBox = 17,
    msoScriptAnchor = 18,
    msoTable = 19,
    msoCanvas = 20,
    msoDiagram = 21,
    msoInk = 22,
    msoInkComment = 23,
    msoSmartArt = 24,
    msoSlicer = 25,
    msoWebVideo = 26,
    msoContentApp = 27,
    msoGraphic = 28,
    msoLinkedGraphic = 29,
    mso3DModel = 30,
    msoLinked3DModel = 31,
};

enum MsoFillType {
    msoFillMixed = -2,
    msoFillSolid = 1,
    msoFillPatterned = 2,
    msoFillGradient = 3,
    msoFillTextured = 4,
    msoFillBackground = 5,
    msoFillPicture = 6,
};

enum MsoLineDashStyle {
    msoLineDashStyleMixed = -2,
    msoLineSolid = 1,
    msoLineSquareDot = 2,
    msoLineRoundDot = 3,
    msoLineDash = 4,
    msoLineDashDot = 5,
    msoLineDashDotDot = 6,
    msoLineLongDash = 7,
    msoLineLongDashDot = 8,
    msoLineLongDashDotDot = 9,
    msoLineSysDash = 10,
    msoLineSysDot = 11,
    msoLineSysDashDot = 12,
};

enum MsoLineStyle {
    msoLineStyleMixed = -2,
    msoLineSingle = 1,
    msoLineThinThin = 2,
    msoLineThinThick = 3,
    msoLineThickThin = 4,
    msoLineThickBetweenThin = 5,
};

enum MsoArrowheadStyle {
    msoArrowheadStyleMixed = -2,
    msoArrowheadNone = 1,
    msoArrowheadTriangle = 2,
    msoArrowheadOpen = 3,
    msoArrowheadStealth = 4,
    msoArrowheadDiamond = 5,
    msoArrowheadOval = 6,
};

enum MsoArrowheadLength {
    msoArrowheadLengthMixed = -2,
    msoArrowheadShort = 1,
    msoArrowheadLengthMedium = 2,
    msoArrowheadLong = 3,
};

enum MsoArrowheadWidth {
    msoArrowheadWidthMixed = -2,
    msoArrowheadNarrow = 1,
    msoArrowheadWidthMedium = 2,
    msoArrowheadWide = 3,
};

enum MsoPatternType {
    msoPatternMixed = -2,
    msoPattern10Percent = 2,
    msoPattern20Percent = 3,
    msoPattern25Percent = 4,
    msoPattern30Percent = 5,
    msoPattern40Percent = 6,
    msoPattern50Percent = 7,
    msoPattern5Percent = 1,
};

enum MsoZOrderCmd {
    msoBringToFront = 0,
    msoSendToBack = 1,
    msoBringForward = 2,
    msoSendBackward = 3,
    msoBringInFrontOfText = 4,
    msoSendBehindText = 5,
};

enum MsoAutoShapeType {
    msoShapeMixed = -2,
    msoShapeRectangle = 1,
    msoShapeParallelogram = 2,
    msoShapeTrapezoid = 3,
    msoShapeDiamond = 4,
    msoShapeRoundedRectangle = 5,
    msoShapeOctagon = 6,
    msoShapeIsoscelesTriangle = 7,
    msoShapeRightTriangle = 8,
    msoShapeOval = 9,
    msoShapeHexagon = 10,
    msoShapeCross = 11,
    msoShapeRegularPentagon = 12,
    msoShapeCan = 13,
    msoShapeCube = 14,
    msoShapeNotPrimitive = 138,
};

enum MsoTextOrientation {
    msoTextOrientationMixed = -2,
    msoTextOrientationHorizontal = 1,
    msoTextOrientationUpward = 2,
    msoTextOrientationDownward = 3,
    msoTextOrientationVerticalFarEast = 4,
    msoTextOrientationVertical = 5,
    msoTextOrientationHorizontalRotatedFarEast = 6,
};

enum MsoOrientation {
    msoOrientationMixed = -2,
    msoOrientationHorizontal = 1,
    msoOrientationVertical = 2,
};

enum MsoShadowStyle {
    msoShadowStyleMixed = -2,
    msoShadowStyleInnerShadow = 1,
    msoShadowStyleOuterShadow = 2,
};

enum MsoSoftEdgeType {
    msoSoftEdgeTypeMixed = -2,
    msoSoftEdgeTypeNone = 0,
    msoSoftEdgeType1 = 1,
};

enum MsoReflectionType {
    msoReflectionTypeMixed = -2,
    msoReflectionTypeNone = 0,
    msoReflectionType1 = 1,
};

enum MsoFileDialogType {
    msoFileDialogOpen = 1,
    msoFileDialogSaveAs = 2,
    msoFileDialogFilePicker = 3,
    msoFileDialogFolderPicker = 4,
};

enum MsoAppLanguageID {
    msoLanguageIDInstall = 1,
    msoLanguageIDUI = 2,
    msoLanguageIDHelp = 3,
    msoLanguageIDExeMode = 4,
    msoLanguageIDUIPrevious = 5,
};

enum MsoDocProperties {
    msoPropertyTypeNumber = 1,
    msoPropertyTypeBoolean = 2,
    msoPropertyTypeDate = 3,
    msoPropertyTypeString = 4,
    msoPropertyTypeFloat = 5,
};

enum MsoControlType {
    msoControlCustom = 0,
    msoControlButton = 1,
    msoControlEdit = 2,
    msoControlDropdown = 3,
    msoControlComboBox = 4,
    msoControlPopup = 10,
};

enum MsoAnimEffect {
    msoAnimEffectCustom = 0,
    msoAnimEffectAppear = 1,
    msoAnimEffectFly = 2,
    msoAnimEffectBlinds = 3,
    msoAnimEffectBox = 4,
    msoAnimEffectCheckerboard = 5,
    msoAnimEffectCircle = 6,
    msoAnimEffectCrawl = 7,
    msoAnimEffectDiamond = 8,
    msoAnimEffectDissolve = 9,
    msoAnimEffectFade = 10,
    msoAnimEffectFlashOnce = 11,
    msoAnimEffectPeek = 12,
    msoAnimEffectPlus = 13,
    msoAnimEffectRandomBars = 14,
    msoAnimEffectSpiral = 15,
    msoAnimEffectSplit = 16,
    msoAnimEffectStretch = 17,
    msoAnimEffectStrips = 18,
    msoAnimEffectSwivel = 19,
    msoAnimEffectWedge = 20,
    msoAnimEffectWheel = 21,
    msoAnimEffectWipe = 22,
    msoAnimEffectZoom = 23,
    msoAnimEffectRandomEffects = 24,
    msoAnimEffectBoomerang = 25,
    msoAnimEffectBounce = 26,
    msoAnimEffectColorReveal = 27,
    msoAnimEffectCredits = 28,
    msoAnimEffectEaseIn = 29,
    msoAnimEffectFloat = 30,
    msoAnimEffectGrowAndTurn = 31,
    msoAnimEffectLightSpeed = 32,
    msoAnimEffectPinwheel = 33,
    msoAnimEffectRiseUp = 34,
    msoAnimEffectSwish = 35,
    msoAnimEffectThinLine = 36,
    msoAnimEffectUnfold = 37,
    msoAnimEffectWhip = 38,
    msoAnimEffectAscend = 39,
    msoAnimEffectCenterRevolve = 40,
    msoAnimEffectFadedSwivel = 41,
    msoAnimEffectDescend = 42,
    msoAnimEffectSling = 43,
    msoAnimEffectSpinner = 44,
    msoAnimEffectStretchy = 45,
    msoAnimEffectZip = 46,
    msoAnimEffectArcUp = 47,
    msoAnimEffectFadedZoom = 48,
    msoAnimEffectGlide = 49,
    msoAnimEffectExpand = 50,
    msoAnimEffectFlip = 51,
    msoAnimEffectShimmer = 52,
    msoAnimEffectFold = 53,
    msoAnimEffectChangeFillColor = 54,
    msoAnimEffectSpin = 61,
    msoAnimEffectGrowShrink = 59,
    msoAnimEffectTransparency = 62,
    msoAnimEffectFadedWedge = 67,
    msoAnimEffectMediaPlay = 83,
    msoAnimEffectMediaPause = 84,
    msoAnimEffectMediaStop = 85,
    msoAnimEffectCircleMotion = 86,
    msoAnimEffectPathDown = 127,
};

enum MsoAnimDirection {
    msoAnimDirectionNone = 0,
    msoAnimDirectionUp = 1,
    msoAnimDirectionRight = 2,
    msoAnimDirectionDown = 3,
    msoAnimDirectionLeft = 4,
    msoAnimDirectionOrdinalMask = 5,
    msoAnimDirectionUpLeft = 6,
    msoAnimDirectionUpRight = 7,
    msoAnimDirectionDownRight = 8,
    msoAnimDirectionDownLeft = 9,
    msoAnimDirectionTop = 10,
    msoAnimDirectionBottom = 11,
    msoAnimDirectionTopLeft = 12,
    msoAnimDirectionTopRight = 13,
    msoAnimDirectionBottomRight = 14,
    msoAnimDirectionBottomLeft = 15,
    msoAnimDirectionHorizontal = 16,
    msoAnimDirectionVertical = 17,
    msoAnimDirectionAcross = 18,
    msoAnimDirectionIn = 19,
    msoAnimDirectionOut = 20,
};

enum MsoAnimTriggerType {
    msoAnimTriggerMixed = -1,
    msoAnimTriggerNone = 0,
    msoAnimTriggerOnPageClick = 1,
    msoAnimTriggerWithPrevious = 2,
    msoAnimTriggerAfterPrevious = 3,
    msoAnimTriggerOnShapeClick = 4,
    msoAnimTriggerOnMediaBookmark = 5,
};

struct CommandBarControl;
struct CommandBars;
struct FileDialog;
struct LanguageSettings;
struct DocumentProperty;
struct DocumentProperties;
struct SensitivityLabel;
struct LabelInfo;

}  // namespace Office

WIN_DECLARE_UUID(Office::CommandBars, "000C0302-0000-0000-C000-000000000046");
WIN_DECLARE_UUID(Office::CommandBarControl, "000C0308-0000-0000-C000-000000000046");
WIN_DECLARE_UUID(Office::FileDialog, "000C0362-0000-0000-C000-000000000046");
WIN_DECLARE_UUID(Office::LanguageSettings, "000C0353-0000-0000-C000-000000000046");
WIN_DECLARE_UUID(Office::DocumentProperties, "2DF8D04D-5BFA-101B-BDE5-00AA0044DE52");
WIN_DECLARE_UUID(Office::DocumentProperty, "2DF8D04E-5BFA-101B-BDE5-00AA0044DE52");
WIN_DECLARE_UUID(Office::SensitivityLabel, "000CDB81-0000-0000-C000-000000000046");
WIN_DECLARE_UUID(Office::LabelInfo, "000CDB82-0000-0000-C000-000000000046");

namespace Office {

_COM_SMARTPTR_TYPEDEF(CommandBars, uuid_of<CommandBars>());
_COM_SMARTPTR_TYPEDEF(CommandBarControl, uuid_of<CommandBarControl>());
_COM_SMARTPTR_TYPEDEF(FileDialog, uuid_of<FileDialog>());
_COM_SMARTPTR_TYPEDEF(LanguageSettings, uuid_of<LanguageSettings>());
_COM_SMARTPTR_TYPEDEF(DocumentProperties, uuid_of<DocumentProperties>());
_COM_SMARTPTR_TYPEDEF(DocumentProperty, uuid_of<DocumentProperty>());
_COM_SMARTPTR_TYPEDEF(SensitivityLabel, uuid_of<SensitivityLabel>());
_COM_SMARTPTR_TYPEDEF(LabelInfo, uuid_of<LabelInfo>());

struct CommandBarControl : IDispatch {
    OM_PROP(VARIANT_BOOL, Enabled)
    OM_PROP(VARIANT_BOOL, Visible)
    OM_GET(int, Id)
    OM_GET(BSTR, Caption)
    OM_ACTION(Execute)
};

struct CommandBars : IDispatch {
    OM_GET(int, Count)
    // FindControl(Type, Id, Tag, Visible): every argument optional.
    virtual HRESULT STDMETHODCALLTYPE raw_FindControl(VARIANT Type, VARIANT Id, VARIANT Tag, VARIANT Visible,
                                                      CommandBarControl** out) {
        return om_forward::call(this, u"FindControl", DISPATCH_METHOD, out, Type, Id, Tag, Visible);
    }
    CommandBarControlPtr FindControl(const _variant_t& Type = om_forward::missing(),
                                     const _variant_t& Id = om_forward::missing(),
                                     const _variant_t& Tag = om_forward::missing(),
                                     const _variant_t& Visible = om_forward::missing()) {
        CommandBarControl* out = nullptr;
        om_forward::check(raw_FindControl(Type, Id, Tag, Visible, &out), this);
        return CommandBarControlPtr(out, false);
    }
    OM_ACTION1(ExecuteMso, BSTR, idMso)
    OM_CALL1(VARIANT_BOOL, GetEnabledMso, BSTR, idMso)
};

struct FileDialog : IDispatch {
    OM_PROP(BSTR, InitialFileName)
    OM_PROP(BSTR, Title)
    OM_GET(MsoFileDialogType, DialogType)
    OM_CALL0(int, Show)
    OM_ACTION(Execute)
};

struct LanguageSettings : IDispatch {
    OM_GET1(int, LanguageID, MsoAppLanguageID, Id)
};

struct DocumentProperty : IDispatch {
    OM_GET(BSTR, Name)
    OM_PROP(VARIANT, Value)
    OM_GET(MsoDocProperties, Type)
};

struct DocumentProperties : IDispatch {
    OM_GET(long, Count)
    OM_GET1(DocumentProperty*, Item, VARIANT, Index)
};

struct LabelInfo : IDispatch {
    OM_GET(BSTR, LabelId)
    OM_GET(BSTR, LabelName)
};

struct SensitivityLabel : IDispatch {
    OM_CALL0(LabelInfo*, GetLabel)
};

}  // namespace Office
