// The product's English texts by string id, with the %d/%s placeholders
// the callers fill. An unknown id has the empty text.
#pragma once

#include <string_view>

namespace product {

std::u16string_view english_text(int id);

}  // namespace product
