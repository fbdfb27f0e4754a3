// What the 3D control shows: the model's bytes, its start-up script and its
// views, each view with its camera, projection, nodes and cross sections.
// The control's automation objects read this record; a control made for a
// test may be given any scene.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace l3d {

using Matrix12 = std::array<double, 12>;
using Rgb = std::array<double, 3>;

inline constexpr Matrix12 kIdentity12 = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};

struct NodeInfo {
    std::u16string name;
    Matrix12 matrix = kIdentity12;
    double opacity = 1.0;
    bool visible = true;
    std::u16string renderMode;
};

struct CrossSectionInfo {
    double planeOpacity = 0.5;
    Rgb planeColor = {1, 1, 1};
    std::u16string planeColorSpace = u"DeviceRGB";
    bool intersectionVisible = false;
    std::u16string intersectionColorSpace;
    Rgb center = {0, 0, 0};
    bool noCenter = false;
    Rgb intersectionColor = {0, 1, 0};
    std::array<bool, 3> freeAxis = {false, false, false};
    Rgb angles = {0, 0, 0};
};

struct ViewInfo {
    std::u16string externalName;
    std::u16string internalName;
    double centerOfOrbit = 0;
    int32_t projection = 0;  // 0 perspective, 1 orthographic
    bool explicitClipping = false;
    double nearClipping = 0;
    double farClipping = 0;
    int32_t scaleBinding = 0;
    double fieldOfView = 0.7853981633974483;  // radians
    double perspectiveScale = 1;
    double orthographicScale = 1;
    Matrix12 cameraToWorld = kIdentity12;
    Rgb background = {1, 1, 1};
    std::u16string renderMode;
    std::u16string lightingScheme;
    std::vector<std::optional<NodeInfo>> nodes;  // nullopt: the index answers no object
    std::vector<std::optional<CrossSectionInfo>> crossSections;
};

struct Scene {
    // nullopt: the control answers no data (or no script) object.
    std::optional<std::string> data;
    // nullopt: the data object has no "DataType" member.
    std::optional<std::u16string> dataType = u"U3D";
    std::optional<std::string> script;
    // View 0 is the current one; a nullopt entry answers no object.
    std::vector<std::optional<ViewInfo>> views;
    bool noCurrentView = false;
    // The most bytes one Read hands back (0: all that is asked).
    uint32_t readChunk = 0;
    // What GetSize reports of the data, when not its true size.
    std::optional<uint64_t> reportedSize;
    // The poster's size in pixels; 0 gives no poster picture object.
    int32_t posterWidth = 0;
    int32_t posterHeight = 0;
};

// True when the bytes begin with a U3D file header block (ECMA-363 9.4.1):
// block type 0x00443355, a data section of at least the header's fields,
// and the block within the bytes.
bool IsU3DFile(const std::string& bytes);

// The scene the control shows for a 3D file: its bytes, a short start-up
// script and three views (the default perspective one, front and top).
Scene SceneForFile(std::string bytes);

}  // namespace l3d
