#pragma once

// The engine's file and command channel: hands a command file to the engine component that the
// name addresses and returns that component's answer, and reads and writes the engine's files.
// Listener protocol as in pellium/common/Session.h.

#include "pellium/Types.h"

#include <cstdint>
#include <string>

namespace qz::sdk::com::quellor::pellium::mpd {

class MpdConsumer {
public:
    class IListener {
    public:
        virtual void onDelegate(Ticket ticket, const Bytes& result) {}
        virtual void onDelegateError(Ticket ticket) {}
        virtual void onDelegateNotProcessed(Ticket ticket) {}
        // The file's content, with the request type the read was asked with.
        virtual void onRead(Ticket ticket, int32_t requestType, const Bytes& content) {}
        virtual void onReadError(Ticket ticket) {}
        virtual void onReadNotProcessed(Ticket ticket) {}
        virtual void onWrite(Ticket ticket) {}
        virtual void onWriteError(Ticket ticket) {}
        virtual void onWriteNotProcessed(Ticket ticket) {}

        virtual void onAvailable(MpdConsumer* service) {}
        virtual void onUnavailable(MpdConsumer* service) {}
        virtual void onEventsPending(MpdConsumer* service) = 0;

    protected:
        ~IListener() = default;
    };

    virtual bool addListener(IListener* listener) = 0;
    virtual bool removeListener(IListener* listener) = 0;
    virtual bool dispatchEvents(IListener* listener) = 0;

    // name: the engine's path of the command file, e.g. "\qz_pellium\mgr\...\command.json".
    virtual RequestId delegate(const std::string& name, const Bytes& content, Ticket ticket) = 0;
    // name: the engine's path of the file; requestType comes back with the answer.
    virtual RequestId read(const std::string& name, int32_t requestType, Ticket ticket) = 0;
    // Replaces the file's content.
    virtual RequestId write(const std::string& name, const Bytes& content, Ticket ticket) = 0;

protected:
    ~MpdConsumer() = default;
};

}  // namespace qz::sdk::com::quellor::pellium::mpd
