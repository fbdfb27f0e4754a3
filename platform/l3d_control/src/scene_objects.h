// The automation objects behind the 3D control's properties: its data and
// script (I3DDataObject), views (I3DViewObject), nodes (I3DNodeObject),
// cross sections (I3DCrossSectionObject) and the poster picture.
#pragma once

#include <comdef.h>

#include <memory>

#include "l3d_control/l3d_control.h"
#include "scene.h"

namespace l3d {

// Each returns a new object holding one reference.
IDispatchPtr NewDataObject(std::string bytes, std::optional<std::u16string> dataType, uint32_t readChunk,
                           std::optional<uint64_t> reportedSize = std::nullopt);
IDispatchPtr NewViewObject(const ViewInfo& view);
IDispatchPtr NewNodeObject(const NodeInfo& node);
IDispatchPtr NewCrossSectionObject(const CrossSectionInfo& section);
// The picture object of a bitmap: "Handle" answers it as VT_I4.
IDispatchPtr NewPictureObject(HBITMAP bitmap);

}  // namespace l3d
