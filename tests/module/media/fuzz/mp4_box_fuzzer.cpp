// libFuzzer target: any bytes through the MP4 box parser, top-level walk
// and all. The parser must answer, never crash, hang or read past the input.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "mp4_box_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static auto model = std::make_unique<MP4File>();
    mp4test::MemoryIO io(std::string(reinterpret_cast<const char*>(data), size));
    model->Parse(io, int64_t(size), -1);
    return 0;
}
