#pragma once

// Stand-in of the engine's traffic messages: a few plausible decoded messages and the lists made
// of them, kept on the engine thread. Every answer goes to every listener, so that a list one
// client creates is followed by the others.

#include "ServiceStandIn.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace qz::platform {

class TrafficMessagesStandIn final
    : public ServiceStandIn<sdk::com::quellor::pellium::traffic::TrafficMessages> {
public:
    using Message = sdk::com::quellor::pellium::traffic::Message;
    using ListHandle = sdk::com::quellor::pellium::traffic::ListHandle;
    using MessageIdsTicket = sdk::com::quellor::pellium::traffic::MessageIdsTicket;

    explicit TrafficMessagesStandIn(EngineCore& core);

    // The messages every stand-in starts with (ids 1, 2 and 3).
    static std::vector<Message> defaultMessages();

    RequestId registerListUpdate(Ticket ticket) override;
    RequestId unregisterListUpdate(Ticket ticket) override;
    RequestId createList(const std::string& filter, const std::string& sort,
                         const std::string& routeFilter, Ticket ticket) override;
    RequestId releaseList(ListHandle handle, Ticket ticket) override;
    RequestId getMessageIds(ListHandle handle, MessageIdsTicket* idsTicket) override;
    RequestId getMessages(const std::vector<uint32_t>& ids, const std::vector<int32_t>& fieldTypes,
                          Ticket requestData) override;
    // Every field type of FieldType.
    RequestId GetSupportedMessageFieldTypes(Ticket ticket) override;

    // The messages of a decoded TPEG file: the stand-in reads one message per line of text,
    // "<id>;<text>;<distance in m>;<latitude>;<longitude>", on the route (a known id is
    // replaced). Other lines, binary TPEG among them, carry nothing it knows.
    static std::vector<Message> messagesOfFile(const std::string& file);

private:
    // Engine thread: the file's messages join, and every list reports its update.
    void takeTrafficFile(const std::string& file);
    std::vector<uint32_t> idsOf(const std::string& filter) const;

    // Engine thread only.
    std::vector<Message> m_messages;
    std::map<ListHandle, std::string> m_lists;
    ListHandle m_nextHandle = 1;
    bool m_listUpdates = false;
};

}  // namespace qz::platform
