/*
 * Checks the sound device descriptors that fill the driver regions of a pack. Region sizes are
 * compared with the gaps between driver offsets, then the built-in descriptors go through
 * serialize and parse and must come back equal. Altered or shortened bytes must make parse return
 * nothing, while an overlong name is cut by serialize and still parses.
 */
#include "platform/device_descriptor.h"

#include <gtest/gtest.h>

#include "resources/size_tables.h"

namespace {

TEST(DeviceDescriptor, RegionsMatchTheDriverOffsets) {
    for (int d = 0; d < platform::DeviceCount; ++d) {
        // A region ends where the next driver starts; the last one has no successor and ends at
        // the module.
        const int32_t end = d + 1 < platform::DeviceCount ? resources::DriverOffsets[d + 1] : resources::ModuleOffset;
        EXPECT_EQ(platform::DescriptorRegionSizes[size_t(d)], end - resources::DriverOffsets[d]) << d;
    }
}

TEST(DeviceDescriptor, BuiltInDescriptorsRoundTrip) {
    const char* names[] = {"Gravis UltraSound", "Sound Blaster 1.xx", "Sound Blaster 2.xx",
                           "Sound Blaster Pro", "Sound Blaster 16",   "Pro AudioSpectrum"};
    // Devices count from 1, while names and region sizes are indexed from 0, hence the device - 1
    // below.
    for (int device = 1; device <= 6; ++device) {
        SCOPED_TRACE(device);
        const auto d = platform::builtInDescriptor(device);
        ASSERT_TRUE(d);
        EXPECT_EQ(d->name, names[device - 1]);
        const std::vector<uint8_t> bytes = platform::serialize(*d);
        EXPECT_EQ(bytes.size(), size_t(platform::DescriptorRegionSizes[size_t(device - 1)]));
        // Past the header the region is only zero fill, which is why the header alone parses to
        // the same descriptor.
        for (size_t i = platform::DescriptorHeaderSize; i < bytes.size(); ++i) ASSERT_EQ(bytes[i], 0) << i;
        EXPECT_EQ(platform::parse(bytes), d);
        // The kit may be handed just the header, or everything to the end of the file.
        EXPECT_EQ(platform::parse(std::span(bytes).first(platform::DescriptorHeaderSize)), d);
    }
    EXPECT_FALSE(platform::builtInDescriptor(0));
    EXPECT_FALSE(platform::builtInDescriptor(7));
}

TEST(DeviceDescriptor, ParseRejectsWhatIsNotADescriptor) {
    const std::vector<uint8_t> good = platform::serialize(*platform::builtInDescriptor(2));
    struct Case { const char* what; size_t at; uint8_t value; size_t keep; };
    // The at and value columns matter only for the first three cases; the others are built by
    // label in the loop.
    const Case cases[] = {
        {"identification changed", 3, 'x', good.size()},
        {"identification end byte", 15, 0, good.size()},
        {"unknown version", 17, 2, good.size()},
        {"name not terminated", 0, 0, good.size()},
        {"cut inside the header", 0, 0, 49},
        {"all zero", 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes(good.begin(), good.begin() + std::ptrdiff_t(c.keep));
        if (std::string_view(c.what) == "name not terminated") {
            // Overwrites bytes 18 to 39 so that no zero is left there to end the name.
            for (size_t i = 18; i < 40; ++i) bytes[i] = 'A';
        } else if (std::string_view(c.what) == "all zero") {
            // keep is 0 here, so the copy starts out empty; a full-length block of zeros makes the
            // content, not the length, the reason for rejection.
            bytes.assign(good.size(), 0);
        } else if (c.keep == good.size()) {
            bytes[c.at] = c.value;
        }
        EXPECT_EQ(platform::parse(bytes), std::nullopt);
    }
    platform::DeviceDescriptor longName = *platform::builtInDescriptor(1);
    longName.name = "A name far longer than twenty";
    // The name keeps its first 20 characters.
    EXPECT_EQ(platform::parse(platform::serialize(longName))->name, "A name far longer th");
}

}  // namespace
