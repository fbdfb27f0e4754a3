// Writing an ActiveX control's parts, the inverse of control_reader.h:
//
//   slide --control--> /ppt/activeX/activeXN.xml
//     <ax:ocx ax:classid="{...}" ax:persistence="persistPropertyBag"
//             (or "persistStream" with r:id)>
//       <ax:ocxPr ax:name="Movie" ax:value="..."/> ...
//     </ax:ocx>
//   activeXN.xml --activeXControlBinary--> /ppt/activeX/activeXN.bin
//     the bytes the control saved as its own stream
//
// A control whose state is unchanged keeps its parts byte for byte.
#pragma once

#include <string>

#include "loader/save_session.h"
#include "powerpoint/model/media.h"

namespace powerpoint::loader {

inline constexpr const char* kActiveXType = "application/vnd.ms-office.activeX+xml";
inline constexpr const char* kActiveXBinaryType = "application/vnd.ms-office.activeX";
inline constexpr const char* kActiveXBinaryRel =
    "http://schemas.microsoft.com/office/2006/relationships/activeXControlBinary";

// The r:id under which `source` (with `rels`) names the control part of
// `ole`, writing the part (and its binary part) when the control's state
// changed or the control has no part yet. Empty when there is nothing to
// name: a control of unknown class that never had a part.
std::string control_relationship(SaveSession& session, model::OleObject& ole, model::Relationships& rels,
                                 const std::string& source);

}  // namespace powerpoint::loader
