#pragma once

// The engine's address input: step-by-step entry of countries, places and streets. A caller
// creates an input context (an 8-bit handle, 0 is none) under its session, sets the address
// entered so far, chooses the selection criterion (the address level) to enter, spells and
// searches names of that level and selects an entry of the result list, which extends the
// address. Every request returns at once and is answered on the listeners (on<Op>,
// on<Op>Error or on<Op>NotProcessed with the caller's ticket); the context's changes arrive as
// notifications once subscribed (listener protocol of pellium/common/Session.h).

#include "pellium/Types.h"

#include <boost/variant.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace qz::sdk::com::quellor::pellium::addr {

typedef uint8_t SessionHandle;
typedef uint8_t LocationInputHandle;

// Selection criteria: the parts of an address, the levels of the input and the search states.
enum SelectionCriterion : uint16_t {
    SELCRIT_LATITUDE = 160,
    SELCRIT_LONGITUDE = 161,
    SELCRIT_COUNTRY = 166,
    SELCRIT_STATE = 167,
    SELCRIT_CITY = 168,
    SELCRIT_ZIPCODE = 169,
    SELCRIT_STREET = 170,
    SELCRIT_HOUSENUMBER = 171,
    SELCRIT_CROSSING = 172,
    SELCRIT_DISTRICT = 173,
    SELCRIT_LOCATION_ID = 177,
    // Japanese address levels: the block (aza), its number (gaiku) and the lot numbers.
    SELCRIT_AZA = 1010,
    SELCRIT_GAIKU = 1011,
    SELCRIT_TIBAN = 1012,
    SELCRIT_EDBAN = 1013,
    SEARCH_NOT_STARTED = 192,
    SEARCH_SEARCHING = 193,
    SEARCH_FINISHED = 194,
};

// A text, a double in degrees (latitude, longitude) or bytes (the location id).
typedef boost::variant<std::string, double, Bytes> AddressValue;

struct AddressElement {
    uint16_t selectionCriterion = 0;
    AddressValue value;
};
typedef std::vector<AddressElement> AddressList;
typedef std::vector<uint16_t> SelectionCriteria;
// One address list per entry of a result-list window.
typedef std::vector<AddressList> ResultListWindow;

// One candidate of an address match, the best first.
struct MatchResult {
    bool guidable = false;
    SelectionCriteria availableSelectionCriteria;
    AddressList addressList;
};
typedef std::vector<MatchResult> MatchResults;

// The first entry of the current result list that starts with the character; -1 when none
// does.
struct CharacterOffset {
    std::string character;
    int16_t offset = -1;
};
typedef std::vector<CharacterOffset> CharacterOffsets;

typedef std::vector<AddressList> AddressLists;

