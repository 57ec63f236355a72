#pragma once

// The engine's traffic-information control: the engine's own traffic decoding takes TPEG binary
// files handed to it. Listener protocol of pellium/BasicService.h.

#include "pellium/BasicService.h"
#include "pellium/Types.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qz::sdk::com::quellor::pellium::traffic {

class TIControl : public BasicService<TIControl> {
public:
    // Decodes the TPEG binary file; its messages join the engine's traffic messages, whose
    // lists then report an update. No answer.
    virtual RequestId OpenTrafficBinaryFile(const std::string& file, int32_t source, int32_t mode,
                                            const std::vector<uint32_t>& filter, Ticket ticket) = 0;

protected:
    ~TIControl() = default;
};

}  // namespace qz::sdk::com::quellor::pellium::traffic
