#include "log/StorageHeader.h"

#include <cstring>
#include <istream>
#include <ostream>

namespace qz {
namespace base {
namespace log {

constexpr char StorageHeader::PATTERN[4];
constexpr std::size_t StorageHeader::SIZE;

namespace {

void encode(const StorageHeader& header, char (&bytes)[12]) {
    const uint32_t seconds = header.seconds();
    const int32_t microseconds = header.microseconds();
    std::memcpy(bytes, &seconds, 4);
    std::memcpy(bytes + 4, &microseconds, 4);
    std::memset(bytes + 8, 0, 4);
    std::memcpy(bytes + 8, header.ecuId().data(), std::min<std::size_t>(4, header.ecuId().size()));
}

}  // namespace

void StorageHeader::setTimeMs(int64_t milliseconds) {
    m_Seconds = uint32_t(milliseconds / 1000);
    m_Microseconds = int32_t((milliseconds % 1000) * 1000);
}

void StorageHeader::write(std::ostream& out) const {
    char bytes[12];
    encode(*this, bytes);
    out.write(bytes, sizeof(bytes));
}

void StorageHeader::write(std::string& out) const {
    char bytes[12];
    encode(*this, bytes);
    out.append(bytes, sizeof(bytes));
}

bool StorageHeader::read(std::istream& in) {
    // Only what the input already holds: a reader of a growing file must not block here.
    char bytes[4];
    std::streamsize got = in.readsome(bytes, 4);
    if (got > 0) std::memcpy(&m_Seconds, bytes, std::size_t(got));
    got = in.readsome(bytes, 4);
    if (got > 0) std::memcpy(&m_Microseconds, bytes, std::size_t(got));
    char id[4] = {0, 0, 0, 0};
    in.read(id, 4);
    m_EcuId.assign(id, strnlen(id, 4));
    return true;
}

}  // namespace log
}  // namespace base
}  // namespace qz
