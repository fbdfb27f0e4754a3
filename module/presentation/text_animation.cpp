// Text animation and sounds of text shapes, until they are converted: the
// text shape behaves as the base shape.
#include "presentation/text_shape.h"

int CTextShape::ReadAnimation(uint32_t* flags, CShape* parent) {
    return CShape::ReadAnimation(flags, parent);  // not built yet
}

int CTextShape::CollectMediaInfo(uint32_t* flags) {
    return CShape::CollectMediaInfo(flags);  // not built yet
}

int CTextShape::WriteRichMedia() {
    return CShape::WriteRichMedia();  // the text's own sounds are not built yet
}

int CTextShape::SizeParagraphAnimations(int) {
    return 0;  // not built yet
}

int CTextShape::WriteTextSoundAnnotation(const _bstr_t&, PowerPoint::TextRange*) {
    return 0;  // not built yet
}
