// A module read by libopenmpt the way the show's player reads it: play once and stop, no dither,
// so renders are the same on every run.
#pragma once

#include <libopenmpt/libopenmpt.h>

#include <cstdint>
#include <memory>
#include <span>

namespace pack_tests {

using ModulePtr = std::unique_ptr<openmpt_module, decltype(&openmpt_module_destroy)>;

// The player's settings, for every way of opening a module.
inline const openmpt_module_initial_ctl PlayerCtls[] = {{"play.at_end", "stop"}, {"dither", "0"}, {nullptr, nullptr}};

// nullptr when libopenmpt cannot read the bytes.
inline ModulePtr loadModule(std::span<const uint8_t> image) {
    return ModulePtr(openmpt_module_create_from_memory2(image.data(), image.size(), nullptr, nullptr, nullptr, nullptr,
                                                        nullptr, nullptr, PlayerCtls),
                     &openmpt_module_destroy);
}

}  // namespace pack_tests
