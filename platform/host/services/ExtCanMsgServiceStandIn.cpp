/*
 * Writes a CAN message as one log line, so that the values {3, 0, 1} read "3 0 1", and ends the
 * service's thread on destruction.
 */
#include "ExtCanMsgServiceStandIn.h"

#include <cstdio>
#include <string>

namespace qzhost {

ExtCanMsgServiceStandIn::~ExtCanMsgServiceStandIn() { shutdown(); }

void ExtCanMsgServiceStandIn::journal(const char* operation,
                                      std::initializer_list<std::uint8_t> values) {
    std::string line = operation;
    for (std::uint8_t value : values) line += " " + std::to_string(value);
    std::fprintf(stderr, "qz_host: CAN %s\n", line.c_str());
}

}  // namespace qzhost
