#pragma once

// The bounds of the texts, lists and byte lists callers hand to the BL's operations
// (qzgen/Bounds.h), taken from configuration section "bounds" once the configuration is read:
// text_bytes, name_bytes, address_bytes, keyword_bytes, list_entries, blob_bytes. A key that is
// absent, 0 or not a number keeps its default.

namespace bl {
namespace mgr {
namespace common {

void applyCallBounds();

}  // namespace common
}  // namespace mgr
}  // namespace bl
