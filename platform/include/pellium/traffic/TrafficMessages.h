#pragma once

// The engine's traffic messages: decoded messages kept in lists, each message an id with a map of
// typed fields. One list is shared by every client of the service: its creation and its updates
// are reported to every listener. Listener protocol as in pellium/common/Session.h: every request
// returns at once and is answered later on every listener; the first argument of an answer is the
// caller's request data (its ticket), null for the answers to list updates.

#include "pellium/Types.h"

#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace qz::sdk::com::quellor::pellium::traffic {

typedef uint8_t ListHandle;

// Field types of a message.
enum FieldType : int32_t {
    FIELD_ALONG_ROUTE = 49,       // bool
    FIELD_ICON_SET_IDS = 51,      // list of 32-bit icon-set ids
    FIELD_TEXTS = 52,             // list of texts; emergency messages: kind, caption, details
    FIELD_DISTANCE = 53,          // 32-bit distance to the event in metres
    FIELD_POSITION = 22,          // geographic position of the event
    FIELD_EVENT_KINDS = 62,       // list of 32-bit event kinds, one per event of the message
    FIELD_EVENT_VALUES = 63,      // list of 32-bit values, one per event, in the same order
    FIELD_EVENT_TEXT = 36,        // text: what happens
    FIELD_ROAD_TEXT = 38,         // text: where it happens
    FIELD_EVENT_CLASS_TEXT = 41,  // text: the kind of event, when there is no event text
    FIELD_DURATION = 44,          // 32-bit expected duration in minutes
};

struct GeoPosition {
    double latitude = 0;
    double longitude = 0;
};

typedef std::variant<bool, std::vector<uint32_t>, std::vector<std::string>, uint32_t, GeoPosition,
                     std::string>
    FieldValue;

struct Message {
    uint32_t id = 0;
    std::map<int32_t, FieldValue> fields;
};

// The engine's bookkeeping word pair of getMessageIds; the caller does not read it.
struct MessageIdsTicket {
    uint32_t words[2] = {0, 0};
};

class TrafficMessages {
public:
    class IListener {
    public:
        virtual void onRegisterListUpdate(Ticket ticket) {}
        virtual void onCreateList(Ticket ticket, ListHandle handle) {}
        virtual void onCreateListError(Ticket ticket) {}
        virtual void onCreateListNotProcessed(Ticket ticket) {}
        virtual void onListUpdate(ListHandle handle, uint32_t count) {}
        virtual void onListUpdateError(ListHandle handle) {}
        virtual void onGetMessageIds(Ticket requestData, const std::vector<uint32_t>& ids) {}
        virtual void onGetMessageIdsError(Ticket requestData) {}
        virtual void onGetMessageIdsNotProcessed(Ticket requestData) {}
        virtual void onGetMessages(Ticket requestData, const std::vector<Message>& messages) {}
        virtual void onGetMessagesError(Ticket requestData) {}
        virtual void onGetMessagesNotProcessed(Ticket requestData) {}
        virtual void onReleaseList(Ticket ticket) {}
        virtual void onGetSupportedMessageFieldTypes(Ticket ticket,
                                                     const std::vector<int32_t>& types) {}
        virtual void onGetSupportedMessageFieldTypesError(Ticket ticket) {}
        virtual void onGetSupportedMessageFieldTypesNotProcessed(Ticket ticket) {}

        virtual void onAvailable(TrafficMessages* service) {}
        virtual void onUnavailable(TrafficMessages* service) {}
        virtual void onEventsPending(TrafficMessages* service) = 0;

    protected:
        ~IListener() = default;
    };

    virtual bool addListener(IListener* listener) = 0;
    virtual bool removeListener(IListener* listener) = 0;
    virtual bool dispatchEvents(IListener* listener) = 0;

    // Asks for onListUpdate whenever a list's content changes.
    virtual RequestId registerListUpdate(Ticket ticket) = 0;
    virtual RequestId unregisterListUpdate(Ticket ticket) = 0;
    // A list of the messages the filters select, in the sort order.
    virtual RequestId createList(const std::string& filter, const std::string& sort,
                                 const std::string& routeFilter, Ticket ticket) = 0;
    virtual RequestId releaseList(ListHandle handle, Ticket ticket) = 0;
    // The ids of the list's messages, answered with null request data.
    virtual RequestId getMessageIds(ListHandle handle, MessageIdsTicket* idsTicket) = 0;
    // The messages of these ids (unknown ids are left out) with the fields of these types only.
    virtual RequestId getMessages(const std::vector<uint32_t>& ids,
                                  const std::vector<int32_t>& fieldTypes, Ticket requestData) = 0;
    // The field types the engine can fill in.
    virtual RequestId GetSupportedMessageFieldTypes(Ticket ticket) = 0;

protected:
    ~TrafficMessages() = default;
};

}  // namespace qz::sdk::com::quellor::pellium::traffic
