#pragma once

// The engine's free-text search. A search is named by an 8-bit handle (0 is none) that the
// caller creates, configures (country, sources, search option, centre), starts with a text and
// a sort order, follows through the FtsStatus and ResultListChanged notifications (once
// subscribed), reads in windows of its result list, cancels and finally deletes. Details of
// single results are asked for by item reference. Every request returns at once; its answer
// (on<Op>, on<Op>Error or on<Op>NotProcessed, with the caller's ticket) and the notifications
// reach every listener through its queue (listener protocol of pellium/common/Session.h).

#include "pellium/Types.h"

#include <boost/variant.hpp>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace qz::sdk::com::quellor::pellium::fts {

typedef uint8_t FtsSearchHandle;

// Where results come from (a search takes a list of them).
enum FtsSource : int32_t {
    SOURCE_DEFAULT = 0,
    SOURCE_LOCAL_POI_DATA = 1,
    SOURCE_LOCAL_ADDRESS_DATA = 2,
    SOURCE_ADDRESSBOOK = 4,
    SOURCE_ONLINE = 8,
    SOURCE_CONNECTEDDEVICE = 16,
    SOURCE_ALL = 255,
};

enum FtsSortOrder : int32_t {
    SORT_DEFAULT = 256,
    SORT_BY_DISTANCE = 257,
    SORT_BY_NAME = 258,
    SORT_BY_RELEVANCE = 259,
    SORT_RESERVED = 270,
};

enum FtsStatus : int32_t {
    NOT_STARTED = 271,
    SEARCHING = 272,
    FINISHED = 273,
    CANCELLED = 274,
    STATUS_RESERVED = 280,
};

enum FtsItemType : int32_t {
    TYPE_UNKNOWN = 281,
    TYPE_ADDRESS = 282,
    TYPE_POI = 283,
    TYPE_RESERVED = 290,
};

enum FtsSearchOption : int32_t {
    SEARCHOPTION_DEFAULT = 0,
    SEARCHOPTION_PHONENUMBER = 1,
    SEARCHOPTION_AREA = 2,
    SEARCHOPTION_ALONGROUTE = 3,
};

// Kinds of an attribute value.
enum FtsValueType : uint16_t {
    VALUE_TYPE_BYTES = 177,
    VALUE_TYPE_TEXT = 500,
    VALUE_TYPE_INT64 = 501,
    VALUE_TYPE_GEO_POSITION = 502,
    VALUE_TYPE_DOUBLE = 503,
    VALUE_TYPE_UINT64 = 504,
};

// Attribute ids of a result item: its address text and its telephone number (both text).
enum FtsAttributeId : int32_t {
    ATTRIBUTE_ADDRESS = 3,
    ATTRIBUTE_PHONE_NUMBER = 4,
    ATTRIBUTE_CATEGORY = 5,
};

struct FtsGeoPosition {
    double latitude = 0;
    double longitude = 0;
};

typedef boost::variant<std::string, double, int64_t, uint64_t, FtsGeoPosition, Bytes>
    FtsAttributeValue;

struct FtsAttribute {
    std::string name;
    int32_t attributeId = 0;
    uint16_t valueType = VALUE_TYPE_TEXT;
    FtsAttributeValue value;
};
typedef std::vector<FtsAttribute> FtsAttributes;

// One entry of a result list; ItemId names it within its search.
struct FtsResultItem {
    uint32_t ItemId = 0;
    int32_t SourceValue = SOURCE_DEFAULT;
    int32_t TypeValue = TYPE_UNKNOWN;
    std::string Name;
    // Metres from the search centre; 0 when the engine gives none.
    uint32_t Distance = 0;
    uint16_t Relevance = 0;
    std::string IconPath;
    std::string BrandIconPath;
    std::string CategoryIconPath;
    FtsGeoPosition GeoPosition2D;
    FtsAttributes attributes;
    // Further engine values, by key; not read by the BL.
    std::vector<std::pair<uint16_t, FtsAttributeValue>> furtherValues;
};
typedef std::vector<FtsResultItem> FtsResultItems;

struct FtsItemReference {
    uint32_t ItemId = 0;
    int32_t SourceValue = SOURCE_DEFAULT;
    int32_t TypeValue = TYPE_UNKNOWN;
};

// Details of one result: an address (elements by location-input criterion code: 166 country,
// 167 state, 168 city, 169 zip code, 170 street, 171 house number, ...) or a POI.
struct FtsAddressElement {
    uint16_t type = 0;
    std::string text;
};
typedef std::vector<FtsAddressElement> FtsAddress;

struct FtsPoiDetails {
    uint64_t UniqueId = 0;
    std::string Name;
    double Latitude = 0;
    double Longitude = 0;
    double Altitude = 0;
    FtsAttributes attributes;
};

typedef boost::variant<FtsAddress, FtsPoiDetails> FtsDetail;
typedef std::vector<FtsDetail> FtsDetails;

