#pragma once

#include "core/Memory.h"

namespace qz {
namespace iface {
namespace adaptor {
namespace jsonws {
namespace detail {

// The given model, or a process-wide default one when none was given: objects of the transport
// always live in counted blocks, also when a binder carries no model.
core::memory::Model* orDefaultModel(core::memory::Model* model);

}  // namespace detail
}  // namespace jsonws
}  // namespace adaptor
}  // namespace iface
}  // namespace qz
