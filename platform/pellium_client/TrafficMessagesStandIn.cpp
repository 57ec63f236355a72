/*
 * Keeps a set of traffic messages and named lists over them, and answers clients from both. A list
 * stores its filter and not its ids, so its content is worked out anew from the messages at each
 * query. Requests hand their work to the engine thread, which alone touches the messages, the
 * lists and the update flag; replies carry copies of what they report. A decoded traffic file
 * enters through an observer on the core, is merged into the messages by id, and is then reported
 * once per list if updates are registered.
 */
#include "TrafficMessagesStandIn.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace qz::platform {
namespace {
namespace traffic = sdk::com::quellor::pellium::traffic;

// The static type of each value picks the alternative stored in the field's variant, so the
// parameter types matter: idsOf finds the along-route flag only if it was stored as a bool.
traffic::Message message(uint32_t id, std::vector<std::string> texts, std::vector<uint32_t> icons,
                         uint32_t distance, bool alongRoute, double latitude, double longitude) {
    traffic::Message m;
    m.id = id;
    m.fields[traffic::FIELD_TEXTS] = std::move(texts);
    m.fields[traffic::FIELD_ICON_SET_IDS] = std::move(icons);
    m.fields[traffic::FIELD_DISTANCE] = distance;
    m.fields[traffic::FIELD_ALONG_ROUTE] = alongRoute;
    m.fields[traffic::FIELD_POSITION] = traffic::GeoPosition{latitude, longitude};
    return m;
}
}  // namespace

// The observer is installed by a posted job because it belongs to the engine thread; a file handed
// over before that job has run does not reach this object.
TrafficMessagesStandIn::TrafficMessagesStandIn(EngineCore& core)
    : ServiceStandIn(core, "traffic::TrafficMessages"), m_messages(defaultMessages()) {
    core.thread().post([this] {
        // Plain core would name the constructor's parameter, which the lambda does not capture;
        // this-> reaches the member function.
        this->core().trafficFileObserver() = [this](const std::string& file) { takeTrafficFile(file); };
    });
}

// Reads what it can and never reports an error: a file that cannot be opened gives an empty
// vector, and a bad line costs only itself. "7;Fog;500;35.6;139.7" becomes message 7, on the
// route, 500 m away, with "Fog" as its single text and no icons.
std::vector<TrafficMessagesStandIn::Message> TrafficMessagesStandIn::messagesOfFile(
    const std::string& file) {
    std::vector<Message> found;
    std::ifstream in(file, std::ios::binary);
    std::string line;
    // A decoded file is small; a huge or binary one is read no further than this.
    std::size_t lines = 0;
    while (lines++ < 1000 && std::getline(in, line)) {
        std::vector<std::string> fields;
        std::stringstream parts(line);
        std::string field;
        while (std::getline(parts, field, ';')) fields.push_back(field);
        // An empty text between two semicolons still counts as a field, while a semicolon at the
        // very end adds none, so "7;Fog;500;35.6;139.7;" passes too.
        if (fields.size() != 5) continue;
        try {
            std::size_t used = 0;
            const unsigned long id = std::stoul(fields[0], &used);
            // The id must be a number to its last character, so "7x" is skipped, and it must fit
            // 32 bits without being 0. The later numbers may have trailing characters, which lets
            // a line ending in a carriage return through.
            if (used != fields[0].size() || id == 0 || id > 0xFFFFFFFFul) continue;
            const unsigned long distance = std::stoul(fields[2]);
            const double latitude = std::stod(fields[3]);
            const double longitude = std::stod(fields[4]);
            found.push_back(message(static_cast<uint32_t>(id), {fields[1]}, {},
                                    static_cast<uint32_t>(distance), true, latitude, longitude));
        } catch (const std::exception&) {
            // std::stoul and std::stod throw on text without a number and on values out of range;
            // the line is dropped and reading goes on.
            continue;
        }
    }
    return found;
}

// Merges by id and removes nothing. A known message is replaced whole, in its old position: a line
// with id 1 takes away the default message's event and road texts as well. If a file has the same
// id twice, the later line wins.
void TrafficMessagesStandIn::takeTrafficFile(const std::string& file) {
    for (Message& decoded : messagesOfFile(file)) {
        auto known = std::find_if(m_messages.begin(), m_messages.end(),
                                  [&](const Message& m) { return m.id == decoded.id; });
        if (known != m_messages.end()) {
            *known = std::move(decoded);
        } else {
            m_messages.push_back(std::move(decoded));
        }
    }
    // The messages are merged before this check, so a client that registers later still finds them
    // in its lists.
    if (!m_listUpdates) return;
    for (const auto& list : m_lists) {
        const ListHandle handle = list.first;
        // Counted per list, as filters differ. With the default messages an "ONROUTE" list counts
        // 1 and an unfiltered one 3; a file with a new id 4 makes them 2 and 4. A list is reported
        // even if its count stays the same.
        const uint32_t count = static_cast<uint32_t>(idsOf(list.second).size());
        broadcastEvent([handle, count](Listener& l) { l.onListUpdate(handle, count); });
    }
}

