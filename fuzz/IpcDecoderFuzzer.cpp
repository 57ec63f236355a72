// The framework IPC frame decoder, as a stream peer drives it: arbitrary bytes, cut into
// arbitrary pieces, with handlers that read each packet's values.
//
// Checks beyond "no crash": the packets, the values read from them and the skipped-byte count
// do not depend on how the stream was cut.

#include "FuzzSupport.h"

#include "ipc/IPCDecoder.h"
#include "ipc/IPCInterfaces.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

using qz::base::ipc::IPCDecoder;

namespace {

// Reads every value of a packet, choosing the reader from the value's description or, for
// undescribed values, from its position; writes down what it saw.
class Reader : public qz::base::ipc::IIPCClient, public qz::base::ipc::IIPCServer {
public:
    void onEvent(IPCDecoder& decoder) override { read("event", decoder); }
    void onAttached(IPCDecoder& decoder) override { read("attached", decoder); }
    void onAttachFailed(IPCDecoder& decoder) override { read("attach-failed", decoder); }
    void onRequestFailed(IPCDecoder& decoder) override { read("request-failed", decoder); }
    void onResponse(IPCDecoder& decoder) override { read("response", decoder); }
    void onAttach(IPCDecoder& decoder) override { read("attach", decoder); }
    void onRequest(IPCDecoder& decoder) override { read("request", decoder); }

    std::ostringstream m_Log;

private:
    void read(const char* what, IPCDecoder& decoder) {
        const IPC::Packet& packet = decoder.packet();
        m_Log << what << " id=" << decoder.id() << " token=" << decoder.token()
              << " size=" << packet.payload_size() << " values=" << packet.value_count() << ":";
        const uint32_t count = std::min<uint32_t>(packet.value_count(), 64);
        for (uint32_t index = 0; index < count; ++index) {
            int type = static_cast<int>(index % 7);
            for (const IPC::DataDescription& description : packet.data()) {
                if (description.index() == index && description.has_type()) {
                    type = static_cast<int>(description.type());
                    break;
                }
            }
            m_Log << " [" << type << "]";
            readOne(type, decoder);
        }
        m_Log << "\n";
    }

    void readOne(int type, IPCDecoder& decoder) {
        switch (type) {
        case IPC::DataDescription::MESSAGE: {
            IPC::InterfaceDescription message;
            m_Log << decoder.readMessage(message) << message.name();
            return;
        }
        case IPC::DataDescription::STRING: {
            std::string value;
            m_Log << decoder.readString(value) << value.size();
            return;
        }
        case IPC::DataDescription::FIXED64: {
            uint64_t value = 0;
            m_Log << decoder.readFixed64(value) << value;
            return;
        }
        case IPC::DataDescription::SINT32: {
            int32_t value = 0;
            m_Log << decoder.readInt32(value) << value;
            return;
        }
        case IPC::DataDescription::UINT32: {
            std::vector<uint32_t> values;
            m_Log << decoder.readUInt32Array(values) << values.size();
            uint32_t value = 0;
            m_Log << decoder.readUInt32(value) << value;
            return;
        }
        case IPC::DataDescription::BYTE: {
            char c = 0;
            bool b = false;
            std::vector<uint8_t> bytes;
            m_Log << decoder.readChar(c) << int(c) << decoder.readBool(b) << b
                  << decoder.readBytes(bytes) << bytes.size();
            return;
        }
        default: {
            std::vector<uint8_t> bytes;
            m_Log << decoder.readBytes(bytes) << bytes.size();
            return;
        }
        }
    }
};

struct Outcome {
    std::string log;
    uint64_t skipped = 0;
};

// Feeds the bytes in pieces of the given sizes (cycled; 0 means all at once) and stops at the
// first refused frame, as the owner of a connection would.
Outcome run(const std::string& stream, const std::vector<std::size_t>& pieces, bool limits) {
    Reader reader;
    IPCDecoder decoder(&reader, &reader);
    if (limits) decoder.setLimits(64, 256);
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(stream.data());
    std::size_t at = 0;
    for (std::size_t k = 0; at < stream.size(); ++k) {
        std::size_t piece = pieces.empty() ? 0 : pieces[k % pieces.size()];
        if (piece == 0 || piece > stream.size() - at) piece = stream.size() - at;
        const bool accepted = decoder.decode(bytes + at, piece);
        at += piece;
        if (!accepted) {
            reader.m_Log << "refused\n";
            break;
        }
    }
    return Outcome{reader.m_Log.str(), decoder.skippedBytes()};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qzfuzz::quietLogging();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    qzfuzz::Input input(data, size);
    const uint8_t control = input.byte();
    const bool limits = (control & 0x80) != 0;
    std::vector<std::size_t> pieces;
    for (int k = 0; k < (control & 0x07); ++k) pieces.push_back(input.byte() % 17);
    const std::string stream = input.remaining();

    const Outcome whole = run(stream, {}, limits);
    const Outcome cut = run(stream, pieces, limits);
    const Outcome bytewise = run(stream, {1}, limits);
    if (whole.log != cut.log || whole.log != bytewise.log) {
        std::fprintf(stderr, "decoding depends on the cut:\n%s---\n%s---\n%s", whole.log.c_str(),
                     cut.log.c_str(), bytewise.log.c_str());
        std::abort();
    }
    // After a refusal the bytes skipped depend on where the refused piece ended.
    if (whole.log.find("refused") == std::string::npos &&
        (whole.skipped != cut.skipped || whole.skipped != bytewise.skipped)) {
        std::fprintf(stderr, "skipped bytes depend on the cut: %llu %llu %llu\n",
                     static_cast<unsigned long long>(whole.skipped),
                     static_cast<unsigned long long>(cut.skipped),
                     static_cast<unsigned long long>(bytewise.skipped));
        std::abort();
    }
    return 0;
}
