/*
 * Hands out one process-wide default binder, built on first use and never destroyed.
 */
#include "core/ResourcesBinder.h"

namespace qz {
namespace core {

ResourcesBinder::~ResourcesBinder() = default;

const ResourcesBinder& ResourcesBinder::getDefault() {
    static const ResourcesBinder* binder = new ResourcesBinder();
    return *binder;
}

}  // namespace core
}  // namespace qz