std::vector<TrafficMessagesStandIn::Message> TrafficMessagesStandIn::defaultMessages() {
    // Only the first message lies along the route, so an "ONROUTE" list starts with id 1 alone.
    std::vector<Message> list = {
        message(1, {"Congestion", "Shuto Expressway C1, Kasumigaseki to Edobashi", "4 km, 20 min"},
                {2}, 1200, true, 35.6735, 139.7510),
        message(2, {"Accident", "Route 246, Aoyama 1-chome", "left lane closed"}, {5, 9}, 3400,
                false, 35.6727, 139.7240),
        message(3, {"Road works", "Tomei Expressway, Tokyo IC", "until 06:00"}, {7}, 15800, false,
                35.6170, 139.6330),
    };
    // The texts a message's headline is made of; the road works have only their kind.
    list[0].fields[traffic::FIELD_EVENT_TEXT] = std::string("Congestion");
    // The explicit std::string and uint32_t fix the variant's alternative; a bare literal could
    // select another one, such as bool.
    list[0].fields[traffic::FIELD_ROAD_TEXT] = std::string("Shuto Expressway C1");
    list[0].fields[traffic::FIELD_DURATION] = uint32_t{20};
    list[1].fields[traffic::FIELD_EVENT_TEXT] = std::string("Accident");
    list[1].fields[traffic::FIELD_ROAD_TEXT] = std::string("Route 246, Aoyama 1-chome");
    list[2].fields[traffic::FIELD_EVENT_CLASS_TEXT] = std::string("Road works");
    return list;
}

// Only the exact text "ONROUTE" filters; any other filter lets all messages through. The ids come
// in the order the messages are stored in.
std::vector<uint32_t> TrafficMessagesStandIn::idsOf(const std::string& filter) const {
    std::vector<uint32_t> ids;
    for (const Message& m : m_messages) {
        auto along = m.fields.find(traffic::FIELD_ALONG_ROUTE);
        // A message without the flag, or with a value of another type, counts as off the route;
        // testing the type first keeps std::get from throwing.
        const bool onRoute = along != m.fields.end() && std::holds_alternative<bool>(along->second) &&
                             std::get<bool>(along->second);
        if (filter != "ONROUTE" || onRoute) ids.push_back(m.id);
    }
    return ids;
}

// Sets the flag but reports no existing list; the next report comes with a new list or a traffic
// file.
TrafficMessagesStandIn::RequestId TrafficMessagesStandIn::registerListUpdate(Ticket ticket) {
    return request(
        "registerListUpdate", {}, ticket,
        [this] {
            m_listUpdates = true;
            return Reply([](Listener& l, Ticket t) { l.onRegisterListUpdate(t); });
        },
        Reply());
}

// Lists stay as they are and can still be queried. The listener gets no callback for this request.
TrafficMessagesStandIn::RequestId TrafficMessagesStandIn::unregisterListUpdate(Ticket ticket) {
    return request(
        "unregisterListUpdate", {}, ticket,
        [this] {
            m_listUpdates = false;
            return Reply();
        },
        Reply());
}

// Only the filter affects the list. The sort and route filter appear in the request's arguments
// and are not used further.
TrafficMessagesStandIn::RequestId TrafficMessagesStandIn::createList(const std::string& filter,
                                                                     const std::string& sort,
                                                                     const std::string& routeFilter,
                                                                     Ticket ticket) {
    return request(
        "createList", {filter, sort, routeFilter}, ticket,
        [this, filter] {
            // Handles count up from 1, and releasing a list does not free its handle for another.
            const ListHandle handle = m_nextHandle++;
            m_lists[handle] = filter;
            // Flag and count are read now and copied into the reply, which therefore needs no
            // engine thread state when it runs.
            const bool updates = m_listUpdates;
            const uint32_t count = static_cast<uint32_t>(idsOf(filter).size());
            // The new list's content follows its creation, for every listener.
            return Reply([handle, updates, count](Listener& l, Ticket t) {
                l.onCreateList(t, handle);
                if (updates) l.onListUpdate(handle, count);
            });
        },
        [](Listener& l, Ticket t) { l.onCreateListNotProcessed(t); });
}

