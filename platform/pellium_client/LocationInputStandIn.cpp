/*
 * Answers address entry, search, geocoding and address matching from the street table in
 * searchdata. Each handle owns a context with the address built so far, the level being entered
 * (criterion), the text spelled and the last result list. The usual round is to set a criterion,
 * spell or search within it, then select an entry by its index, which extends the address and
 * clears the other three for the next level. Requests return their confirmation as a Reply and
 * post the resulting notification as a separate job, which is broadcast only while its kind is
 * subscribed. Matching and completion requests need a valid handle but leave its context alone.
 */
#include "LocationInputStandIn.h"

#include "SearchData.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace qz::platform {
namespace {

namespace pellium = sdk::com::quellor::pellium;
namespace addr = pellium::addr;
using Listener = addr::LocationInput::IListener;
using Reply = control::Reply<addr::LocationInput>;
using Entry = LocationInputStandIn::Entry;

// Lowers byte by byte, going through unsigned char because std::tolower is undefined for negative
// char values. The length never changes, so sizes and positions taken from the folded text also
// hold for the original.
std::string folded(const std::string& text) {
    std::string out = text;
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool startsWith(const std::string& name, const std::string& prefix) {
    // The size test rejects a name shorter than the prefix. An empty prefix matches every name,
    // which is how an empty search lists a whole level.
    return folded(name).compare(0, prefix.size(), folded(prefix)) == 0 &&
           name.size() >= prefix.size();
}

const std::string* text(const addr::AddressList& address, uint16_t code) {
    for (const auto& element : address) {
        // The pointer form of boost::get yields null instead of throwing when the element holds
        // another type, so a coordinate, which is stored as a double, reads as "no text". Only the
        // first element with the code counts.
        if (element.selectionCriterion == code) return boost::get<std::string>(&element.value);
    }
    return nullptr;
}

bool has(const addr::AddressList& address, uint16_t code) { return text(address, code) != nullptr; }

// The level the address asks for next; 0 once it is complete.
uint16_t nextLevel(const addr::AddressList& address) {
    // Tests run from the deepest level up, so the deepest part present decides: an address with
    // country and city asks for the street, one with a street asks for the house number. The state
    // is not a level of its own, since a city entry brings it along.
    if (has(address, addr::SELCRIT_HOUSENUMBER) || has(address, addr::SELCRIT_CROSSING)) return 0;
    if (has(address, addr::SELCRIT_STREET)) return addr::SELCRIT_HOUSENUMBER;
    if (has(address, addr::SELCRIT_CITY)) return addr::SELCRIT_STREET;
    if (has(address, addr::SELCRIT_COUNTRY)) return addr::SELCRIT_CITY;
    return addr::SELCRIT_COUNTRY;
}

void addCoordinate(addr::AddressList& elements, double latitude, double longitude) {
    elements.push_back({addr::SELCRIT_LATITUDE, latitude});
    elements.push_back({addr::SELCRIT_LONGITUDE, longitude});
}

// Compares exactly, case included, and a missing part never matches. That suits addresses built by
// selectEntry, whose parts are copies of the table's own text.
bool same(const std::string* value, const std::string& wanted) {
    return value != nullptr && *value == wanted;
}

// The entries of the level within the address, sorted by name.
std::vector<Entry> levelEntries(uint16_t criterion, const addr::AddressList& address) {
    // One pass over the street table collects the distinct names of the level, so the first row
    // with a name supplies the entry's elements and coordinate. A criterion of 0, as left by
    // setAddress or selectEntry, fits no case and gives an empty list.
    std::vector<Entry> entries;
    auto known = [&entries](const std::string& name) {
        return std::any_of(entries.begin(), entries.end(),
                           [&name](const Entry& e) { return e.name == name; });
    };
    for (const searchdata::Street& street : searchdata::streets()) {
        switch (criterion) {
            case addr::SELCRIT_COUNTRY:
                if (!known(street.country)) {
                    // An entry holds just the parts its level adds, because selectEntry appends
                    // them to an address that already has the levels above. A country brings no
                    // coordinate; the deeper levels do.
                    entries.push_back({street.country, {{addr::SELCRIT_COUNTRY, street.country}}});
                }
                break;
            case addr::SELCRIT_CITY:
                if (same(text(address, addr::SELCRIT_COUNTRY), street.country) &&
                    !known(street.city)) {
                    Entry entry{street.city,
                                {{addr::SELCRIT_STATE, street.state},
                                 {addr::SELCRIT_CITY, street.city}}};
                    addCoordinate(entry.elements, street.latitude, street.longitude);
                    entries.push_back(entry);
                }
                break;
            case addr::SELCRIT_STREET:
                if (same(text(address, addr::SELCRIT_COUNTRY), street.country) &&
                    same(text(address, addr::SELCRIT_CITY), street.city) && !known(street.street)) {
                    Entry entry{street.street,
                                {{addr::SELCRIT_ZIPCODE, street.zipCode},
                                 {addr::SELCRIT_STREET, street.street}}};
                    addCoordinate(entry.elements, street.latitude, street.longitude);
                    entries.push_back(entry);
                }
                break;
            case addr::SELCRIT_HOUSENUMBER:
                if (same(text(address, addr::SELCRIT_COUNTRY), street.country) &&
                    same(text(address, addr::SELCRIT_CITY), street.city) &&
                    same(text(address, addr::SELCRIT_STREET), street.street)) {
                    // Rows of the same street contribute their numbers to one list, with a number
                    // found twice kept once. The coordinate is the street's, as the table has none
                    // per house.
                    for (const std::string& number : street.houseNumbers) {
                        if (known(number)) continue;
                        Entry entry{number, {{addr::SELCRIT_HOUSENUMBER, number}}};
                        addCoordinate(entry.elements, street.latitude, street.longitude);
                        entries.push_back(entry);
                    }
                }
                break;
            case addr::SELCRIT_CROSSING:
                // Every other street of the same city counts as crossing the chosen one. With
                // streets A, B and C in a city and A in the address, the list is B and C; without
                // a street in the address it is empty.
                if (same(text(address, addr::SELCRIT_COUNTRY), street.country) &&
                    same(text(address, addr::SELCRIT_CITY), street.city) &&
                    has(address, addr::SELCRIT_STREET) &&
                    !same(text(address, addr::SELCRIT_STREET), street.street) &&
                    !known(street.street)) {
                    Entry entry{street.street, {{addr::SELCRIT_CROSSING, street.street}}};
                    addCoordinate(entry.elements, street.latitude, street.longitude);
                    entries.push_back(entry);
                }
                break;
            default:
                break;
        }
    }
    // The order is by folded text, so house numbers sort as strings: "10" comes before "2". Names
    // that differ only in case keep the table's order. Result indices and character offsets both
    // refer to this order.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return folded(a.name) < folded(b.name); });
    return entries;
}

std::vector<Entry> matching(const std::vector<Entry>& entries, const std::string& prefix) {
    std::vector<Entry> out;
    // Keeps the order of the input, so a filtered list is still sorted by name.
    for (const Entry& entry : entries) {
        if (startsWith(entry.name, prefix)) out.push_back(entry);
    }
    return out;
}

// The length of a UTF-8 character from its first byte.
std::size_t characterLength(unsigned char first) {
    // The ranges are tested from the top because each lower bound also admits the higher ones:
    // 0xE3 gives 3, 0xC3 gives 2. An ASCII byte or a continuation byte gives 1, so a loop that
    // advances by this length always moves on.
    if (first >= 0xF0) return 4;
    if (first >= 0xE0) return 3;
    if (first >= 0xC0) return 2;
    return 1;
}

std::string upper(std::string character) {
    // Only single-byte characters are raised, since std::toupper handles one byte at a time; a
    // multi-byte character passes unchanged. In spell this makes "b" and "B" one next character.
    if (character.size() == 1) {
        character[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(character[0])));
    }
    return character;
}

Reply error(void (Listener::*handler)(pellium::Ticket, int32_t), int32_t code) {
    // Binds the error handler and code into a Reply; the listener and ticket are supplied when the
    // Reply is called. It lets a request leave its job early with one return.
    return [handler, code](Listener& l, pellium::Ticket t) { (l.*handler)(t, code); };
}

// Counts bytes, not characters: "Main" gives "length 4", while a single full-width digit gives
// "length 3". The text itself stays out of the journal.
std::string length(const std::string& text) { return "length " + std::to_string(text.size()); }

// What the journal shows of a spell input: the editing keys by name, a text by its length.
std::string spellInput(const std::string& input) {
    if (input == "\b") return "backspace";
    if (input == "\r") return "clear";
    return length(input);
}

// Full-width digits and minus, as the BL sends them, to ASCII.
std::string narrowed(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
        // Full-width 0 to 9 are the UTF-8 bytes EF BC 90 to EF BC 99, so the last byte minus 0x90
        // is the digit: EF BC 93 becomes '3'. The bound on i + 2 comes first, so a sequence cut
        // off at the end of the text is copied as it is and not read past.
        if (i + 2 < text.size() && byte(i) == 0xEF && byte(i + 1) == 0xBC &&
            byte(i + 2) >= 0x90 && byte(i + 2) <= 0x99) {
            out += static_cast<char>('0' + (byte(i + 2) - 0x90));
            // Together with the loop's own increment this steps over all three bytes of the
            // character.
            i += 2;
        } else if (i + 2 < text.size() && byte(i) == 0xEF && byte(i + 1) == 0xBC &&
                   byte(i + 2) == 0x8D) {
            out += '-';
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// ASCII digits and minus to their full-width forms, as the engine spells Japanese blocks.
std::string widened(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (c >= '0' && c <= '9') {
            out += "\xEF\xBC";
            // The reverse of narrowed: '5' is 5 above '0', giving 0x95 as the last byte after EF
            // BC. Bytes of multi-byte characters lie outside the ASCII range and are copied
            // through.
            out += static_cast<char>(0x90 + (c - '0'));
        } else if (c == '-') {
            out += "\xEF\xBC\x8D";
        } else {
            out += c;
        }
    }
    return out;
}

bool sameFolded(const std::string* wanted, const std::string& data) {
    // A part the caller did not name puts no limit on the match, so a null pointer agrees with any
    // data.
    return wanted == nullptr || folded(*wanted) == folded(data);
}

// Works in two ways. Without a block it gives one result per state and city and offers the block
// as the next level; with a block it gives the house numbers that fit it, each guidable. A state
// or city that is named must match in full, ignoring case.
addr::MatchResults matchStreets(const addr::AddressList& address) {
    const std::string* state = text(address, addr::SELCRIT_STATE);
    const std::string* city = text(address, addr::SELCRIT_CITY);
    const std::string* block = text(address, addr::SELCRIT_AZA);
    // Narrowing first lets a block written in full-width digits be compared with the table's house
    // numbers; matchStreets widens the digits again in its results.
    const std::string wantedBlock = block != nullptr ? folded(narrowed(*block)) : std::string();
    addr::MatchResults results;
    std::vector<std::string> seen;
    for (const searchdata::Street& street : searchdata::streets()) {
        if (!sameFolded(state, street.state) || !sameFolded(city, street.city)) continue;
        // (house number or empty for the street's level, guidable)
        std::vector<std::pair<std::string, bool>> candidates;
        if (block == nullptr) {
            // The line break keeps the two names apart in the key, so that "A" with "BC" and "AB"
            // with "C" do not count as the same place.
            const std::string key = street.state + "\n" + street.city;
            if (std::find(seen.begin(), seen.end(), key) != seen.end()) continue;
            seen.push_back(key);
            candidates.emplace_back(std::string(), false);
        } else {
            const std::string name = folded(street.street);
            // A block is the street name followed directly by the house number. For street "Kita"
            // the block "Kita1-2" leaves "1-2" as the number; a block that does not begin with the
            // street name skips the street.
            if (wantedBlock.compare(0, name.size(), name) != 0) continue;
            const std::string number = wantedBlock.substr(name.size());
            if (std::find(street.houseNumbers.begin(), street.houseNumbers.end(), number) !=
                street.houseNumbers.end()) {
                candidates.emplace_back(number, true);
            } else {
                // A number the street does not have, or none at all, offers every house number of
                // the street instead. A street without house numbers then gives no result.
                for (const std::string& house : street.houseNumbers) candidates.emplace_back(house, true);
            }
        }
        for (const auto& candidate : candidates) {
            addr::MatchResult result;
            result.guidable = candidate.second;
            if (block == nullptr) result.availableSelectionCriteria.push_back(addr::SELCRIT_AZA);
            // The result repeats only the parts that were asked for, in the order asked, with the
            // table's spelling in place of the caller's. Other codes are dropped, and the
            // coordinate is added at the end in any case.
            for (const addr::AddressElement& asked : address) {
                switch (asked.selectionCriterion) {
                    case addr::SELCRIT_STATE:
                        result.addressList.push_back({addr::SELCRIT_STATE, street.state});
                        break;
                    case addr::SELCRIT_CITY:
                        result.addressList.push_back({addr::SELCRIT_CITY, street.city});
                        break;
                    case addr::SELCRIT_AZA:
                        result.addressList.push_back(
                            {addr::SELCRIT_AZA, widened(street.street + candidate.first)});
                        break;
                    default:
                        break;
                }
            }
            addCoordinate(result.addressList, street.latitude, street.longitude);
            results.push_back(result);
        }
    }
    return results;
}

double distanceMetres(double lat1, double lon1, double lat2, double lon2) {
    const double toRadians = M_PI / 180.0;
    // Treats the area between the points as flat, which is accurate enough over short distances.
    // Longitude is shrunk by the cosine of the mean latitude: 0.001 degrees of latitude is about
    // 111 m everywhere, but 0.001 degrees of longitude only about 56 m at 60 degrees north.
    const double x = (lon2 - lon1) * toRadians * std::cos((lat1 + lat2) / 2 * toRadians);
    const double y = (lat2 - lat1) * toRadians;
    return std::sqrt(x * x + y * y) * 6371000.0;
}

// The street's address down to the street, with its coordinate.
addr::AddressList streetAddress(const searchdata::Street& street) {
    addr::AddressList address{{addr::SELCRIT_COUNTRY, street.country},
                              {addr::SELCRIT_STATE, street.state},
                              {addr::SELCRIT_CITY, street.city},
                              {addr::SELCRIT_ZIPCODE, street.zipCode},
                              {addr::SELCRIT_STREET, street.street}};
    addCoordinate(address, street.latitude, street.longitude);
    return address;
}

const std::string& partOf(const searchdata::Street& street, uint16_t code) {
    // The function returns a reference, so the empty answer needs an object that outlives the
    // call. Callers read empty as "the table does not hold this part".
    static const std::string none;
    switch (code) {
        case addr::SELCRIT_COUNTRY: return street.country;
        case addr::SELCRIT_STATE: return street.state;
        case addr::SELCRIT_CITY: return street.city;
        case addr::SELCRIT_ZIPCODE: return street.zipCode;
        case addr::SELCRIT_STREET: return street.street;
        default: return none;
    }
}

// Whether every text part of the address agrees with the street (a house number with one of
// its numbers); parts the data does not hold never agree.
bool agrees(const searchdata::Street& street, const addr::AddressList& address, bool exact) {
    for (const auto& element : address) {
        const std::string* wanted = boost::get<std::string>(&element.value);
        // Coordinates are not text and are passed over, so they neither help nor prevent a match.
        // An address without any text part agrees with every street.
        if (wanted == nullptr) continue;
        if (element.selectionCriterion == addr::SELCRIT_HOUSENUMBER) {
            // A house number must equal one of the street's numbers even when exact is false;
            // otherwise "1" would also agree with "10" and "12".
            if (std::find(street.houseNumbers.begin(), street.houseNumbers.end(), *wanted) ==
                street.houseNumbers.end()) {
                return false;
            }
            continue;
        }
        const std::string& have = partOf(street, element.selectionCriterion);
        if (have.empty()) return false;
        // With exact the whole part must match, otherwise its beginning is enough, in both cases
        // ignoring case: "Ber" agrees with "Berlin" only when exact is false.
        if (exact ? folded(have) != folded(*wanted) : !startsWith(have, *wanted)) return false;
    }
    return true;
}

}  // namespace

LocationInputStandIn::LocationInputStandIn(EngineCore& core)
    : ServiceStandIn(core, "addr::LocationInput") {}

void LocationInputStandIn::subscribe(Kind kind, const char* name) {
    // Subscriptions are counted per kind, not flagged, so after two calls one unsubscribe still
    // leaves a count of 1. Both calls are journaled without arguments.
    ++m_subscriptions[kind];
    control::hooks::record("addr::LocationInput", name, {});
}

void LocationInputStandIn::unsubscribe(Kind kind, const char* name) {
    if (m_subscriptions[kind].load() > 0) --m_subscriptions[kind];
    control::hooks::record("addr::LocationInput", name, {});
}

// Returns null for a handle that has no context. Requests turn that into kErrorUnknownHandle,
// while posted jobs quietly drop their notification.
LocationInputStandIn::Context* LocationInputStandIn::find(Handle handle) {
    const auto it = m_contexts.find(handle);
    return it == m_contexts.end() ? nullptr : &it->second;
}

void LocationInputStandIn::notifyContent(Handle handle, const Context& context, bool offMap) {
    if (!subscribed(CONTENT)) return;
    // A complete address gives level 0, which is not a criterion, so the list of available
    // criteria then stays empty.
    const uint16_t next = nextLevel(context.address);
    addr::SelectionCriteria available;
    if (next != 0) available.push_back(next);
    // A street is made precise by a house number or by one of the other streets of its city
    // crossing it.
    if (next == addr::SELCRIT_HOUSENUMBER && !has(context.address, addr::SELCRIT_CROSSING) &&
        !levelEntries(addr::SELCRIT_CROSSING, context.address).empty()) {
        available.push_back(addr::SELCRIT_CROSSING);
    }
    // A street is enough to be guided to, with or without a house number, unless the position was
    // off the map.
    const bool guidable = !offMap && has(context.address, addr::SELCRIT_STREET);
    // The broadcast gets its own copy, since the context is only borrowed here and a later request
    // may change it.
    const AddressList address = context.address;
    broadcastEvent([handle, guidable, available, address](Listener& l) {
        l.onContentUpdated(handle, guidable, available, address);
    });
}

void LocationInputStandIn::notifyWindow(Handle handle, const Context& context, uint16_t offset,
                                        uint16_t size) {
    if (!subscribed(RESULTS)) return;
    // The count is reported in 16 bits, so a longer list is capped at 65535 and not wrapped around
    // to a small number.
    const std::size_t total = std::min<std::size_t>(context.results.size(), 0xFFFF);
    // Both ends are clamped to the list. With 30 results, offset 25 and size 10 give the window 25
    // to 29 with a reported size of 5; offset 40 gives an empty window at 30. The sum is formed in
    // size_t, so it cannot overflow 16 bits.
    const std::size_t first = std::min<std::size_t>(offset, total);
    const std::size_t last = std::min<std::size_t>(first + size, total);
    addr::ResultListWindow window;
    for (std::size_t i = first; i < last; ++i) window.push_back(context.results[i].elements);
    const auto count = static_cast<uint16_t>(total);
    const auto windowOffset = static_cast<uint16_t>(first);
    const auto windowSize = static_cast<uint16_t>(last - first);
    broadcastEvent([=](Listener& l) {
        l.onSearchResultList(handle, count, windowOffset, windowSize, window);
    });
}

LocationInputStandIn::RequestId LocationInputStandIn::createLocationInput(Session session,
                                                                          Ticket ticket) {
    // A request passes its name, the values to journal, the ticket, the job that produces the
    // Reply, and a second handler for a request that was not processed. The other requests here
    // are built the same way.
    return request(
        "CreateLocationInput", {std::to_string(session)}, ticket,
        [this, session]() -> Reply {
            if (session == 0) return error(&Listener::onCreateLocationInputError, kErrorNoSession);
            if (m_contexts.size() >= kMaxContexts) {
                return error(&Listener::onCreateLocationInputError, kErrorNoHandleLeft);
            }
            // The search goes on from the last number given instead of taking the lowest free one,
            // and wraps from 255 to 1, so 0 is never handed out. After 7, with 8 in use, the next
            // handle is 9. The loop needs a free number to end, so kMaxContexts must not exceed
            // 255.
            Handle handle = m_lastHandle;
            do {
                handle = static_cast<Handle>(handle == 255 ? 1 : handle + 1);
            } while (m_contexts.count(handle) != 0);
            m_lastHandle = handle;
            // Indexing creates the context, with an empty address; from there nextLevel asks for
            // the country first.
            m_contexts[handle];
            return [handle](Listener& l, Ticket t) { l.onCreateLocationInput(t, handle); };
        },
        [](Listener& l, Ticket t) { l.onCreateLocationInputNotProcessed(t); });
}

LocationInputStandIn::RequestId LocationInputStandIn::setAddress(Session session, Handle handle,
                                                                 const AddressList& address,
                                                                 Ticket ticket) {
    return request(
        "SetAddress",
        {std::to_string(session), std::to_string(handle), std::to_string(address.size())}, ticket,
        [this, handle, address]() -> Reply {
            Context* context = find(handle);
            if (context == nullptr) return error(&Listener::onSetAddressError, kErrorUnknownHandle);
            // Replaces the whole address. The results, the spelled text and the criterion belonged
            // to the old one and are reset with it, so a criterion has to be set again before
            // spell or search finds anything.
            context->address = address;
            context->results.clear();
            context->spelled.clear();
            context->criterion = 0;
            // Posted as a job of its own because the confirmation only exists once this job has
            // returned its Reply. The job carries the handle and looks the context up afresh, so
            // it depends on no pointer from this one.
            core().thread().post([this, handle] {
                if (const Context* now = find(handle)) notifyContent(handle, *now);
            });
            return [](Listener& l, Ticket t) { l.onSetAddress(t); };
        },
        [](Listener& l, Ticket t) { l.onSetAddressNotProcessed(t); });
}

LocationInputStandIn::RequestId LocationInputStandIn::setSelectionCriterion(Session session,
                                                                            Handle handle,
                                                                            uint16_t criterion,
                                                                            Ticket ticket) {
    return request(
        "SetSelectionCriterion",
        {std::to_string(session), std::to_string(handle), std::to_string(criterion)}, ticket,
        [this, handle, criterion]() -> Reply {
            Context* context = find(handle);
            if (context == nullptr) {
                return error(&Listener::onSetSelectionCriterionError, kErrorUnknownHandle);
            }
            // Moves the entry to another level of the same address: the address stays, while
            // results and spelled text of the former level are dropped. The criterion is stored as
            // given; one that levelEntries does not know just yields empty lists.
            context->criterion = criterion;
            context->results.clear();
            context->spelled.clear();
            core().thread().post([this, handle, criterion] {
                if (find(handle) == nullptr || !subscribed(CRITERION)) return;
                broadcastEvent(
                    [handle, criterion](Listener& l) { l.onCurrentSelectionCriterion(handle, criterion); });
            });
            return [](Listener& l, Ticket t) { l.onSetSelectionCriterion(t); };
        },
        [](Listener& l, Ticket t) { l.onSetSelectionCriterionNotProcessed(t); });
}

LocationInputStandIn::RequestId LocationInputStandIn::spell(Session session, Handle handle,
                                                            const std::string& input,
                                                            uint16_t maxWindowSize,
                                                            Ticket ticket) {
    return request(
        "Spell",
        {std::to_string(session), std::to_string(handle), spellInput(input),
         std::to_string(maxWindowSize)},
        ticket,
        [this, handle, typed = narrowed(input)]() -> Reply {
            // Works on the narrowed text from here on. A full-width digit arrives as three bytes
            // and would be taken for a whole text below; narrowed to one byte it is appended like
            // any typed key.
            const std::string& input = typed;
            Context* context = find(handle);
            if (context == nullptr) return error(&Listener::onSpellError, kErrorUnknownHandle);
            if (input == "\b") {
                if (!context->spelled.empty()) context->spelled.pop_back();
            } else if (input == "\r") {
                context->spelled.clear();
            } else if (input.size() == 1) {
                context->spelled += input;
            } else {
                // Anything that is not a single byte replaces the spelled text as a whole, and an
                // empty input therefore empties it.
                context->spelled = input;
            }
            // The candidates are worked out anew from the table on every call, so the results of
            // an earlier search are neither used nor changed.
            const std::vector<Entry> candidates =
                matching(levelEntries(context->criterion, context->address), context->spelled);
            // The unique string runs as far as all candidates agree.
            std::string unique = context->spelled;
            // Without a candidate the typed text is reported back as it is, with no next
            // characters and no full match, and it stays in the context.
            if (!candidates.empty()) {
                const std::string& first = candidates.front().name;
                std::size_t common = first.size();
                // Comparing each candidate with the first is enough, as common can only shrink.
                // For "Hafenweg" and "Hauptstrasse" it ends at 2, so typing "h" is completed to
                // "Ha", in the table's spelling.
                for (const Entry& entry : candidates) {
                    std::size_t n = 0;
                    while (n < common && n < entry.name.size() &&
                           std::tolower(static_cast<unsigned char>(entry.name[n])) ==
                               std::tolower(static_cast<unsigned char>(first[n]))) {
                        ++n;
                    }
                    common = n;
                }
                // Never cut a UTF-8 character.
                while (common > 0 && common < first.size() &&
                       (static_cast<unsigned char>(first[common]) & 0xC0) == 0x80) {
                    --common;
                }
                // Stepping back may take common below what was typed; the maximum keeps the result
                // at least that long, and the inner minimum keeps it within the name.
                unique = first.substr(0, std::max(common, std::min(context->spelled.size(), first.size())));
            }
            std::vector<std::string> next;
            bool fullMatch = false;
            for (const Entry& entry : candidates) {
                // A candidate equal to the completed text is a full match and has no next
                // character. With "Berg" and "Bergweg" and "berg" typed, fullMatch is true and "W"
                // is still offered, so both can be reported at once.
                if (folded(entry.name) == folded(unique)) {
                    fullMatch = true;
                    continue;
                }
                if (entry.name.size() <= unique.size()) continue;
                const std::size_t size =
                    characterLength(static_cast<unsigned char>(entry.name[unique.size()]));
                const std::string character = upper(entry.name.substr(unique.size(), size));
                // Characters several candidates share are offered once. After "Ha", "Hafenweg" and
                // "Hauptstrasse" give "F" and "U", which are sorted and joined below to "FU".
                if (std::find(next.begin(), next.end(), character) == next.end()) {
                    next.push_back(character);
                }
            }
            std::sort(next.begin(), next.end());
            // The speller completes the text as far as it is unambiguous.
            if (!candidates.empty()) context->spelled = unique;
            std::string valid;
            for (const std::string& character : next) valid += character;
            core().thread().post([this, handle, unique, valid, fullMatch] {
                if (find(handle) == nullptr || !subscribed(SPELL)) return;
                broadcastEvent([=](Listener& l) { l.onSpellResult(handle, unique, valid, fullMatch); });
            });
            return [](Listener& l, Ticket t) { l.onSpell(t); };
        },
        [](Listener& l, Ticket t) { l.onSpellNotProcessed(t); });
}

LocationInputStandIn::RequestId LocationInputStandIn::search(Session session, Handle handle,
                                                             const std::string& input,
                                                             uint16_t maxWindowSize,
                                                             Ticket ticket) {
    return request(
        "Search",
        {std::to_string(session), std::to_string(handle), length(input),
         std::to_string(maxWindowSize)},
        ticket,
        [this, handle, input = narrowed(input), maxWindowSize]() -> Reply {
            Context* context = find(handle);
            if (context == nullptr) return error(&Listener::onSearchError, kErrorUnknownHandle);
            // The whole list is kept in the context, since getListOffsets, requestListUpdate and
            // selectEntry all refer to it by index. The text searched for is the input alone; what
            // was spelled before plays no part.
            context->results = matching(levelEntries(context->criterion, context->address), input);
            core().thread().post([this, handle, maxWindowSize] {
                const Context* now = find(handle);
                if (now == nullptr) return;
                // The search is already done at this point; the two states merely frame the result
                // window. All three are sent from one job so that they go out in this order.
                if (subscribed(STATUS)) {
                    broadcastEvent([handle](Listener& l) {
                        l.onSearchStatus(handle, addr::SEARCH_SEARCHING);
                    });
                }
                // Only the first window is sent unasked; further ones are fetched with
                // requestListUpdate.
                notifyWindow(handle, *now, 0, maxWindowSize);
                if (subscribed(STATUS)) {
                    broadcastEvent([handle](Listener& l) {
                        l.onSearchStatus(handle, addr::SEARCH_FINISHED);
                    });
                }
            });
            return [](Listener& l, Ticket t) { l.onSearch(t); };
        },
        [](Listener& l, Ticket t) { l.onSearchNotProcessed(t); });
}

LocationInputStandIn::RequestId LocationInputStandIn::getListOffsets(
    Session session, Handle handle, const std::string& characterSet, bool getNextPossibleIndex,
    Ticket ticket) {
    return request(
        "GetListOffsets",
        {std::to_string(session), std::to_string(handle), length(characterSet),
         getNextPossibleIndex ? "true" : "false"},
        ticket,
        [this, session, handle, characterSet]() -> Reply {
            Context* context = find(handle);
            if (context == nullptr) {
                return error(&Listener::onGetListOffsetsError, kErrorUnknownHandle);
            }
            addr::CharacterOffsets offsets;
            // The set is walked character by character, not byte by byte, so the step is taken in
            // the body by the length of each character.
            for (std::size_t i = 0; i < characterSet.size();) {
                const std::size_t size =
                    characterLength(static_cast<unsigned char>(characterSet[i]));
                addr::CharacterOffset entry;
                entry.character = characterSet.substr(i, size);
                i += size;
                // The list is sorted by name, so the first hit is where the character's block
                // starts: with Aachen, Berlin and Bonn, "A" gets 0 and "B" gets 1. A character
                // without a hit keeps the entry's default offset. The limit of 0x7FFF keeps the
                // index within the signed 16 bits of the offset.
                for (std::size_t k = 0; k < context->results.size() && k < 0x7FFF; ++k) {
                    if (startsWith(context->results[k].name, entry.character)) {
                        entry.offset = static_cast<int16_t>(k);
                        break;
                    }
                }
                offsets.push_back(entry);
            }
            core().thread().post([this, session, handle, offsets] {
                if (find(handle) == nullptr || !subscribed(OFFSETS)) return;
                broadcastEvent([=](Listener& l) {
                    l.onCharacterOffsetsInResultList(session, handle, offsets);
                });
            });
            return [](Listener& l, Ticket t) { l.onGetListOffsets(t); };
        },
        [](Listener& l, Ticket t) { l.onGetListOffsetsNotProcessed(t); });
}

LocationInputStandIn::RequestId LocationInputStandIn::requestListUpdate(Session session,
                                                                        Handle handle,
                                                                        uint16_t offset,
                                                                        uint16_t windowSize,
                                                                        Ticket ticket) {
    return request(
        "RequestListUpdate",
        {std::to_string(session), std::to_string(handle), std::to_string(offset),
         std::to_string(windowSize)},
        ticket,
        [this, handle, offset, windowSize]() -> Reply {
            if (find(handle) == nullptr) {
                return error(&Listener::onRequestListUpdateError, kErrorUnknownHandle);
            }
            // The window is cut from the results the context holds when this job runs. An offset
            // beyond the list is not an error and gives an empty window.
            core().thread().post([this, handle, offset, windowSize] {
                if (const Context* now = find(handle)) notifyWindow(handle, *now, offset, windowSize);
            });
            return [](Listener& l, Ticket t) { l.onRequestListUpdate(t); };
        },
        [](Listener& l, Ticket t) { l.onRequestListUpdateNotProcessed(t); });
}

LocationInputStandIn::RequestId LocationInputStandIn::selectEntry(Session session, Handle handle,
                                                                  uint16_t index, Ticket ticket) {
    return request(
        "SelectEntry", {std::to_string(session), std::to_string(handle), std::to_string(index)},
        ticket,
        [this, handle, index]() -> Reply {
            Context* context = find(handle);
            if (context == nullptr) return error(&Listener::onSelectEntryError, kErrorUnknownHandle);
            // The index counts from the start of the whole result list, not of the window last
            // sent. After a selection the list is empty, so a second one without a new search ends
            // here.
            if (index >= context->results.size()) {
                return error(&Listener::onSelectEntryError, kErrorNoSuchEntry);
            }
            const Entry chosen = context->results[index];
            AddressList& address = context->address;
            // The deeper level's coordinate replaces the one before.
            address.erase(std::remove_if(address.begin(), address.end(),
                                         [](const addr::AddressElement& e) {
                                             return e.selectionCriterion == addr::SELCRIT_LATITUDE ||
                                                    e.selectionCriterion == addr::SELCRIT_LONGITUDE;
                                         }),
                          address.end());
            // The address grows by one level per selection. An address with only a country becomes
            // country, state, city and coordinate; choosing a street then removes that coordinate
            // and appends post code, street and the street's own.
            address.insert(address.end(), chosen.elements.begin(), chosen.elements.end());
            context->results.clear();
            context->spelled.clear();
            context->criterion = 0;
            core().thread().post([this, handle] {
                if (const Context* now = find(handle)) notifyContent(handle, *now);
            });
            return [](Listener& l, Ticket t) { l.onSelectEntry(t); };
        },
        [](Listener& l, Ticket t) { l.onSelectEntryNotProcessed(t); });
}

LocationInputStandIn::RequestId LocationInputStandIn::reverseGeocode(
    Session session, Handle handle, double latitude, double longitude, uint32_t reserved1,
    uint32_t reserved2, Ticket ticket) {
    (void)reserved1;
    (void)reserved2;
    return request(
        "ReverseGeocode", {std::to_string(session), std::to_string(handle)}, ticket,
        [this, handle, latitude, longitude]() -> Reply {
            Context* context = find(handle);
            if (context == nullptr) {
                return error(&Listener::onReverseGeocodeError, kErrorUnknownHandle);
            }
            const searchdata::Street* nearest = nullptr;
            // Starting at the limit leaves out every street farther away than kOnMapMetres without
            // a separate test. A street exactly at the limit still counts, and of two equally near
            // ones the later in the table wins.
            double best = kOnMapMetres;
            for (const searchdata::Street& street : searchdata::streets()) {
                const double metres =
                    distanceMetres(latitude, longitude, street.latitude, street.longitude);
                if (metres <= best) {
                    best = metres;
                    nearest = &street;
                }
            }
            const bool offMap = nearest == nullptr;
            // Off the map the address becomes empty and not an error: the request is confirmed,
            // and the content notification reports a place that is not guidable and asks for the
            // country again.
            context->address = offMap ? AddressList() : streetAddress(*nearest);
            context->results.clear();
            context->spelled.clear();
            context->criterion = 0;
            core().thread().post([this, handle, offMap] {
                if (const Context* now = find(handle)) notifyContent(handle, *now, offMap);
            });
            return [](Listener& l, Ticket t) { l.onReverseGeocode(t); };
        },
        [](Listener& l, Ticket t) { l.onReverseGeocodeNotProcessed(t); });
}

LocationInputStandIn::RequestId LocationInputStandIn::matchAddress(Session session,
                                                                   Handle handle,
                                                                   const AddressList& address,
                                                                   bool exactMatch,
                                                                   bool wholeAddress,
                                                                   Ticket ticket) {
    return request(
        "MatchAddress",
        {std::to_string(session), std::to_string(handle), std::to_string(address.size()),
         exactMatch ? "true" : "false", wholeAddress ? "true" : "false"},
        ticket,
        [this, handle, address, exactMatch]() -> Reply {
            // The handle is only checked here and returned with the result; the context's address
            // and results stay as they are.
            if (find(handle) == nullptr) {
                return error(&Listener::onMatchAddressError, kErrorUnknownHandle);
            }
            addr::MatchResults candidates;
            // A spoken address names a block, or only the levels above it (no country, post
            // code or street): it is matched level by level down to the block.
            const bool spoken = text(address, addr::SELCRIT_AZA) != nullptr ||
                                (text(address, addr::SELCRIT_STREET) == nullptr &&
                                 text(address, addr::SELCRIT_ZIPCODE) == nullptr &&
                                 text(address, addr::SELCRIT_COUNTRY) == nullptr);
            // A block decides for the spoken way even when a country is given too. State and city
            // alone also go this way and come back as one result per city, with the block to be
            // named next.
            if (spoken) {
                candidates = matchStreets(address);
            } else {
                const std::string* house = text(address, addr::SELCRIT_HOUSENUMBER);
                for (const searchdata::Street& street : searchdata::streets()) {
                    // Every street that agrees becomes a candidate of its own, so an address
                    // naming just country and city lists all streets of that city.
                    if (!agrees(street, address, exactMatch)) continue;
                    addr::MatchResult candidate;
                    candidate.addressList = streetAddress(street);
                    if (house != nullptr) {
                        // agrees has already found this number among the street's, so it can be
                        // added as given. Without a number the candidate offers the house number
                        // as the next level.
                        candidate.addressList.push_back({addr::SELCRIT_HOUSENUMBER, *house});
                        candidate.guidable = true;
                    } else {
                        candidate.availableSelectionCriteria.push_back(addr::SELCRIT_HOUSENUMBER);
                    }
                    candidates.push_back(candidate);
                }
            }
            core().thread().post([this, handle, candidates] {
                if (find(handle) == nullptr || !subscribed(MATCHES)) return;
                broadcastEvent([=](Listener& l) { l.onMatchAddressResultList(handle, candidates); });
            });
            return [](Listener& l, Ticket t) { l.onMatchAddress(t); };
        },
        [](Listener& l, Ticket t) { l.onMatchAddressNotProcessed(t); });
}

LocationInputStandIn::RequestId LocationInputStandIn::reverseAddressCompletion(
    Session session, Handle handle, const AddressList& address, bool exactMatch, Ticket ticket) {
    return request(
        "ReverseAddressCompletion",
        {std::to_string(session), std::to_string(handle), std::to_string(address.size()),
         exactMatch ? "true" : "false"},
        ticket,
        [this, handle, address, exactMatch]() -> Reply {
            if (find(handle) == nullptr) {
                return error(&Listener::onReverseAddressCompletionError, kErrorUnknownHandle);
            }
            // One address per post code and city, down to the city.
            addr::AddressLists completed;
            std::vector<std::string> seen;
            for (const searchdata::Street& street : searchdata::streets()) {
                if (!agrees(street, address, exactMatch)) continue;
                // Several streets may share post code and city; the first one that agrees supplies
                // the coordinate of the completed address, and the rest are skipped.
                const std::string key = street.zipCode + "\n" + street.city;
                if (std::find(seen.begin(), seen.end(), key) != seen.end()) continue;
                seen.push_back(key);
                AddressList found{{addr::SELCRIT_COUNTRY, street.country},
                                  {addr::SELCRIT_STATE, street.state},
                                  {addr::SELCRIT_CITY, street.city},
                                  {addr::SELCRIT_ZIPCODE, street.zipCode}};
                addCoordinate(found, street.latitude, street.longitude);
                completed.push_back(found);
            }
            // This notification carries no handle, so unlike the others it does not check that the
            // context still exists.
            core().thread().post([this, completed] {
                if (!subscribed(COMPLETIONS)) return;
                broadcastEvent(
                    [completed](Listener& l) { l.onReverseAddressCompletionResultList(completed); });
            });
            return [](Listener& l, Ticket t) { l.onReverseAddressCompletion(t); };
        },
        [](Listener& l, Ticket t) { l.onReverseAddressCompletionNotProcessed(t); });
}

MadeService<addr::LocationInput> makeLocationInputStandIn(EngineCore& core) {
    return makeStandIn<addr::LocationInput, LocationInputStandIn>(core);
}

}  // namespace qz::platform
