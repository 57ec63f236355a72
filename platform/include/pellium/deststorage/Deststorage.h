#pragma once

// The engine's destination storage: address book and last destinations. Listener protocol of
// pellium/BasicService.h; requests join as the BL comes to use them.

#include "pellium/BasicService.h"

namespace qz::sdk::com::quellor::pellium::deststorage {

class Deststorage : public BasicService<Deststorage> {
protected:
    ~Deststorage() = default;
};

}  // namespace qz::sdk::com::quellor::pellium::deststorage
