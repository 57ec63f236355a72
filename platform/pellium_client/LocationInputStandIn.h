#pragma once

// Stand-in of the engine's address input over the built-in data of SearchData.h. A context
// walks the levels country, city, street and house number: its address holds the elements
// selected so far, the next level is offered as the only available criterion, and the entries
// of the current criterion's level (sorted by name) are what spell and search match, by prefix
// with ASCII case folded. Selecting a city or a street adds its coordinate; a street makes the
// address guidable. Every other street of a street's city crosses it: a cross road (the CROSSING
// level) ends the address instead of a house number. A
// reverse geocoding answers the nearest street within kOnMapMetres, a match or a completion the
// streets whose parts agree.
//
// Notifications go to every listener while at least one subscription of their kind is held.
// Tests hold or fail any answer through the control's scripts.

#include "ServiceStandIn.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace qz::platform {

class LocationInputStandIn final
    : public ServiceStandIn<sdk::com::quellor::pellium::addr::LocationInput> {
public:
    using Session = sdk::com::quellor::pellium::addr::SessionHandle;
    using Handle = sdk::com::quellor::pellium::addr::LocationInputHandle;
    using AddressList = sdk::com::quellor::pellium::addr::AddressList;

    static constexpr std::size_t kMaxContexts = 8;
    static constexpr int32_t kErrorUnknownHandle = 1;
    static constexpr int32_t kErrorNoHandleLeft = 2;
    static constexpr int32_t kErrorNoSuchEntry = 3;
    static constexpr int32_t kErrorNoSession = 4;
    static constexpr double kOnMapMetres = 5000.0;

    explicit LocationInputStandIn(EngineCore& core);

    // Journal arguments: handles, codes, counts and text lengths; typed texts stay out of it.
    RequestId createLocationInput(Session session, Ticket ticket) override;
    RequestId setAddress(Session session, Handle handle, const AddressList& address,
                         Ticket ticket) override;
    RequestId setSelectionCriterion(Session session, Handle handle, uint16_t criterion,
                                    Ticket ticket) override;
    RequestId spell(Session session, Handle handle, const std::string& input,
                    uint16_t maxWindowSize, Ticket ticket) override;
    RequestId search(Session session, Handle handle, const std::string& input,
                     uint16_t maxWindowSize, Ticket ticket) override;
    RequestId getListOffsets(Session session, Handle handle, const std::string& characterSet,
                             bool getNextPossibleIndex, Ticket ticket) override;
    RequestId requestListUpdate(Session session, Handle handle, uint16_t offset,
                                uint16_t windowSize, Ticket ticket) override;
    RequestId selectEntry(Session session, Handle handle, uint16_t index, Ticket ticket) override;
    RequestId reverseGeocode(Session session, Handle handle, double latitude, double longitude,
                             uint32_t reserved1, uint32_t reserved2, Ticket ticket) override;
    RequestId matchAddress(Session session, Handle handle, const AddressList& address,
                           bool exactMatch, bool wholeAddress, Ticket ticket) override;
    RequestId reverseAddressCompletion(Session session, Handle handle, const AddressList& address,
                                       bool exactMatch, Ticket ticket) override;

    void subscribeContentUpdated() override { subscribe(CONTENT, "subscribeContentUpdated"); }
    void unsubscribeContentUpdated() override { unsubscribe(CONTENT, "unsubscribeContentUpdated"); }
    void subscribeCurrentSelectionCriterion() override {
        subscribe(CRITERION, "subscribeCurrentSelectionCriterion");
    }
    void unsubscribeCurrentSelectionCriterion() override {
        unsubscribe(CRITERION, "unsubscribeCurrentSelectionCriterion");
    }
    void subscribeSearchResultList() override { subscribe(RESULTS, "subscribeSearchResultList"); }
    void unsubscribeSearchResultList() override {
        unsubscribe(RESULTS, "unsubscribeSearchResultList");
    }
    void subscribeSearchStatus() override { subscribe(STATUS, "subscribeSearchStatus"); }
    void unsubscribeSearchStatus() override { unsubscribe(STATUS, "unsubscribeSearchStatus"); }
    void subscribeSpellResult() override { subscribe(SPELL, "subscribeSpellResult"); }
    void unsubscribeSpellResult() override { unsubscribe(SPELL, "unsubscribeSpellResult"); }
    void subscribeCharacterOffsetsInResultList() override {
        subscribe(OFFSETS, "subscribeCharacterOffsetsInResultList");
    }
    void unsubscribeCharacterOffsetsInResultList() override {
        unsubscribe(OFFSETS, "unsubscribeCharacterOffsetsInResultList");
    }
    void subscribeMatchAddressResultList() override {
        subscribe(MATCHES, "subscribeMatchAddressResultList");
    }
    void unsubscribeMatchAddressResultList() override {
        unsubscribe(MATCHES, "unsubscribeMatchAddressResultList");
    }
    void subscribeReverseAddressCompletionResultList() override {
        subscribe(COMPLETIONS, "subscribeReverseAddressCompletionResultList");
    }
    void unsubscribeReverseAddressCompletionResultList() override {
        unsubscribe(COMPLETIONS, "unsubscribeReverseAddressCompletionResultList");
    }

    // The entry of one level: its name and the elements selecting it adds to the address.
    struct Entry {
        std::string name;
        AddressList elements;
    };

private:
    enum Kind { CONTENT, CRITERION, RESULTS, STATUS, SPELL, OFFSETS, MATCHES, COMPLETIONS, KINDS };

    struct Context {
        AddressList address;
        uint16_t criterion = 0;
        std::string spelled;
        std::vector<Entry> results;
    };

    void subscribe(Kind kind, const char* name);
    void unsubscribe(Kind kind, const char* name);
    // Engine thread only.
    Context* find(Handle handle);
    bool subscribed(Kind kind) const { return m_subscriptions[kind].load() > 0; }
    void notifyContent(Handle handle, const Context& context, bool offMap = false);
    void notifyWindow(Handle handle, const Context& context, uint16_t offset, uint16_t size);

    std::map<Handle, Context> m_contexts;
    Handle m_lastHandle = 0;
    // Written by the BL's thread, read on the engine thread.
    std::array<std::atomic<int>, KINDS> m_subscriptions{};
};

}  // namespace qz::platform