class LocationInput {
public:
    class IListener {
    public:
        // The ticket of CreateLocationInput is the caller's, unchanged.
        virtual void onCreateLocationInput(Ticket ticket, LocationInputHandle handle) {}
        virtual void onCreateLocationInputError(Ticket ticket, int32_t errCode) {}
        virtual void onCreateLocationInputNotProcessed(Ticket ticket) {}
        virtual void onDeleteLocationInput(Ticket ticket) {}
        virtual void onDeleteLocationInputError(Ticket ticket, int32_t errCode) {}
        virtual void onDeleteLocationInputNotProcessed(Ticket ticket) {}
        virtual void onSetAddress(Ticket ticket) {}
        virtual void onSetAddressError(Ticket ticket, int32_t errCode) {}
        virtual void onSetAddressNotProcessed(Ticket ticket) {}
        virtual void onSetSelectionCriterion(Ticket ticket) {}
        virtual void onSetSelectionCriterionError(Ticket ticket, int32_t errCode) {}
        virtual void onSetSelectionCriterionNotProcessed(Ticket ticket) {}
        virtual void onSpell(Ticket ticket) {}
        virtual void onSpellError(Ticket ticket, int32_t errCode) {}
        virtual void onSpellNotProcessed(Ticket ticket) {}
        virtual void onSearch(Ticket ticket) {}
        virtual void onSearchError(Ticket ticket, int32_t errCode) {}
        virtual void onSearchNotProcessed(Ticket ticket) {}
        virtual void onGetListOffsets(Ticket ticket) {}
        virtual void onGetListOffsetsError(Ticket ticket, int32_t errCode) {}
        virtual void onGetListOffsetsNotProcessed(Ticket ticket) {}
        virtual void onRequestListUpdate(Ticket ticket) {}
        virtual void onRequestListUpdateError(Ticket ticket, int32_t errCode) {}
        virtual void onRequestListUpdateNotProcessed(Ticket ticket) {}
        virtual void onSelectEntry(Ticket ticket) {}
        virtual void onSelectEntryError(Ticket ticket, int32_t errCode) {}
        virtual void onSelectEntryNotProcessed(Ticket ticket) {}
        virtual void onReverseGeocode(Ticket ticket) {}
        virtual void onReverseGeocodeError(Ticket ticket, int32_t errCode) {}
        virtual void onReverseGeocodeNotProcessed(Ticket ticket) {}
        virtual void onMatchAddress(Ticket ticket) {}
        virtual void onMatchAddressError(Ticket ticket, int32_t errCode) {}
        virtual void onMatchAddressNotProcessed(Ticket ticket) {}
        virtual void onReverseAddressCompletion(Ticket ticket) {}
        virtual void onReverseAddressCompletionError(Ticket ticket, int32_t errCode) {}
        virtual void onReverseAddressCompletionNotProcessed(Ticket ticket) {}
        // Details of the entries of a context's current list, in list order (an abbreviation
        // element per entry, for example); the engine may deliver them on its own.
        virtual void onGetListDetails(Ticket ticket, const ResultListWindow& details) {}
        virtual void onGetListDetailsError(Ticket ticket, int32_t errCode) {}
        virtual void onGetListDetailsNotProcessed(Ticket ticket) {}

        // Notifications of the subscribed contexts, named by their handle.
        virtual void onCurrentSelectionCriterion(LocationInputHandle handle, uint16_t criterion) {}
        virtual void onCurrentSelectionCriterionError() {}
        virtual void onSearchStatus(LocationInputHandle handle, uint16_t status) {}
        virtual void onSearchStatusError() {}
        virtual void onSpellResult(LocationInputHandle handle, const std::string& uniqueString,
                                   const std::string& validCharacters, bool fullMatch) {}
        virtual void onSpellResultError() {}
        virtual void onSearchResultList(LocationInputHandle handle, uint16_t totalSize,
                                        uint16_t windowOffset, uint16_t windowSize,
                                        const ResultListWindow& window) {}
        virtual void onSearchResultListError() {}
        virtual void onCharacterOffsetsInResultList(SessionHandle session,
                                                    LocationInputHandle handle,
                                                    const CharacterOffsets& offsets) {}
        virtual void onCharacterOffsetsInResultListError() {}
        virtual void onContentUpdated(LocationInputHandle handle, bool guidable,
                                      const SelectionCriteria& available,
                                      const AddressList& address) {}
        virtual void onContentUpdatedError() {}
        virtual void onMatchAddressResultList(LocationInputHandle handle,
                                              const MatchResults& results) {}
        virtual void onMatchAddressResultListError() {}
        // The addresses a ReverseAddressCompletion completed.
        virtual void onReverseAddressCompletionResultList(const AddressLists& addresses) {}
        virtual void onReverseAddressCompletionResultListError() {}

        virtual void onAvailable(LocationInput* service) {}
        virtual void onUnavailable(LocationInput* service) {}
        virtual void onEventsPending(LocationInput* service) = 0;

    protected:
        ~IListener() = default;
    };

    virtual bool addListener(IListener* listener) = 0;
    virtual bool removeListener(IListener* listener) = 0;
    virtual bool dispatchEvents(IListener* listener) = 0;

