// Any bytes: reading never crashes, and whatever reads writes back to bytes that read to the same drawing
// and write again to the very same bytes.

#include "FuzzInput.h"

#include "core/ZvnCodec.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

bool SameDrawing(const CDrawing& a, const CDrawing& b) {
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight())
        return false;
    const auto ra = a.Records();
    const auto rb = b.Records();
    return ra.size() == rb.size() && std::equal(ra.begin(), ra.end(), rb.begin());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const SZvnRead first = ReadZvn({data, size});
    if (!first)
        return 0;
    std::vector<unsigned char> bytes;
    if (WriteZvn(first.drawing, bytes) != EZvnError::None)
        FuzzFail("a drawing that was read cannot be written");
    const SZvnRead second = ReadZvn(bytes);
    if (!second || !SameDrawing(first.drawing, second.drawing))
        FuzzFail("the written bytes read to another drawing");
    std::vector<unsigned char> again;
    if (WriteZvn(second.drawing, again) != EZvnError::None || again != bytes)
        FuzzFail("writing again gives other bytes");
    return 0;
}
