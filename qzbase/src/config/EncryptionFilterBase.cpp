#include "config/EncryptionFilterBase.h"

namespace qz {
namespace base {
namespace config {
namespace crypt {

bool EncryptionFilterBase::decode(void* buffer, std::size_t length) {
    if (!buffer || length == 0) {
        return false;
    }
    resetKey();
    uint8_t* bytes = static_cast<uint8_t*>(buffer);
    for (std::size_t i = 0; i < length; ++i) {
        bytes[i] = decodeByte(bytes[i]);
    }
    return true;
}

bool EncryptionFilterBase::encode(void* buffer, std::size_t length) {
    if (!buffer || length == 0) {
        return false;
    }
    uint8_t key = m_Seed;
    uint8_t* bytes = static_cast<uint8_t*>(buffer);
    for (std::size_t i = 0; i < length; ++i) {
        const uint8_t scrambled = static_cast<uint8_t>(static_cast<uint8_t>(bytes[i] - m_Offset) ^ key);
        key = static_cast<uint8_t>(scrambled + key * 4);
        bytes[i] = scrambled;
    }
    return true;
}

}  // namespace crypt
}  // namespace config
}  // namespace base
}  // namespace qz