    virtual RequestId createLocationInput(SessionHandle session, Ticket ticket) = 0;
    // Followed by a content update of the context.
    virtual RequestId setAddress(SessionHandle session, LocationInputHandle handle,
                                 const AddressList& address, Ticket ticket) = 0;
    // Followed by the current-selection-criterion notification.
    virtual RequestId setSelectionCriterion(SessionHandle session, LocationInputHandle handle,
                                            uint16_t criterion, Ticket ticket) = 0;
    // Extends the context's speller text: one character, 8 deletes the last one, 13 clears it,
    // several characters replace it. Followed by the spell result.
    virtual RequestId spell(SessionHandle session, LocationInputHandle handle,
                            const std::string& input, uint16_t maxWindowSize, Ticket ticket) = 0;
    // The entries of the current level whose names start with the text; followed by the
    // search status and the first window of the result list.
    virtual RequestId search(SessionHandle session, LocationInputHandle handle,
                             const std::string& input, uint16_t maxWindowSize, Ticket ticket) = 0;
    // One offset per character of the set, in its order.
    virtual RequestId getListOffsets(SessionHandle session, LocationInputHandle handle,
                                     const std::string& characterSet, bool getNextPossibleIndex,
                                     Ticket ticket) = 0;
    virtual RequestId requestListUpdate(SessionHandle session, LocationInputHandle handle,
                                        uint16_t offset, uint16_t windowSize, Ticket ticket) = 0;
    // Adds the entry of the result list to the address; followed by a content update.
    virtual RequestId selectEntry(SessionHandle session, LocationInputHandle handle,
                                  uint16_t index, Ticket ticket) = 0;

    // The address at the coordinate (degrees); followed by a content update of the context, not
    // guidable when the coordinate lies off the map.
    virtual RequestId reverseGeocode(SessionHandle session, LocationInputHandle handle,
                                     double latitude, double longitude, uint32_t reserved1,
                                     uint32_t reserved2, Ticket ticket) = 0;
    // The addresses that agree with the given parts; followed by the match result list of the
    // context. A spoken address (one with a Japanese block level) is matched level by level;
    // any other agrees part by part, text compared with ASCII case folded, as a prefix unless
    // exactMatch. wholeAddress asks for every level to be matched (the speech dialogue's
    // "all levels"; false lets the last level still be refined).
    virtual RequestId matchAddress(SessionHandle session, LocationInputHandle handle,
                                   const AddressList& address, bool exactMatch,
                                   bool wholeAddress, Ticket ticket) = 0;
    // The addresses that complete a partial one (a post code); followed by the completion
    // result list.
    virtual RequestId reverseAddressCompletion(SessionHandle session, LocationInputHandle handle,
                                               const AddressList& address, bool exactMatch,
                                               Ticket ticket) = 0;

    virtual void subscribeContentUpdated() = 0;
    virtual void unsubscribeContentUpdated() = 0;
    virtual void subscribeCurrentSelectionCriterion() = 0;
    virtual void unsubscribeCurrentSelectionCriterion() = 0;
    virtual void subscribeSearchResultList() = 0;
    virtual void unsubscribeSearchResultList() = 0;
    virtual void subscribeSearchStatus() = 0;
    virtual void unsubscribeSearchStatus() = 0;
    virtual void subscribeSpellResult() = 0;
    virtual void unsubscribeSpellResult() = 0;
    virtual void subscribeCharacterOffsetsInResultList() = 0;
    virtual void unsubscribeCharacterOffsetsInResultList() = 0;
    virtual void subscribeMatchAddressResultList() = 0;
    virtual void unsubscribeMatchAddressResultList() = 0;
    virtual void subscribeReverseAddressCompletionResultList() = 0;
    virtual void unsubscribeReverseAddressCompletionResultList() = 0;

protected:
    ~LocationInput() = default;
};

}  // namespace qz::sdk::com::quellor::pellium::addr
