#pragma once

// The log tender of the calling thread, and the type hash that marks a serialised tender in a
// log payload.

#include <cstdint>

#include "DltTender.pb.h"

namespace qz {
namespace base {
namespace log {

// A tender with the writing process's id and thread id set.
NDltTender::DltTender makeDltTender();

// hash("NDltTender.DltTender", 0).
uint32_t dltTenderTypeHash();

namespace detail {
// The calling thread's tender, built once per thread (and again after a fork).
const NDltTender::DltTender& threadDltTender();
}  // namespace detail

}  // namespace log
}  // namespace base
}  // namespace qz
