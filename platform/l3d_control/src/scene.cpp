/*
 * Recognises a U3D file by its header block and builds the fixed scene shown for it. The file's
 * geometry is not parsed: script, poster size and views are the same for each file, and only the
 * data bytes differ.
 */
#include "scene.h"

#include <cstring>

namespace l3d {

namespace {

uint32_t Le32(const std::string& b, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | uint8_t(b[at + size_t(i)]);
    return v;
}

constexpr uint32_t kFileHeaderBlock = 0x00443355;
// Version (2 + 2), profile, declaration size, file size (8), encoding.
constexpr uint32_t kHeaderFieldBytes = 24;

}  // namespace

bool IsU3DFile(const std::string& bytes) {
    // These 36 bytes also cover the three words read below, as Le32 checks no bounds itself.
    if (bytes.size() < 12 + kHeaderFieldBytes) return false;
    if (Le32(bytes, 0) != kFileHeaderBlock) return false;
    // Held in 64 bits so that rounding up and adding cannot wrap. Sizes 24 and 5 give 12 + 24 + 8
    // = 44 bytes.
    const uint64_t dataSize = Le32(bytes, 4), metaSize = Le32(bytes, 8);
    if (dataSize < kHeaderFieldBytes) return false;
    // Data and meta data are each padded to four bytes.
    const uint64_t block = 12 + ((dataSize + 3) & ~uint64_t(3)) + ((metaSize + 3) & ~uint64_t(3));
    return block <= bytes.size();
}

Scene SceneForFile(std::string bytes) {
    Scene scene;
    scene.data = std::move(bytes);
    scene.script = "// Start-up: turn the model with the mouse.\nruntime.setCurrentTool(\"Rotate\");\n";
    scene.posterWidth = 96;
    scene.posterHeight = 72;

    ViewInfo home;
    home.externalName = u"Default View";
    home.internalName = u"Default";
    home.centerOfOrbit = 120;
    // The third axis (0, 1, 0) times the orbit distance 120, added to the position (0, -120, 0),
    // puts the orbit centre at the origin.
    home.cameraToWorld = {1, 0, 0, 0, 0, -1, 0, 1, 0, 0, -120, 0};
    home.background = {0.9, 0.9, 0.95};
    home.lightingScheme = u"CAD";
    NodeInfo model;
    model.name = u"Model";
    home.nodes.push_back(model);

    // Copied once home is complete, so camera, background and lighting carry over.
    ViewInfo front = home;
    front.externalName = u"Front";
    front.internalName = u"Front";
    front.nodes.clear();
    front.renderMode = u"Default";

    ViewInfo top;
    top.externalName = u"Top";
    top.internalName = u"Top";
    top.projection = 1;
    top.scaleBinding = 1;
    top.orthographicScale = 0.5;
    top.cameraToWorld = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 120};
    top.renderMode = u"Wireframe";
    CrossSectionInfo cut;
    cut.intersectionVisible = true;
    cut.intersectionColorSpace = u"DeviceRGB";
    top.crossSections.push_back(cut);

    scene.views = {home, front, top};
    return scene;
}

}  // namespace l3d