class FreeTextSearch {
public:
    class IListener {
    public:
        virtual void onCreateFtsSearchHandle(Ticket ticket, FtsSearchHandle handle) {}
        virtual void onCreateFtsSearchHandleError(Ticket ticket, int32_t errCode) {}
        virtual void onCreateFtsSearchHandleNotProcessed(Ticket ticket) {}
        virtual void onDeleteFtsSearchHandle(Ticket ticket) {}
        virtual void onDeleteFtsSearchHandleError(Ticket ticket, int32_t errCode) {}
        virtual void onDeleteFtsSearchHandleNotProcessed(Ticket ticket) {}
        virtual void onSetCountry(Ticket ticket) {}
        virtual void onSetCountryError(Ticket ticket) {}
        virtual void onSetCountryNotProcessed(Ticket ticket) {}
        virtual void onSetSource(Ticket ticket) {}
        virtual void onSetSourceError(Ticket ticket) {}
        virtual void onSetSourceNotProcessed(Ticket ticket) {}
        virtual void onStartFtsSearch(Ticket ticket) {}
        virtual void onStartFtsSearchError(Ticket ticket, int32_t errCode) {}
        virtual void onStartFtsSearchNotProcessed(Ticket ticket) {}
        virtual void onCancelFtsSearch(Ticket ticket) {}
        virtual void onCancelFtsSearchError(Ticket ticket, int32_t errCode) {}
        virtual void onCancelFtsSearchNotProcessed(Ticket ticket) {}
        virtual void onRequestResultList(Ticket ticket, int32_t status, uint32_t resultListSize,
                                         const FtsResultItems& items) {}
        virtual void onRequestResultListError(Ticket ticket, int32_t errCode) {}
        virtual void onRequestResultListNotProcessed(Ticket ticket) {}
        virtual void onGetDetailsEx(Ticket ticket, const FtsDetails& details) {}
        virtual void onGetDetailsExError(Ticket ticket, int32_t errCode) {}
        virtual void onGetDetailsExNotProcessed(Ticket ticket) {}
        virtual void onSetSearchOption(Ticket ticket) {}
        virtual void onSetSearchOptionError(Ticket ticket, int32_t errCode) {}
        virtual void onSetSearchOptionNotProcessed(Ticket ticket) {}
        virtual void onSetCenter(Ticket ticket) {}
        virtual void onSetCenterError(Ticket ticket) {}
        virtual void onSetCenterNotProcessed(Ticket ticket) {}

        // Notifications of the subscribed searches, named by their handle.
        virtual void onFtsStatus(FtsSearchHandle handle, int32_t status) {}
        virtual void onFtsStatusError() {}
        virtual void onResultListChanged(FtsSearchHandle handle, uint32_t resultListSize) {}
        virtual void onResultListChangedError() {}

        virtual void onAvailable(FreeTextSearch* service) {}
        virtual void onUnavailable(FreeTextSearch* service) {}
        virtual void onEventsPending(FreeTextSearch* service) = 0;

    protected:
        ~IListener() = default;
    };

    virtual bool addListener(IListener* listener) = 0;
    virtual bool removeListener(IListener* listener) = 0;
    virtual bool dispatchEvents(IListener* listener) = 0;

    virtual RequestId createFtsSearchHandle(Ticket ticket) = 0;
    virtual RequestId deleteFtsSearchHandle(FtsSearchHandle handle, Ticket ticket) = 0;
    virtual RequestId setCountry(FtsSearchHandle handle, uint32_t countryIndex, Ticket ticket) = 0;
    virtual RequestId setSource(FtsSearchHandle handle, const std::vector<int32_t>& sources,
                                Ticket ticket) = 0;
    // The notifications of the search follow, the last status being FINISHED (or CANCELLED).
    virtual RequestId startFtsSearch(FtsSearchHandle handle, const std::string& searchString,
                                     int32_t sortOrder, Ticket ticket) = 0;
    virtual RequestId cancelFtsSearch(FtsSearchHandle handle, Ticket ticket) = 0;
    virtual RequestId requestResultList(FtsSearchHandle handle, uint32_t startIndex,
                                        uint32_t numElements, Ticket ticket) = 0;
    virtual RequestId getDetailsEx(const std::vector<FtsItemReference>& items, Ticket ticket) = 0;
    virtual RequestId setSearchOption(FtsSearchHandle handle, int32_t searchOption,
                                      Ticket ticket) = 0;
    virtual RequestId setCenter(FtsSearchHandle handle, double latitude, double longitude,
                                Ticket ticket) = 0;
    // From then on every listener hears the notifications of every search.
    virtual void subscribeFtsStatus() = 0;
    virtual void unsubscribeFtsStatus() = 0;
    virtual void subscribeResultListChanged() = 0;
    virtual void unsubscribeResultListChanged() = 0;

protected:
    ~FreeTextSearch() = default;
};

}  // namespace qz::sdk::com::quellor::pellium::fts
