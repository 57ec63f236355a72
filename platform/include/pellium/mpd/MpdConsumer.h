#pragma once

// The engine's file and command channel: hands a command file to the engine component that the
// name addresses and returns that component's answer, and reads files of the engine's storage.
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
        // status 0: the file's bytes; any other status: no such file (content empty).
        virtual void onRead(Ticket ticket, int32_t status, const Bytes& content) {}
        virtual void onReadError(Ticket ticket) {}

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
    // path: the engine's path of the file, e.g. "\qz_pellium\mgr\positioning\gps.json".
    virtual RequestId read(const std::string& path, Ticket ticket) = 0;

protected:
    ~MpdConsumer() = default;
};

}  // namespace qz::sdk::com::quellor::pellium::mpd
