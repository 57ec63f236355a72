/*
 * Formats address-book entries, their attributes, store requests and locations as log text. The
 * log functions test the context's level before they build strings, so a disabled level costs
 * little more than that check. Shared helpers such as utcTime, groupsText and
 * destinationInfoFields produce the pieces, so that the same field reads alike in different lines.
 * Names, addresses and phone numbers are passed through sizeOf, and coordinates through
 * positionKind, instead of being handed to the log directly; a new line with such fields should do
 * the same.
 */
#include "DestinationMemoryLog.h"

#include <cstdio>
#include <ctime>

namespace bl {
namespace mgr {
namespace dm {
namespace log {

namespace {

// The %llu and %llx conversions need exactly unsigned long long, while std::uint64_t may be
// unsigned long on some platforms, so 64-bit arguments go through this cast.
unsigned long long u64(std::uint64_t value) { return static_cast<unsigned long long>(value); }

}  // namespace

// Takes seconds since the epoch: 86400 gives "1970-01-02 00:00:00".
std::string utcTime(std::int64_t seconds) {
    const std::time_t time = static_cast<std::time_t>(seconds);
    std::tm calendar{};
    // gmtime_r fails when the year does not fit the calendar structure; the plain number is logged
    // in that case.
    if (gmtime_r(&time, &calendar) == nullptr) return std::to_string(seconds);
    // Even a ten-digit year needs just 25 characters plus the terminator.
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &calendar);
    return text;
}

// Returns the line instead of logging it and does not look at the log level, so callers decide
// whether building it is worthwhile. Text beyond 511 characters would be cut off by snprintf.
std::string entryLine(const DestinationEntry& e) {
    char line[512];
    // The temporaries behind the c_str() calls live until the end of this full expression, so the
    // pointers stay valid while snprintf reads them.
    std::snprintf(line, sizeof line,
                  "destinationId=%u, destinationName='%s', accessTag=%llu, "
                  "usagecount=%u, userListIndex=%u, groupID=%u, iconID=%llu, locationList.size=%zu, "
                  "accessTime='%s', storageTime='%s', destinationInfoBlobData.size=%zu",
                  e.destinationId, sizeOf(e.destinationName).c_str(),
                  u64(e.accessTag), e.usagecount, e.userListIndex, e.groupID, u64(e.iconID),
                  e.locationList.size(), utcTime(e.accessTime).c_str(), utcTime(e.storageTime).c_str(),
                  e.destinationInfoBlobData.size());
    return line;
}

// With prepared set, the destination id, access tag, usage count and both times appear in
// parentheses; the values printed are the same either way.
void logEntry(const common::BLLogContext& context, const DestinationEntry& e, bool prepared) {
    if (!context.isDebugEnabled()) return;
    context.debug(prepared ? "  storageId=%s, (destinationId=%u), destinationName='%s', "
                           : "  storageId=%s, destinationId=%u, destinationName='%s', ",
                  storageText(e.storageId).c_str(), e.destinationId, sizeOf(e.destinationName).c_str());
    // Both formats share one argument list, so a field added to or moved in one of them must
    // change in the other at the same place.
    context.debug(prepared ? "   (accessTag=%llu), (usagecount=%u), userListIndex=%u, groupID=%u, iconID=%llu, "
                             "locationList.size=%zu, (accessTime='%s'), (storageTime='%s'), "
                             "destinationInfoBlobData.size=%zu"
                           : "   accessTag=%llu, usagecount=%u, userListIndex=%u, groupID=%u, iconID=%llu, "
                             "locationList.size=%zu, accessTime='%s', storageTime='%s', "
                             "destinationInfoBlobData.size=%zu",
                  u64(e.accessTag), e.usagecount, e.userListIndex, e.groupID, u64(e.iconID),
                  e.locationList.size(), utcTime(e.accessTime).c_str(), utcTime(e.storageTime).c_str(),
                  e.destinationInfoBlobData.size());
}

// Logs the same fields as logEntry without the parenthesised variant, and with a one-space indent.
void logFoundEntry(const common::BLLogContext& context, const DestinationEntry& e) {
    if (!context.isDebugEnabled()) return;
    context.debug(" storageId=%s, destinationId=%u, destinationName='%s', ", storageText(e.storageId).c_str(),
                  e.destinationId, sizeOf(e.destinationName).c_str());
    context.debug(" accessTag=%llu, usagecount=%u, userListIndex=%u, groupID=%u, iconID=%llu, "
                  "locationList.size=%zu, accessTime='%s', storageTime='%s', destinationInfoBlobData.size=%zu",
                  u64(e.accessTag), e.usagecount, e.userListIndex, e.groupID, u64(e.iconID),
                  e.locationList.size(), utcTime(e.accessTime).c_str(), utcTime(e.storageTime).c_str(),
                  e.destinationInfoBlobData.size());
}

// An empty list logs nothing, not even the header. The header names the columns once, so its order
// must match the row format below it.
void logEntryTable(const common::BLLogContext& context, const std::vector<DestinationEntry>& entries) {
    if (entries.empty() || !context.isDebugEnabled()) return;
    context.debug("  storageId destinationId | accessTag usagecount | userListIndex | groupID iconID "
                  "(locationList.size) 'accessTime' 'storageTime' (destinationInfoBlobData.size) "
                  "'destinationName':");
    for (const DestinationEntry& e : entries) {
        // The destination name comes last, so its varying length does not shift the other columns.
        context.debug("  %s %u | %llu %u | %u | %u %llu (%zu) '%s' '%s' (%zu) '%s'",
                      storageText(e.storageId).c_str(), e.destinationId, u64(e.accessTag),
                      e.usagecount, e.userListIndex, e.groupID, u64(e.iconID), e.locationList.size(),
                      utcTime(e.accessTime).c_str(), utcTime(e.storageTime).c_str(),
                      e.destinationInfoBlobData.size(), sizeOf(e.destinationName).c_str());
    }
}

// Each group brings a leading space: groups 2 and 3 give " 2(FAMILY) 3(FRIENDS)", and an empty
// list gives an empty string.
std::string groupsText(const std::vector<Infos::DestinationMemoryGroup>& groups) {
    std::string text;
    for (Infos::DestinationMemoryGroup group : groups) text += " " + groupText(group);
    return text;
}

std::string groupsText(const DestinationInfo& info) {
    std::vector<Infos::DestinationMemoryGroup> groups;
    // A stored number outside the known groups survives the cast and is logged as the bare number
    // by groupText.
    for (int group : info.grouplist()) groups.push_back(static_cast<Infos::DestinationMemoryGroup>(group));
    return groupsText(groups);
}

namespace {

// lead is the indent put in front of the first field. The result is limited to 511 characters, and
// the group list has no fixed length, so a very long one would push out the end of the line.
std::string destinationInfoFields(const DestinationInfo& info, const char* lead) {
    char fields[512];
    // Just the lower 16 bits of the direction are shown: a stored 65626 (0x1005A) is logged as 90.
    std::snprintf(fields, sizeof fields,
                  "%sshowOnMap=%d, voiceTagValid=%d, voiceTag=%llu, sound=%d, iconId=%llu, "
                  "internalMapIconId=%llu, directionValid=%d, direction=%u, distance=%d, groupList=%s, "
                  "phoneNumberList.size=%d",
                  lead, info.showonmap() ? 1 : 0, info.voicetagvalid() ? 1 : 0, u64(info.voicetag()),
                  static_cast<int>(info.sound()), u64(info.iconid()), u64(info.internalmapiconid()),
                  info.directionvalid() ? 1 : 0, static_cast<unsigned>(info.direction() & 0xFFFF),
                  static_cast<int>(info.distance()), groupsText(info).c_str(),
                  info.phonenumberlist_size());
    return fields;
}

}  // namespace

// parsed is meant to be the flag that parseDestinationInfo reports; when it is false the header
// marks the values as defaults and not as stored data.
void logDestinationInfo(const common::BLLogContext& context, const DestinationInfo& info,
                        bool parsed, bool verbose) {
    // verbose selects both the level tested here and the level written to below, and the two have
    // to agree.
    if (verbose ? !context.isVerboseEnabled() : !context.isDebugEnabled()) return;
    const std::string fields = destinationInfoFields(info, "   ");
    const char* header = parsed ? "  DestinationInfo:" : "  default DestinationInfo:";
    if (verbose) {
        context.verbose("%s", header);
        // The finished text goes in as an argument and not as the format, so a percent sign in it
        // is not taken for a conversion.
        context.verbose("%s", fields.c_str());
    } else {
        context.debug("%s", header);
        context.debug("%s", fields.c_str());
    }
}

// This overload lets the caller choose the header and the indent, and writes at debug level.
void logDestinationInfo(const common::BLLogContext& context, const DestinationInfo& info,
                        const char* header, const char* lead) {
    if (!context.isDebugEnabled()) return;
    context.debug("%s", header);
    context.debug("%s", destinationInfoFields(info, lead).c_str());
}

// The text starts with a space and is assembled in pieces, because the address name and the group
// list are optional. Values are printed next to their valid flags even when the flag is 0, so read
// the two together.
std::string attributesText(const Infos::DestinationAttributesInfo& a, bool withGroups,
                           bool withAddressName) {
    char line[512];
    std::snprintf(line, sizeof line,
                  " showOnMap:%d voiceTag:%llu voiceTagValid:%d sound:%d iconId:%llu iconIdValid:%d "
                  "userPoiIconData.size:%u userPoiIconDataValid:%d direction:%u directionValid:%d",
                  a.showOnMap ? 1 : 0, u64(a.voiceTag), a.voiceTagValid ? 1 : 0,
                  static_cast<int>(a.sound), u64(a.iconId), a.iconIdValid ? 1 : 0,
                  a.userPoiIconData.size, a.userPoiIconDataValid ? 1 : 0,
                  static_cast<unsigned>(a.direction), a.directionValid ? 1 : 0);
    // Copies the first part out of line, since the buffer is reused for the closing fields below.
    std::string text = line;
    if (withAddressName) text += " addressName:" + sizeOf(a.addressName);
    text += " distance:" + std::to_string(static_cast<int>(a.distance));
    // Appended to the string and not formatted into line, so the length of the group list is not
    // bound by the buffer.
    if (withGroups) text += " groupList:" + groupsText(a.groupList);
    std::snprintf(line, sizeof line, " phoneNumberList.size:%zu chargingType:%d chargingTypeValid:%d",
                  a.phoneNumberList.size(), static_cast<int>(a.chargingType),
                  a.chargingTypeValid ? 1 : 0);
    return text + line;
}

void logEntryDetails(const common::BLLogContext& context, const Infos::DestinationMemoryEntry& v) {
    if (!context.isDebugEnabled()) return;
    // In hex the two words of the id can be read off directly: storage 2 with destination 5 shows
    // as 200000005, the layout decodeStorageId takes apart.
    context.debug(" EntryDetails id=%llx,", u64(v.id));
    // One text describes the position as a whole, which is why longitude and latitude print the
    // same value.
    const char* where = positionKind(v.destination.latitude, v.destination.longitude);
    context.debug("   destination. name='%s', longitude=%s, latitude=%s, "
                  "destinationMemoryDestinationDetails=...,",
                  sizeOf(v.destination.name).c_str(), where, where);
    context.debug("   position=%llu,", u64(v.position));
    // The details' attribute line names no address.
    context.debug("   attributes.%s,", attributesText(v.attributes, true, false).c_str());
    context.debug("   attributesValid=%d", v.attributesValid ? 1 : 0);
}

// Builds one line from the caller's prefix, the storage, an optional destination id, the common
// fields and a tail that depends on the kind of request.
void logStoreRequest(const common::BLLogContext& context, const StoreRequest& r) {
    if (!context.isDebugEnabled()) return;
    // Stays empty for a negative destinationId, which leaves the field out of the line. Otherwise
    // id 26 gives ", destId=1a"; the label plus 16 hex digits takes 25 characters, so 32 bytes are
    // enough.
    char destination[32] = "";
    if (r.destinationId >= 0) {
        // Ids in request lines are hex, as in the removal's "destId=".
        std::snprintf(destination, sizeof destination, ", destId=%llx", u64(r.destinationId));
    }
    char tail[64];
    // A request with a location name logs that name; a null pointer means the number of locations
    // is logged instead. Both tails bring the closing parenthesis, so the format below must not
    // add one.
    if (r.locationName != nullptr) {
        std::snprintf(tail, sizeof tail, ", location.name='%s')", sizeOf(*r.locationName).c_str());
    } else {
        std::snprintf(tail, sizeof tail, ", locationList.size=%zu)", r.locations);
    }
    context.debug("%s%s%s, destinationName='%s', UserListIndex=%u, GroupID=%u, IconID%llu, "
                  "InfoBlob.size=(%zu)%s",
                  r.prefix, storageText(r.storage).c_str(), destination, sizeOf(r.name).c_str(),
                  r.userListIndex, r.groupId, u64(r.iconId), r.blobSize, tail);
}

void logLocation(const common::BLLogContext& context, const common::BLLocation& location) {
    if (!context.isDebugEnabled()) return;
    const qz::nav::geo::GeoPos position = location.getGeoCoordinate();
    // Category and brand are printed as they are, unlike the description, name, address and phone
    // number. Both coordinates show the text positionKind gives for the whole position.
    context.debug(" BLLocation: description='%s', coordinate(lon,lat)=(%s,%s), locationId.size=%zu, "
                  "poiName='%s', poiCategory='%s', poiBrand='%s', poiAddress='%s', poiPhoneNumber='%s'",
                  sizeOf(location.getDescription()).c_str(), positionKind(position),
                  positionKind(position), location.getLocationId().size(),
                  sizeOf(location.getPoiNameString()).c_str(), location.getPoiCategoryString().c_str(),
                  location.getPoiBrandString().c_str(), sizeOf(location.getPoiAddressString()).c_str(),
                  sizeOf(location.getPoiPhoneNumberString()).c_str());
}

}  // namespace log
}  // namespace dm
}  // namespace mgr
}  // namespace bl
