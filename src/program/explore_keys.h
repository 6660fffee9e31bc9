// The keys of the explore mode by name, as --keys gives them: "T I 2 L <Left> <Up>". Spaces
// separate keys; a letter or a digit stands for itself in either case; the other keys are named
// in angle brackets: <Space>, <Left>, <Right>, <Up>, <Down>, <F1>, <Esc>.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "devices/devices.h"

namespace program {

// The keys in order, or nullopt with `problem` naming the first bad key name.
std::optional<std::vector<devices::TKeyCode>> ParseKeyNames(std::string_view text,
                                                            std::string& problem);

}  // namespace program
