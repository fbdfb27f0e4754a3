// Reading a content stream (ISO 32000 8.2, annex A) into elements.
#pragma once

#include <string>

#include "pde_object.h"

namespace folio {

// Parses content bytes whose names resolve in resources. Never fails on bad
// content: unknown operators are dropped, an unbalanced Q or EMC is
// ignored, marked content left open ends with the stream, a missing
// resource drops the operator that named it.
Ref<PDEContentRec> parse_content(const std::string& data, QPDFObjectHandle resources, CosDocRec* doc);

// The decoded bytes of a page's content streams, joined as ISO 32000 7.8.2 says.
std::string page_content_bytes(QPDFObjectHandle page);

}  // namespace folio