TrafficMessagesStandIn::RequestId TrafficMessagesStandIn::releaseList(ListHandle handle,
                                                                      Ticket ticket) {
    return request(
        "releaseList", {std::to_string(handle)}, ticket,
        [this, handle] {
            // Erasing an unknown handle does nothing, so a second release is answered just like
            // the first.
            m_lists.erase(handle);
            return Reply([](Listener& l, Ticket t) { l.onReleaseList(t); });
        },
        Reply());
}

TrafficMessagesStandIn::RequestId TrafficMessagesStandIn::getMessageIds(ListHandle handle,
                                                                        MessageIdsTicket* idsTicket) {
    (void)idsTicket;  // the caller's memory: never written from the engine thread
    return request(
        "getMessageIds", {std::to_string(handle)}, nullptr,
        [this, handle] {
            auto list = m_lists.find(handle);
            // An unknown or released handle is an error, whereas a known list that matches no
            // message is answered with an empty vector.
            if (list == m_lists.end()) {
                return Reply([](Listener& l, Ticket t) { l.onGetMessageIdsError(t); });
            }
            const std::vector<uint32_t> ids = idsOf(list->second);
            return Reply([ids](Listener& l, Ticket t) { l.onGetMessageIds(t, ids); });
        },
        [](Listener& l, Ticket t) { l.onGetMessageIdsNotProcessed(t); });
}

// Returns copies cut down to the requested field types, in the order of the requested ids. An id
// given twice yields its message twice.
TrafficMessagesStandIn::RequestId TrafficMessagesStandIn::getMessages(
    const std::vector<uint32_t>& ids, const std::vector<int32_t>& fieldTypes, Ticket requestData) {
    std::vector<std::string> arguments;
    std::string idText;
    // Joined with commas for the request's arguments: ids 1 and 3 become "1,3".
    for (uint32_t id : ids) idText += (idText.empty() ? "" : ",") + std::to_string(id);
    std::string typeText;
    for (int32_t type : fieldTypes) typeText += (typeText.empty() ? "" : ",") + std::to_string(type);
    return request(
        "getMessages", {idText, typeText}, requestData,
        [this, ids, fieldTypes] {
            std::vector<Message> found;
            for (uint32_t id : ids) {
                auto m = std::find_if(m_messages.begin(), m_messages.end(),
                                      [id](const Message& each) { return each.id == id; });
                // Unknown ids are left out without an error, so the answer can be shorter than the
                // request; callers must match by id and not by position.
                if (m == m_messages.end()) continue;
                Message selected;
                selected.id = id;
                for (int32_t type : fieldTypes) {
                    auto field = m->fields.find(type);
                    // A field the message lacks is simply absent: message 3 has no road text. With
                    // no field types at all, only the id is filled in.
                    if (field != m->fields.end()) selected.fields.insert(*field);
                }
                found.push_back(std::move(selected));
            }
            return Reply([found](Listener& l, Ticket t) { l.onGetMessages(t, found); });
        },
        [](Listener& l, Ticket t) { l.onGetMessagesNotProcessed(t); });
}

TrafficMessagesStandIn::RequestId TrafficMessagesStandIn::GetSupportedMessageFieldTypes(
    Ticket ticket) {
    namespace traffic = sdk::com::quellor::pellium::traffic;
    return request(
        "GetSupportedMessageFieldTypes", {}, ticket,
        [] {
            // Event kinds and event values are listed although no message built here has them;
            // getMessages then leaves them out. A new field type must be added by hand.
            const std::vector<int32_t> types{
                traffic::FIELD_POSITION, traffic::FIELD_ALONG_ROUTE, traffic::FIELD_ICON_SET_IDS,
                traffic::FIELD_TEXTS,    traffic::FIELD_DISTANCE,    traffic::FIELD_EVENT_KINDS,
                traffic::FIELD_EVENT_VALUES, traffic::FIELD_EVENT_TEXT, traffic::FIELD_ROAD_TEXT,
                traffic::FIELD_EVENT_CLASS_TEXT, traffic::FIELD_DURATION};
            return Reply(
                [types](Listener& l, Ticket t) { l.onGetSupportedMessageFieldTypes(t, types); });
        },
        [](Listener& l, Ticket t) { l.onGetSupportedMessageFieldTypesNotProcessed(t); });
}

}  // namespace qz::platform
