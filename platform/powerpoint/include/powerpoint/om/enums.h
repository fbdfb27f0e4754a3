// PowerPoint's enumerations with their published values.
#pragma once

namespace PowerPoint {

// Values of this kind cross IDispatch as plain VT_I4 numbers: as_arg in forward_call.h packs an
// enum as a LONG, and take casts the LONG back without a range check. The numbers are therefore
// the contract with callers, and renumbering a member would change what they mean. A received
// number need not be a member either: 0, for example, has no name here.
enum PpPlaceholderType {
    ppPlaceholderMixed = -2,
    ppPlaceholderTitle = 1,
    ppPlaceholderBody = 2,
    ppPlaceholderCenterTitle = 3,
    ppPlaceholderSubtitle = 4,
    ppPlaceholderVerticalTitle = 5,
    ppPlaceholderVerticalBody = 6,
    ppPlaceholderObject = 7,
    ppPlaceholderChart = 8,
    ppPlaceholderBitmap = 9,
    ppPlaceholderMediaClip = 10,
    ppPlaceholderOrgChart = 11,
    ppPlaceholderTable = 12,
    ppPlaceholderSlideNumber = 13,
    ppPlaceholderHeader = 14,
    ppPlaceholderFooter = 15,
    ppPlaceholderDate = 16,
    ppPlaceholderVerticalObject = 17,
    ppPlaceholderPicture = 18,
};

enum PpViewType {
    ppViewSlide = 1,
    ppViewSlideMaster = 2,
    ppViewNotesPage = 3,
    ppViewHandoutMaster = 4,
    ppViewNotesMaster = 5,
    ppViewOutline = 6,
    ppViewSlideSorter = 7,
    ppViewTitleMaster = 8,
    ppViewNormal = 9,
    ppViewPrintPreview = 10,
    ppViewThumbnails = 11,
    ppViewMasterThumbnails = 12,
};

// Zero is a named member here, so a zero-initialised value already reads as no selection.
// PpViewType and PpViewPane start at 1 and have no such member.
enum PpSelectionType {
    ppSelectionNone = 0,
    ppSelectionSlides = 1,
    ppSelectionShapes = 2,
    ppSelectionText = 3,
};

enum PpViewPane {
    ppPaneOutline = 1,
    ppPaneSlide = 2,
    ppPaneNotes = 3,
    ppPaneThumbnails = 4,
};

// Up to the split effects, each family starts at a multiple of 256 plus 1, and its variants count
// up from there. Cover is family 5: 5 * 256 + 1 = 1281 for Left, then 1282 for Up, and so on to
// 1288.
enum PpEntryEffect {
    ppEffectMixed = -2,
    ppEffectNone = 0,
    ppEffectCut = 257,
    ppEffectCutThroughBlack = 258,
    ppEffectRandom = 513,
    ppEffectBlindsHorizontal = 769,
    ppEffectBlindsVertical = 770,
    ppEffectCheckerboardAcross = 1025,
    ppEffectCheckerboardDown = 1026,
    ppEffectCoverLeft = 1281,
    ppEffectCoverUp = 1282,
    ppEffectCoverRight = 1283,
    ppEffectCoverDown = 1284,
    ppEffectCoverLeftUp = 1285,
    ppEffectCoverRightUp = 1286,
    ppEffectCoverLeftDown = 1287,
    ppEffectCoverRightDown = 1288,
    ppEffectDissolve = 1537,
    ppEffectFade = 1793,
    // The eight uncover directions keep the order of the cover ones, so each is its cover
    // counterpart plus 768: CoverRightDown 1288 gives UncoverRightDown 2056.
    ppEffectUncoverLeft = 2049,
    ppEffectUncoverUp = 2050,
    ppEffectUncoverRight = 2051,
    ppEffectUncoverDown = 2052,
    ppEffectUncoverLeftUp = 2053,
    ppEffectUncoverRightUp = 2054,
    ppEffectUncoverLeftDown = 2055,
    ppEffectUncoverRightDown = 2056,
    ppEffectRandomBarsHorizontal = 2305,
    ppEffectRandomBarsVertical = 2306,
    // The order of the two directions in the name matters: StripsUpLeft (2561) and StripsLeftUp
    // (2565) are separate values, so neither can stand in for the other.
    ppEffectStripsUpLeft = 2561,
    ppEffectStripsUpRight = 2562,
    ppEffectStripsDownLeft = 2563,
    ppEffectStripsDownRight = 2564,
    ppEffectStripsLeftUp = 2565,
    ppEffectStripsRightUp = 2566,
    ppEffectStripsLeftDown = 2567,
    ppEffectStripsRightDown = 2568,
    ppEffectWipeLeft = 2817,
    ppEffectWipeUp = 2818,
    ppEffectWipeRight = 2819,
    ppEffectWipeDown = 2820,
    ppEffectBoxOut = 3073,
    ppEffectBoxIn = 3074,
    ppEffectFlyFromLeft = 3329,
    ppEffectFlyFromTop = 3330,
    ppEffectFlyFromRight = 3331,
    ppEffectFlyFromBottom = 3332,
    ppEffectFlyFromTopLeft = 3333,
    ppEffectFlyFromTopRight = 3334,
    ppEffectFlyFromBottomLeft = 3335,
    ppEffectFlyFromBottomRight = 3336,
    ppEffectSplitHorizontalOut = 3585,
    ppEffectSplitHorizontalIn = 3586,
    ppEffectSplitVerticalOut = 3587,
    ppEffectSplitVerticalIn = 3588,
    // The family rule ends here. Values from 3844 to 3861 run on without a break across unrelated
    // effects, so dividing by 256 gives 15 for all of them and says nothing about the kind of
    // effect.
    ppEffectAppear = 3844,
    ppEffectCircleOut = 3845,
    ppEffectDiamondOut = 3846,
    ppEffectCombHorizontal = 3847,
    ppEffectCombVertical = 3848,
    ppEffectFadeSmoothly = 3849,
    ppEffectNewsflash = 3850,
    ppEffectPlusOut = 3851,
    ppEffectPushDown = 3852,
    ppEffectPushLeft = 3853,
    ppEffectPushRight = 3854,
    ppEffectPushUp = 3855,
    ppEffectWedge = 3856,
    ppEffectWheel1Spoke = 3857,
    ppEffectWheel2Spokes = 3858,
    ppEffectWheel3Spokes = 3859,
    ppEffectWheel4Spokes = 3860,
    ppEffectWheel8Spokes = 3861,
};

// Transition::speed holds the words slow, med and fast instead of these numbers, so a conversion
// has to go by name. Its default, "fast", corresponds to 3.
enum PpTransitionSpeed {
    ppTransitionSpeedMixed = -2,
    ppTransitionSpeedSlow = 1,
    ppTransitionSpeedMedium = 2,
    ppTransitionSpeedFast = 3,
};

// The model keeps advance_on_click and advance_after_ms as independent fields, so a slide can have
// both set, while a single value here names only one of them.
enum PpAdvanceMode {
    ppAdvanceModeMixed = -2,
    ppAdvanceOnClick = 1,
    ppAdvanceOnTime = 2,
};

enum PpTextLevelEffect {
    ppAnimateLevelMixed = -2,
    ppAnimateLevelNone = 0,
    ppAnimateByFirstLevel = 1,
    ppAnimateBySecondLevel = 2,
    ppAnimateByThirdLevel = 3,
    ppAnimateByFourthLevel = 4,
    ppAnimateByFifthLevel = 5,
    // The value jumps from 5 to 16, so it cannot be used as a level count or a loop bound.
    ppAnimateByAllLevels = 16,
};

// Bullet::Kind has the same kinds in the same order but one higher, because it starts with
// Inherit: Kind::Char is 2 and ppBulletUnnumbered is 1. Inherit has no counterpart here, so the
// kind must be resolved before it is converted.
enum PpBulletType {
    ppBulletMixed = -2,
    ppBulletNone = 0,
    ppBulletUnnumbered = 1,
    ppBulletNumbered = 2,
    ppBulletPicture = 3,
};

enum PpParagraphAlignment {
    ppAlignmentMixed = -2,
    ppAlignLeft = 1,
    ppAlignCenter = 2,
    ppAlignRight = 3,
    ppAlignJustify = 4,
    ppAlignDistribute = 5,
    ppAlignThaiDistribute = 6,
    ppAlignJustifyLow = 7,
};

enum PpDirection {
    ppDirectionMixed = -2,
    ppDirectionLeftToRight = 1,
    ppDirectionRightToLeft = 2,
};

// BodyProps::AutoFit has four states and different numbers: Shape is 3 there and 1 here. Its
// Inherit and Normal states have no member of their own in this enumeration.
enum PpAutoSize {
    ppAutoSizeMixed = -2,
    ppAutoSizeNone = 0,
    ppAutoSizeShapeToFitText = 1,
};

enum PpSlideLayout {
    ppLayoutMixed = -2,
    ppLayoutTitle = 1,
    ppLayoutText = 2,
    ppLayoutTwoColumnText = 3,
    ppLayoutTable = 4,
    ppLayoutTextAndChart = 5,
    ppLayoutChartAndText = 6,
    ppLayoutOrgchart = 7,
    ppLayoutChart = 8,
    ppLayoutTextAndClipart = 9,
    ppLayoutClipartAndText = 10,
    ppLayoutTitleOnly = 11,
    ppLayoutBlank = 12,
    ppLayoutTextAndObject = 13,
    ppLayoutObjectAndText = 14,
    ppLayoutLargeObject = 15,
    ppLayoutObject = 16,
    ppLayoutTextAndMediaClip = 17,
    ppLayoutMediaClipAndText = 18,
    ppLayoutObjectOverText = 19,
    ppLayoutTextOverObject = 20,
    ppLayoutTextAndTwoObjects = 21,
    ppLayoutTwoObjectsAndText = 22,
    ppLayoutTwoObjectsOverText = 23,
    ppLayoutFourObjects = 24,
    ppLayoutVerticalText = 25,
    ppLayoutClipArtAndVerticalText = 26,
    ppLayoutVerticalTitleAndText = 27,
    ppLayoutVerticalTitleAndTextOverChart = 28,
    ppLayoutTwoObjects = 29,
    ppLayoutObjectAndTwoObjects = 30,
    ppLayoutTwoObjectsAndObject = 31,
    ppLayoutCustom = 32,
    ppLayoutSectionHeader = 33,
    ppLayoutComparison = 34,
    ppLayoutContentWithCaption = 35,
    ppLayoutPictureWithCaption = 36,
};

enum PpPrintRangeType {
    ppPrintAll = 1,
    ppPrintSelection = 2,
    ppPrintCurrent = 3,
    ppPrintSlideRange = 4,
    ppPrintNamedSlideShow = 5,
    ppPrintSection = 6,
};

// The number is not the count of slides on a page: six-slide handouts are 4, four-slide ones 8 and
// one-slide ones 10. Only two, three and nine happen to match.
enum PpPrintOutputType {
    ppPrintOutputSlides = 1,
    ppPrintOutputTwoSlideHandouts = 2,
    ppPrintOutputThreeSlideHandouts = 3,
    ppPrintOutputSixSlideHandouts = 4,
    ppPrintOutputNotesPages = 5,
    ppPrintOutputOutline = 6,
    ppPrintOutputBuildSlides = 7,
    ppPrintOutputFourSlideHandouts = 8,
    ppPrintOutputNineSlideHandouts = 9,
    ppPrintOutputOneSlideHandouts = 10,
};

enum PpPrintColorType {
    ppPrintColor = 1,
    ppPrintBlackAndWhite = 2,
    ppPrintPureBlackAndWhite = 3,
};

// The numbering has gaps, such as 9, 10 and 13 to 15, so a range check alone does not prove that a
// number names a format.
enum PpSaveAsFileType {
    ppSaveAsPresentation = 1,
    ppSaveAsPowerPoint7 = 2,
    ppSaveAsPowerPoint4 = 3,
    ppSaveAsPowerPoint3 = 4,
    ppSaveAsTemplate = 5,
    ppSaveAsRTF = 6,
    ppSaveAsShow = 7,
    ppSaveAsAddIn = 8,
    ppSaveAsDefault = 11,
    ppSaveAsHTML = 12,
    ppSaveAsGIF = 16,
    ppSaveAsJPG = 17,
    ppSaveAsPNG = 18,
    ppSaveAsBMP = 19,
    ppSaveAsTIF = 21,
    ppSaveAsEMF = 23,
    ppSaveAsOpenXMLPresentation = 24,
    ppSaveAsOpenXMLPresentationMacroEnabled = 25,
    ppSaveAsOpenXMLTemplate = 26,
    ppSaveAsOpenXMLShow = 28,
    ppSaveAsPDF = 32,
    ppSaveAsXPS = 33,
    ppSaveAsOpenDocumentPresentation = 35,
    ppSaveAsMP4 = 39,
};

enum PpSlideSizeType {
    ppSlideSizeOnScreen = 1,
    ppSlideSizeLetterPaper = 2,
    ppSlideSizeA4Paper = 3,
    ppSlideSize35MM = 4,
    ppSlideSizeOverhead = 5,
    ppSlideSizeBanner = 6,
    ppSlideSizeCustom = 7,
    // Numbering resumes at 15 after 7, so the widescreen sizes fall outside a simple 1 to 7 range.
    ppSlideSizeOnScreen16x9 = 15,
    ppSlideSizeOnScreen16x10 = 16,
};

enum PpActionType {
    ppActionMixed = -2,
    ppActionNone = 0,
    ppActionNextSlide = 1,
    ppActionPreviousSlide = 2,
    ppActionFirstSlide = 3,
    ppActionLastSlide = 4,
    ppActionLastSlideViewed = 5,
    ppActionEndShow = 6,
    ppActionHyperlink = 7,
    ppActionRunMacro = 8,
    ppActionRunProgram = 9,
    ppActionNamedSlideShow = 10,
    ppActionOLEVerb = 11,
    ppActionPlay = 12,
};

enum PpMouseActivation {
    ppMouseClick = 1,
    ppMouseOver = 2,
};

enum PpMediaType {
    ppMediaTypeMixed = -2,
    ppMediaTypeOther = 1,
    ppMediaTypeSound = 2,
    ppMediaTypeMovie = 3,
};

// Both order and base differ from model::BorderSide, which starts at Left = 0. Subtracting 1 is
// right only for the diagonals (5 becomes 4, 6 becomes 5); ppBorderTop would become 0, which is
// Left. Map the sides by name before indexing TableCell::borders.
enum PpBorderType {
    ppBorderTop = 1,
    ppBorderLeft = 2,
    ppBorderBottom = 3,
    ppBorderRight = 4,
    ppBorderDiagonalDown = 5,
    ppBorderDiagonalUp = 6,
};

enum PpWindowState {
    ppWindowNormal = 1,
    ppWindowMinimized = 2,
    ppWindowMaximized = 3,
};

}  // namespace PowerPoint
