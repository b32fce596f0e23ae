#pragma once
// The builder and the importer decode UTF-8 with the core's decoder
// (textstore/utf8_decode.h); these names keep their calls short.
#include "textstore/utf8_decode.h"

namespace vesk::build {

using vesk::DecodeUtf8;
using vesk::kInvalidUtf8;

} // namespace vesk::build
