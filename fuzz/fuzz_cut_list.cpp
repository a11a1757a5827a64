// The cut list reader on any text: what it reads must be what its writer
// writes back, read again the same.
#include <cstdint>
#include <string>

#include "formats/cut_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    CutList list;
    std::string error;
    if (!parseCutList(data, size, list, error)) {
        if (error.empty() || error.find('\n') != std::string::npos) __builtin_trap();
        return 0;
    }
    if (list.records.size() > kLastSpriteNumber + 1) __builtin_trap();
    const std::string text = cutListText(list);
    CutList again;
    if (!parseCutList(reinterpret_cast<const uint8_t*>(text.data()), text.size(), again, error) ||
        again.records != list.records || cutListText(again) != text)
        __builtin_trap();
    return 0;
}
