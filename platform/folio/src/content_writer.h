// Writing elements back as a content stream and its resources.
//
// Each element is written inside q ... Q: its clip in content space, its
// graphics state, then the transform it was drawn under and the element in
// that space, so each draws as it was read whatever surrounds it. Marked
// content wraps its elements without q ... Q. The resources written hold
// what the elements name, no more: an object named in base_resources keeps
// that name, the others get new ones (a form without resources of its own
// keeps every base resource, as it draws with them). A form whose content
// was edited gets that content written into its own stream. Objects of
// another document (elements copied from a content read elsewhere) are
// copied into target as they are named.
#pragma once

#include <string>

#include "pde_object.h"

namespace folio {

struct WrittenContent {
    std::string data;
    QPDFObjectHandle resources;  // a direct dictionary
};

WrittenContent write_content(const PDEContentRec& content, QPDFObjectHandle base_resources, QPDF& target);

}  // namespace folio
