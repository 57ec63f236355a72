#pragma once

// The engine's free-text search. Listener protocol of pellium/BasicService.h; requests join as the
// BL comes to use them.

#include "pellium/BasicService.h"

namespace qz::sdk::com::quellor::pellium::fts {

class FreeTextSearch : public BasicService<FreeTextSearch> {
protected:
    ~FreeTextSearch() = default;
};

}  // namespace qz::sdk::com::quellor::pellium::fts
