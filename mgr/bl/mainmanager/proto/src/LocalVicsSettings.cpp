/*
 * Holds the VICS and ETC 2.0 settings, the FM information area with its history, and the traffic
 * master switch, and converts them to and from one flat message. Both ways of reading pass the
 * history through a local StoredHistory, which keeps the first kMaxFmInfoAreaHistory entries, and
 * then call takeOver for everything else. Apart from the current FM area, takeOver does not ask
 * whether a value was stored, so an absent one replaces the default set by resetToDefaults.
 */
#include "proto/LocalVicsSettings.h"

#include "proto/StoredElements.h"

namespace bl::mgr::vics {

namespace pb = proto::settings::vics;

// Needed because a fresh VicsSettings alone does not carry the intended defaults; resetToDefaults
// sets them on top of it.
LocalVicsSettings::LocalVicsSettings()
{
    resetToDefaults();
}

bool LocalVicsSettings::toProto(Message& message)
{
    const VicsSettings& v = vicsSettings;
    message.set_etc20receivingsound(v.etc20ReceivingSound);
    message.set_etc20soundautoplay(v.etc20SoundAutoPlay);
    message.set_etc20probeinformation(v.etc20ProbeInformation);
    message.set_vicsdisplaytrafficjam(v.vicsDisplayTrafficJam);
    message.set_vicsdisplaytrafficcongestion(v.vicsDisplayTrafficCongestion);
    message.set_vicsdisplaysmoothtraffic(v.vicsDisplaySmoothTraffic);
    message.set_vicsdisplayaccidentinfo(v.vicsDisplayAccidentInfo);
    message.set_vicsdisplayparkinginfo(v.vicsDisplayParkingInfo);
    message.set_vicsdisplaysapainfo(v.vicsDisplaySaPaInfo);
    message.set_vicsfminfoareaauto(v.vicsFmInfoAreaAuto);
    message.set_vicsdisplaytargetroad(static_cast<pb::VicsDisplayTargetRoad>(v.vicsDisplayTargetRoad));
    pb::VicsFmInfoArea& area = *message.mutable_vicsfminfoarea();
    area.set_index(v.vicsFmInfoArea.Index);
    area.set_text(v.vicsFmInfoArea.Text);
    message.set_vicstrafficinfodownloadwhendestinationisset(v.vicsTrafficInfoDownloadWhenDestinationIsSet);
    message.set_vicstrafficupdatetimeinseconds(v.vicsTrafficUpdateTimeInSeconds);
    // Cleared because the entries below are appended: a message that already has a history would
    // otherwise end up with the old and the new entries.
    message.clear_vicsfminfoareahistorylist();
    // Written in list order, which matters because the readers keep entries from the front when
    // there are too many.
    for (const VicsFmInfoArea& entry : v.vicsFmInfoAreaHistoryList) {
        pb::VicsFmInfoArea& stored = *message.add_vicsfminfoareahistorylist();
        stored.set_index(entry.Index);
        stored.set_text(entry.Text);
    }
    message.set_masterswitchtraffic(masterSwitchTraffic);
    message.set_vicsrealtimetrafficmap(v.vicsRealTimeTrafficMap);
    return true;
}

namespace {

// The history as the holder keeps it: the first kMaxFmInfoAreaHistory entries.
struct StoredHistory {
    std::vector<LocalVicsSettings::VicsFmInfoArea> entries;
    std::size_t leftOut = 0;

