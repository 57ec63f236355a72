// The VICS controller's pages: requested pages from the engine, the page history and the newly
// available pages with their sound, page audio, and the required-time pages built here from the
// engine's travel times.

#include "vics/BLVicsController.h"

#include <algorithm>

namespace bl {
namespace mgr {
namespace vics {

namespace {

namespace navigation = ::qz::iface::mgr::com::quellor::navigation;
namespace Types = navigation::TrafficInfoExtensionTypes;
using Kind = Types::VicsPageKind;

const std::int32_t FM_STATUS_NOT_READY = 4;
const std::uint16_t REQUIRED_TIME_PROGRAM = 65535;

Types::SelectPage selectPage(std::uint32_t history, std::int64_t receptionTime, std::int32_t kind,
                             std::uint16_t program, std::uint8_t page, bool important) {
    Types::SelectPage p;
    p.history = history;
    p.receptionTimeUTC = static_cast<std::uint64_t>(receptionTime);
    p.kind = static_cast<Kind>(kind);
    p.fmProgramNo = program;
    p.pageNo = page;
    p.isImportantPage = important;
    return p;
}

bool isRequiredTime(Kind kind) { return kind == Kind::FM_REQUIRED_TIME || kind == Kind::BEACON_REQUIRED_TIME; }

}  // namespace

std::string BLVicsController::travelTimeText(std::int32_t hours, std::int32_t minutes) {
    const char* const UNKNOWN = "不明";
    if (hours == -1 && minutes == -1) return UNKNOWN;
    if (hours == -1) return std::to_string(minutes) + "分";
    if (minutes == -1) return hours > 0 ? std::to_string(hours) + "時間" : UNKNOWN;
    std::string text;
    if (hours > 0) text = std::to_string(hours) + "時間";
    return text + std::to_string(minutes) + "分";
}

void BLVicsController::publishCurrentPage() {
    TrafficInfoExtension::UpdatePageStatus status;
    status.vicsPage = m_currentPage;
    setAttributeUpdatePage(status);
}

void BLVicsController::requestPageHistory() {
    if (m_pVicsL1L2 != nullptr) m_pVicsL1L2->getHistory(nullptr);
}

void BLVicsController::RequestPage(Call<RequestPageRecord> call) {
    SelectPage page = call->m_Argument.selectPage;
    m_logContext.debug("setFmVicsTopPageInfo");
    const bool fmKind = page.kind == Kind::FM_TEXT || page.kind == Kind::FM_FIGURE ||
                        page.kind == Kind::FM_REQUIRED_TIME;
    if (fmKind && page.fmProgramNo == 0 && page.pageNo == 0 && page.receptionTimeUTC == 0) {
        // The FM top page.
        page.fmProgramNo = 1;
        page.pageNo = 1;
    }
    const pellium::vics::PageId engine{page.history, static_cast<std::int32_t>(page.kind),
                                       page.fmProgramNo, page.pageNo};
    m_logContext.debug(
        "Call< RequestPage>. m_history: %u, receptionTime:%llu, m_kind:%d, m_fmProgramNo:%u, "
        "m_pageNo:%u, m_isImportantPage:%d",
        page.history, static_cast<unsigned long long>(page.receptionTimeUTC),
        static_cast<int>(page.kind), static_cast<unsigned>(page.fmProgramNo),
        static_cast<unsigned>(page.pageNo), page.isImportantPage ? 1 : 0);
    if (isRequiredTime(page.kind)) {
        if (setRequiredTimePageInfo(page)) {
            qz::comm::succeedCallNoResult(call);
        } else {
            call.replyError();
        }
        return;
    }
    if (m_pVicsL1L2 == nullptr) {
        m_logContext.error("IfaceNaviVicsL1L2 is NULL");
        call.replyError();
        return;
    }
    m_pVicsL1L2->getPage(engine, nullptr);
    qz::comm::succeedCallNoResult(call);
}

void BLVicsController::onGetPage(Ticket, const pellium::vics::PageContent& content) {
    const pellium::vics::PageEntry& p = content.page;
    m_logContext.debug(
        "onGetPage , availability:%d, timeUTC:%lld, fmProgramNo:%u, history:%u, kind:%d, "
        "pageNo:%u, DSSS:%d, size : %zu, Message :%zu, highestPageInProgram :%u",
        p.available ? 1 : 0, static_cast<long long>(p.receptionTime),
        static_cast<unsigned>(p.fmProgramNo), p.history, static_cast<int>(p.kind),
        static_cast<unsigned>(p.pageNo), p.dsss ? 1 : 0, content.svg.size(), content.audio.size(),
        static_cast<unsigned>(content.highestPageInProgram));
    VicsPage page;
    page.currentPage = selectPage(p.history, p.receptionTime, p.kind, p.fmProgramNo, p.pageNo, false);
    page.svgMsgData = content.svg;
    page.msgDataLen = static_cast<std::uint32_t>(content.svg.size());
    page.audioMessage = content.audio;
    for (const auto& key : content.keys) {
        const pellium::vics::PageId& target = key.second;
        page.keyCodeMap.push_back(
            {key.first, selectPage(target.history, 0, target.kind, target.fmProgramNo, target.pageNo, false)});
    }
    page.disabledKeys = content.disabledKeys;
    page.pagesInProgram = content.pagesInProgram;
    page.pageAudioPlaying = !content.audio.empty() && m_localSettings.vicsSettings.etc20SoundAutoPlay;
    page.highestPageInProgram = content.highestPageInProgram;
    m_currentPage = page;
    publishCurrentPage();
}

void BLVicsController::onGetPageError(Ticket, std::int32_t errorCode) {
    m_logContext.warn("onGetPageError : errCode=%d", static_cast<int>(errorCode));
}

void BLVicsController::onGetPageNotProcessed(Ticket) { m_logContext.warn("onGetPageNotProcessed"); }

void BLVicsController::PlayPageAudio(Call<PlayPageAudioRecord> call) {
    m_logContext.debug("playPageAudio");
    const std::string& audio = call->m_Argument.page.audioMessage;
    if (!audio.empty()) {
        if (m_tts != nullptr) m_pageAnnouncementHandle = m_tts->speakSentence(audio, true);
        m_currentPage.pageAudioPlaying = true;
        publishCurrentPage();
    } else {
        m_logContext.error("The method playPageAudio parameter m_page.m_audioMessage is empty.");
    }
    qz::comm::succeedCallNoResult(call);
}

void BLVicsController::StopPageAudio(Call<StopPageAudioRecord> call) {
    m_logContext.debug("stopPageAudio");
    m_currentPage.pageAudioPlaying = false;
    publishCurrentPage();
    if (m_tts != nullptr) m_tts->cancelAnnouncement(m_pageAnnouncementHandle, false);
    qz::comm::succeedCallNoResult(call);
}

void BLVicsController::onAnnouncementStatus(std::uint32_t handle, const tts::NaviAnnouncementStatus& status) {
    m_logContext.debug("onAnnouncementStatus. announcementStatus=%d", static_cast<int>(status));
    // Handle 0 is no announcement: a refused page audio leaves it.
    if (handle == 0 || handle != m_pageAnnouncementHandle) return;
    m_currentPage.pageAudioPlaying = false;
    publishCurrentPage();
}

void BLVicsController::onGetHistory(Ticket, const std::vector<pellium::vics::HistoryEntry>& history) {
    m_logContext.debug("onGetHistory. available page size : %zu", history.size());
    m_pageHistory.clear();
    for (const auto& entry : history)
        m_pageHistory.push_back(
            selectPage(entry.history, entry.receptionTime, entry.kind, entry.fmProgramNo, entry.pageNo, true));
    if (!m_fmRequiredTimes.entries.empty())
        m_pageHistory.push_back(selectPage(0, m_fmRequiredTimes.receptionTime,
                                           static_cast<std::int32_t>(Kind::FM_REQUIRED_TIME),
                                           REQUIRED_TIME_PROGRAM, 1, false));
    if (!m_beaconRequiredTimes.entries.empty())
        m_pageHistory.push_back(selectPage(0, m_beaconRequiredTimes.receptionTime,
                                           static_cast<std::int32_t>(Kind::BEACON_REQUIRED_TIME),
                                           REQUIRED_TIME_PROGRAM, 1, false));
    TrafficInfoExtension::UpdateHistoryStatus status;
    status.availablePagesHistory = m_pageHistory;
    setAttributeUpdateHistory(status);
}

void BLVicsController::onGetHistoryError(Ticket) { m_logContext.warn("onGetHistoryError"); }

void BLVicsController::onGetHistoryNotProcessed(Ticket) { m_logContext.warn("onGetHistoryNotProcessed"); }

void BLVicsController::onPageAvailable(const std::vector<pellium::vics::PageEntry>& pages) {
    m_logContext.debug("onPageAvailable. size=%zu", pages.size());
    const bool dsssBeaconInformation =
        m_neighbours.dsssIrBeaconInformationEnabled && m_neighbours.dsssIrBeaconInformationEnabled();
    std::vector<SelectPage> listed;
    for (const auto& entry : pages) {
        const SelectPage identity = selectPage(entry.history, entry.receptionTime, entry.kind,
                                               entry.fmProgramNo, entry.pageNo, true);
        std::int32_t source = -1;
        const bool known = m_pageHandler.getSourceType(entry.kind, source);
        if (!entry.available) {
            SelectPage pending = identity;
            pending.isImportantPage = false;
            if (!known) {
                m_logContext.error("failed to find out source type. selectKind==%d", static_cast<int>(entry.kind));
            } else if (source == pellium::vics::PAGE_SOURCE_FM) {
                m_fmPendingPages.push_back(pending);
            } else if (source == pellium::vics::PAGE_SOURCE_DSRC) {
                if (!m_pageHandler.isUrgentKind(entry.kind) && entry.kind != 7 && entry.kind != 8)
                    m_dsrcPendingPages.push_back(pending);
            } else if (source != pellium::vics::PAGE_SOURCE_BEACON) {
                m_logContext.error("invalid source type. selectKind==%d, sourceType==%d",
                                   static_cast<int>(entry.kind), static_cast<int>(source));
            }
        }
        std::int32_t kind = 0;
        if (!m_pageHandler.getInterfaceKind(entry.kind, kind) || !known) continue;
        if (entry.kind == 6 || entry.kind == 7 || entry.kind == 8) continue;
        bool beaconAccepts = false;
        if (source == pellium::vics::PAGE_SOURCE_BEACON) {
            beaconAccepts = !(kind == static_cast<std::int32_t>(Kind::BEACON_FIGURE) &&
                              dsssBeaconInformation && entry.dsss) &&
                            kind != static_cast<std::int32_t>(Kind::BEACON_CAUTION);
        }
        if (beaconAccepts || m_pageHandler.isUrgentKind(kind) || entry.available) listed.push_back(identity);
    }
    if (listed.empty()) return;
    TrafficInfoExtension::UpdateAvailablePageListStatus status;
    status.availablePagesList = listed;
    setAttributeUpdateAvailablePageList(status);
    playPageSound(static_cast<std::int32_t>(listed.front().kind));
    requestPageHistory();
}

void BLVicsController::onPageAvailableError() { m_logContext.warn("onPageAvailableError"); }

void BLVicsController::playPageSound(std::int32_t kind) {
    const char* function = nullptr;
    switch (kind) {
        case 3: case 4: case 5: case 22: function = "emergency_info"; break;
        case 6: case 7: case 8: case 21: function = "warning_info"; break;
        case 17: case 18: function = "sound_pinpon"; break;
        default:
            if (kind >= 1 && kind <= 23) function = "sound_pi";
            break;
    }
    tts::AnnouncementScriptRequest request;
    request.scriptName = "traffic";
    if (function != nullptr) {
        request.arguments["Function"] = std::string(function);
    } else {
        m_logContext.warn("Unknown SelectKind doesn't have assignment: %d", static_cast<int>(kind));
    }
    if (m_tts != nullptr) m_tts->speakScriptAnnouncement(request, true);
}

void BLVicsController::onPagesCompleted(std::int32_t source) {
    m_logContext.debug("onPagesCompleted. source_=%d", static_cast<int>(source));
    std::vector<SelectPage>* pending = nullptr;
    switch (source) {
        case pellium::vics::PAGE_SOURCE_FM: pending = &m_fmPendingPages; break;
        case pellium::vics::PAGE_SOURCE_BEACON: pending = &m_beaconPendingPages; break;
        case pellium::vics::PAGE_SOURCE_DSRC: pending = &m_dsrcPendingPages; break;
        default:
            m_logContext.warn("onPagesCompleted received invalid value. source_=%d", static_cast<int>(source));
            return;
    }
    if (!pending->empty()) {
        const bool urgent = std::any_of(pending->begin(), pending->end(), [this](const SelectPage& p) {
            return m_pageHandler.isUrgentKind(static_cast<std::int32_t>(p.kind));
        });
        if (urgent)
            m_logContext.debug(
                "sound does not be played since select Pages include High priority info. SourceType=%d",
                static_cast<int>(source));
        pending->clear();
    }
    requestPageHistory();
}

void BLVicsController::onPagesCompletedError() { m_logContext.warn("onPagesCompletedError"); }

void BLVicsController::onUnitTravelTimeContainer(std::int32_t source, std::int64_t receptionTime,
                                                 const std::vector<pellium::vics::RequiredTimeEntry>& entries) {
    m_logContext.warn("onUnitTravelTimeContainerSource Type : %d", static_cast<int>(source));
    if (source == pellium::vics::PAGE_SOURCE_FM) {
        m_fmRequiredTimes = {entries, receptionTime};
    } else if (source == pellium::vics::PAGE_SOURCE_BEACON) {
        m_beaconRequiredTimes = {entries, receptionTime};
    }
    requestPageHistory();
}

void BLVicsController::onUnitTravelTimeContainerError() { m_logContext.warn("onUnitTravelTimeContainerError"); }

bool BLVicsController::setRequiredTimePageInfo(const SelectPage& request) {
    m_logContext.debug("setRequiredTimePageInfo");
    const bool fm = request.kind == Kind::FM_REQUIRED_TIME;
    const RequiredTimes& times = fm ? m_fmRequiredTimes : m_beaconRequiredTimes;
    TrafficInfoExtension::UpdatePageStatus status;
    VicsPage& page = status.vicsPage;
    page.currentPage = request;
    page.currentPage.receptionTimeUTC = static_cast<std::uint64_t>(times.receptionTime);
    page.currentPage.isImportantPage = false;
    page.highestPageInProgram = static_cast<std::uint8_t>(std::min<std::size_t>(times.entries.size(), 255));
    if (times.entries.empty() && fm) {
        page.fmStatusString = m_fmStatusTexts[FM_STATUS_NOT_READY];
        setAttributeUpdatePage(status);
        return true;
    }
    if (request.pageNo < 1 || request.pageNo > times.entries.size()) {
        m_logContext.error("required time index size over");
        return false;
    }
    const pellium::vics::RequiredTimeEntry& entry = times.entries[request.pageNo - 1];
    if (!entry.points.empty()) page.requiredTime.startPoint = entry.points.front();
    if (entry.points.size() >= 2) {
        page.requiredTime.endPoint = entry.points.back();
        page.requiredTime.viaPoints.assign(entry.points.begin() + 1, entry.points.end() - 1);
    }
    page.requiredTime.travelTime = travelTimeText(entry.hours, entry.minutes);
    page.pageAudioPlaying = false;
    for (std::size_t number = 1; number <= times.entries.size() && number <= 255; ++number)
        page.pagesInProgram.push_back(static_cast<std::uint8_t>(number));
    setAttributeUpdatePage(status);
    return true;
}

}  // namespace vics
}  // namespace mgr
}  // namespace bl
