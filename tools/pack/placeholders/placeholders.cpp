// PLACEHOLDER dispatch: the stand-in for a slot by its kind.
#include "tools/pack/placeholders/placeholders.h"

#include <stdexcept>
#include <string>

namespace pack::placeholders {

// The kind that slot() derives picks the generator, and an index outside the pack throws there
// first. Only the shade table calls for otherSlot, because it is built from another slot's
// palette.
Bytes makePlaceholder(PackId pack, int index, const SlotBytes& otherSlot) {
    const Slot s = slot(pack, index);
    switch (s.kind) {
        case ResourceKind::Picture: return placeholderPicture(pack, index);
        case ResourceKind::Mesh: return placeholderMesh(pack, index);
        case ResourceKind::VertexOffsets: return placeholderVertexOffsets();
        case ResourceKind::HeightMap: return placeholderHeightMap();
        case ResourceKind::WarpFrames: return placeholderWarpFrames();
        case ResourceKind::ShadeTable: return placeholderShadeTable(pack, index, otherSlot);
        case ResourceKind::SineTable:
        case ResourceKind::ProgramImage:
        case ResourceKind::Empty: break;
    }
    throw std::logic_error("no placeholder for " + std::string(packFileName(pack)) + " slot " +
                           std::to_string(index) + " (" + std::string(kindName(s.kind)) + ")");
}

}  // namespace pack::placeholders