    // Testing for equality is enough, as the list grows by one entry at a time and only after this
    // test. With 2 entries more than the limit, the last 2 are dropped and leftOut is 2.
    void take(const pb::VicsFmInfoArea& stored)
    {
        if (entries.size() == LocalVicsSettings::kMaxFmInfoAreaHistory) {
            ++leftOut;
            return;
        }
        entries.push_back({stored.index(), stored.text()});
    }
};

}  // namespace

bool LocalVicsSettings::fromProto(const Message& message)
{
    StoredHistory history;
    for (const pb::VicsFmInfoArea& stored : message.vicsfminfoareahistorylist()) {
        history.take(stored);
    }
    takeOver(message, history.entries);
    return true;
}

// Decodes the history entry by entry from the bytes, so entries beyond the limit are counted
// without being stored, and parses the remainder as a Message. On false the settings are
// unchanged, since takeOver comes after the last step that can fail.
bool LocalVicsSettings::fromBytes(const void* data, std::size_t size, std::string& leftOut)
{
    StoredHistory history;
    pb::VicsFmInfoArea area;
    std::string rest;
    Message message;
    if (!proto::forEachStoredElement(
            data, size, {Message::kVicsFmInfoAreaHistoryListFieldNumber},
            proto::decodedElements(area, [&](const pb::VicsFmInfoArea& a) { history.take(a); }), &rest) ||
        !message.ParseFromString(rest)) {
        return false;
    }
    // The history is moved away here; leftOut is a separate count and still valid for the note
    // below.
    takeOver(message, history.entries);
    // Entries are left out only once the list is full, so the limit is also the number kept in
    // that case.
    proto::noteLeftOut(leftOut, "FM information areas of the history", kMaxFmInfoAreaHistory, history.leftOut);
    return true;
}

// Moves from the history, which the caller must not use afterwards. Values that are absent read as
// the message defaults, so a message is expected to be complete, as toProto writes it.
void LocalVicsSettings::takeOver(const Message& message, std::vector<VicsFmInfoArea>& history)
{
    VicsSettings& v = vicsSettings;
    v.etc20ReceivingSound = message.etc20receivingsound();
    v.etc20SoundAutoPlay = message.etc20soundautoplay();
    v.etc20ProbeInformation = message.etc20probeinformation();
    v.vicsDisplayTrafficJam = message.vicsdisplaytrafficjam();
    v.vicsDisplayTrafficCongestion = message.vicsdisplaytrafficcongestion();
    v.vicsDisplaySmoothTraffic = message.vicsdisplaysmoothtraffic();
    v.vicsDisplayAccidentInfo = message.vicsdisplayaccidentinfo();
    v.vicsDisplayParkingInfo = message.vicsdisplayparkinginfo();
    v.vicsDisplaySaPaInfo = message.vicsdisplaysapainfo();
    v.vicsFmInfoAreaAuto = message.vicsfminfoareaauto();
    v.vicsDisplayTargetRoad = message.vicsdisplaytargetroad();
    // The only value with a presence check: without a stored area the holder keeps its current
    // index and text, rather than getting 0 and an empty text.
    if (message.has_vicsfminfoarea()) {
        v.vicsFmInfoArea.Index = message.vicsfminfoarea().index();
        v.vicsFmInfoArea.Text = message.vicsfminfoarea().text();
    }
    v.vicsTrafficInfoDownloadWhenDestinationIsSet = message.vicstrafficinfodownloadwhendestinationisset();
    v.vicsTrafficUpdateTimeInSeconds = message.vicstrafficupdatetimeinseconds();
    // Replaces the history instead of merging it, so a message without one clears what the holder
    // had.
    v.vicsFmInfoAreaHistoryList = std::move(history);
    masterSwitchTraffic = message.masterswitchtraffic();
    v.vicsRealTimeTrafficMap = message.vicsrealtimetrafficmap();
}

// Starting from a fresh VicsSettings also clears the history and the FM area back to their
// declared state. The update time is not set below, so it too comes from the declaration.
void LocalVicsSettings::resetToDefaults()
{
    vicsSettings = VicsSettings();
    VicsSettings& v = vicsSettings;
    v.vicsDisplayTargetRoad = pb::VICS_DISPLAY_TARGET_ROAD_ALL_ROADS;
    v.etc20ReceivingSound = true;
    v.etc20SoundAutoPlay = true;
    v.etc20ProbeInformation = true;
    v.vicsDisplayTrafficJam = true;
    v.vicsDisplayTrafficCongestion = true;
    v.vicsDisplaySmoothTraffic = true;
    v.vicsDisplayAccidentInfo = true;
    v.vicsDisplayParkingInfo = true;
    v.vicsDisplaySaPaInfo = true;
    v.vicsFmInfoAreaAuto = true;
    v.vicsTrafficInfoDownloadWhenDestinationIsSet = true;
    v.vicsRealTimeTrafficMap = true;
    // Set on its own because it is a member beside vicsSettings, which the assignment above does
    // not reach.
    masterSwitchTraffic = true;
}

const char* LocalVicsSettings::getSettingsName() const
{
    return kSettingsName;
}

}  // namespace bl::mgr::vics
