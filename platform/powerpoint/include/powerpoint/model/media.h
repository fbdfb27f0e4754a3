// Pictures, OLE objects, media and the other graphic payloads a shape carries:
// p:pic's blipFill (with crop and picture adjustments), p:oleObj, the
// a:videoFile/a:audioFile and p14:media references of a media shape, and the
// chart/diagram relationships of a graphicFrame.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace powerpoint::model {

struct Picture {
    std::string rel_id;  // a:blip r:embed (or r:link)
    std::string target;  // the image part ("/ppt/media/image1.png") or URL when linked
    bool linked = false;
    std::string content_type;
    // The SVG part of the blip's asvg:svgBlip extension, drawn in place of the
    // target (then only the fallback for readers without SVG); empty without one.
    std::string svg_target;
    // a:srcRect: 1000ths of a percent cut from each side
    int crop_left = 0;
    int crop_top = 0;
    int crop_right = 0;
    int crop_bottom = 0;
    int brightness = 0;  // a:lum bright, 1000ths of a percent
    int contrast = 0;
    bool grayscale = false;
    bool bilevel = false;
};

// One ax:ocxPr of an ActiveX control's part: a saved property by name, its
// value as text (the property bag form).
struct ControlProperty {
    std::u16string name;
    std::u16string value;
};

struct OleObject {
    std::string prog_id;
    std::u16string name;
    std::string rel_id;
    std::string target;  // embedded part or the linked file
    bool linked = false;
    bool update_automatic = false;
    bool show_as_icon = false;
    bool is_control = false;  // p:control (an ActiveX control)
    // An ActiveX control's part (ppt/activeX/activeXN.xml): its ax:classid
    // ("{...}", empty when the part is missing), the properties it saved in
    // readable form (ax:ocxPr), and the bytes it saved as a stream of its own
    // (the binary persistence part activeXN.bin the ax:ocx r:id names).
    std::string class_id;
    std::vector<ControlProperty> control_properties;
    std::string persisted_data;
    // The running control's state differs from what its part holds: the next
    // save writes the part anew. Not saved.
    bool state_changed = false;
    // The running control of this shape in the open presentation (0: none
    // started yet). Not saved.
    std::uint64_t instance = 0;
    std::string spid;              // p:control spid: the legacy drawing's shape
    bool in_control_list = false;  // read from p:cSld/p:controls, written back there
    int image_width = 0;           // imgW/imgH, EMU
    int image_height = 0;
};

struct Media {
    enum class Kind { None, Video, Audio, Cd, QuickTime };
    Kind kind = Kind::None;
    std::string link_rel;     // a:videoFile/a:audioFile r:link
    std::string link_target;  // the part or URL it names
    bool linked = false;      // TargetMode="External"
    std::string embed_rel;    // p14:media r:embed
    std::string embed_target;
    std::string content_type;
    bool has_p14 = false;
    int trim_start_ms = 0;
    int trim_end_ms = 0;
};

// A graphicFrame's a:graphicData other than a table or OLE object.
struct GraphicPayload {
    std::string uri;     // a:graphicData uri
    std::string rel_id;  // c:chart r:id, dgm:relIds r:dm
    std::string target;
};

}  // namespace powerpoint::model
