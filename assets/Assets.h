#pragma once

#include <string_view>

namespace kolv2::assets {

// The bytes of an embedded asset, by file name ("modl.jpg"); empty when there is none.
std::string_view Find(std::string_view name);

}  // namespace kolv2::assets
