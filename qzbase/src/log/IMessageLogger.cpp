#include "log/IMessageLogger.h"

#include <zlib.h>

#include <atomic>

namespace qz {
namespace base {
namespace log {

namespace {

std::atomic<bool> g_Compression{true};

constexpr size_t BUFFER_SIZE = 10240;

}  // namespace

IMessageLogger::~IMessageLogger() = default;

bool IMessageLogger::compressMessage(std::string& bytes, unsigned minimumSize) {
    if (!g_Compression.load(std::memory_order_acquire) || bytes.size() < minimumSize) return false;
    // zlib counts input in 32 bits.
    if (bytes.size() > 0xffffffffu) return false;

    z_stream stream{};
    if (deflateInit(&stream, Z_DEFAULT_COMPRESSION) != Z_OK) return false;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = uInt(bytes.size());

    std::string compressed;
    unsigned char buffer[BUFFER_SIZE];
    bool failed = false;
    while (stream.avail_in > 0) {
        stream.next_out = buffer;
        stream.avail_out = BUFFER_SIZE;
        if (deflate(&stream, Z_NO_FLUSH) == Z_STREAM_ERROR) {
            failed = true;
            break;
        }
        compressed.append(reinterpret_cast<char*>(buffer), BUFFER_SIZE - stream.avail_out);
    }
    if (!failed) {
        int status = Z_OK;
        do {
            stream.next_out = buffer;
            stream.avail_out = BUFFER_SIZE;
            status = deflate(&stream, Z_FINISH);
            if (status == Z_STREAM_ERROR) {
                failed = true;
                break;
            }
            compressed.append(reinterpret_cast<char*>(buffer), BUFFER_SIZE - stream.avail_out);
        } while (status != Z_STREAM_END);
    }
    deflateEnd(&stream);
    if (failed) return false;

    const size_t before = bytes.size();
    const size_t after = compressed.size();
    if (after < before &&
        (before - after > 99 || double(after) / double(before) <= 0.8)) {
        bytes.swap(compressed);
        return true;
    }
    return false;
}

bool IMessageLogger::setCompression(bool on) { return g_Compression.exchange(on); }

IMessageLogger::Compression IMessageLogger::compressionType() { return COMPRESSION_ZLIB; }

}  // namespace log
}  // namespace base
}  // namespace qz
