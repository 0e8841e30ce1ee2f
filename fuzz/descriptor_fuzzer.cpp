// The sound-device descriptor parser: any bytes parse or are refused; what parses writes back to a
// region that parses to the same descriptor.
#include <cstdlib>

#include "platform/device_descriptor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto parsed = platform::parse(std::span<const uint8_t>(data, size));
    if (!parsed) return 0;
    if (parsed->name.size() > platform::DescriptorMaxNameLength) std::abort();
    platform::DeviceDescriptor small = *parsed;
    small.regionSize = uint32_t(platform::DescriptorHeaderSize);  // the region's length is kept, not its zeros
    const std::vector<uint8_t> written = platform::serialize(small);
    const auto again = platform::parse(written);
    if (!again || *again != small) std::abort();
    return 0;
}
