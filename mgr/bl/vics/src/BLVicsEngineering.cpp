// The VICS controller's engineering commands, one command line each. Commands that read files or
// publish invented messages and states run only while the configuration's engineering switch is
// on ([engineering] enabled), and files are read only below [engineering] file_dir.

#include "vics/BLVicsController.h"

#include "common/BLPaths.h"
#include "config/Configuration.h"
#include "tts/IBLTtsController.h"
#include "strings/StringUtils.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace bl {
namespace mgr {
namespace vics {

namespace {

namespace navigation = ::qz::iface::mgr::com::quellor::navigation;
namespace Types = navigation::TrafficInfoExtensionTypes;
namespace fs = std::filesystem;

// Larger files are refused: the content is spoken as one sentence.
const std::uintmax_t MAX_FILE_SIZE = 64 * 1024;

bool engineeringOn() {
    return ::qz::base::config::Configuration::getSection("engineering")
        .getValue("enabled")
        .asBool(0, false);
}

std::int64_t number(const std::string& word) {
    try {
        return std::stoll(word);
    } catch (const std::exception&) {
        return 0;
    }
}

}  // namespace

void BLVicsController::setVicsSourceConnectionStatus(std::int32_t source, bool connected) {
    m_logContext.debug("setVicsSourceConnectionStatus. source=%d, connected=%d",
                       static_cast<int>(source), connected ? 1 : 0);
    TrafficInfoExtension::VicsSourceConnectionStatus status;
    status.vicsSource = static_cast<Types::VicsSource>(source);
    status.isConnected = connected;
    setAttributeVicsSourceConnection(status);
}

bool BLVicsController::debugFileBelowFolder(const std::string& path, std::string& resolved) {
    const std::string root = ::qz::base::config::Configuration::getSection("engineering")
                                 .getValue("file_dir")
                                 .asString(0, "");
    std::error_code error;
    const fs::path base = root.empty() ? fs::path() : fs::canonical(root, error);
    const fs::path file = fs::canonical(path, error);
    // A file missing inside the folder is one that cannot be opened; one outside stays unnamed.
    if (!base.empty() && file.empty()) {
        const fs::path wanted = fs::weakly_canonical(path, error);
        if (!error && common::isBelowFolder(base, wanted)) {
            m_logContext.error("readFileIntoVector file open error, File Name:%s", path.c_str());
            return false;
        }
    }
    // A refused path is the peer's text: its length is logged, not the text.
    if (root.empty() || base.empty() || file.empty()) {
        m_logContext.error("readFileIntoVector refused: no such file below the engineering folder "
                           "(%zu characters)",
                           path.size());
        return false;
    }
    // Below the folder after every link and ".." is resolved.
    if (!common::isBelowFolder(base, file) || !fs::is_regular_file(file, error)) {
        m_logContext.error("readFileIntoVector refused: not a file below the engineering folder "
                           "(%zu characters)",
                           path.size());
        return false;
    }
    resolved = file.string();
    return true;
}

bool BLVicsController::readFileBelowDebugDirectory(const std::string& path, std::string& content) {
    std::string resolved;
    if (!debugFileBelowFolder(path, resolved)) return false;
    const fs::path file(resolved);
    std::error_code error;
    const std::uintmax_t size = fs::file_size(file, error);
    if (error || size == 0) {
        m_logContext.error("readFileIntoVector File size == 0, File Name:%s", path.c_str());
        return false;
    }
    if (size > MAX_FILE_SIZE) {
        m_logContext.error("readFileIntoVector file too large (%ju bytes), File Name:%s", size,
                           path.c_str());
        return false;
    }
    std::ifstream stream(file, std::ios::binary);
    if (!stream) {
        m_logContext.error("readFileIntoVector file open error, File Name:%s", path.c_str());
        return false;
    }
    std::ostringstream buffer;
    buffer << stream.rdbuf();
    // Nothing came although the file had a size: the stream failed after the size was taken.
    if (!buffer) {
        m_logContext.error("readFileIntoVector FAIL on ifs, File Name:%s", path.c_str());
        return false;
    }
    if (stream.bad()) {
        m_logContext.error("readFileIntoVector BAD on ifs, File Name:%s", path.c_str());
        return false;
    }
    content = buffer.str();
    m_logContext.debug("readFileIntoVector successfully done. data size = %zu, File Name:%s",
                       content.size(), path.c_str());
    return true;
}

void BLVicsController::ExecuteDebugCommand(Call<DebugCommandRecord> call) {
    if (call.isEmpty()) return;
    runDebugCommand(call->m_Argument.debugCommand);
    qz::comm::succeedCall(call, DebugCommandRecord::result_type());
}

void BLVicsController::runDebugCommand(const std::string& line) {
    if (line.empty()) {
        m_logContext.error("process call ExecuteDebugCommand : input parameter is empty!");
        return;
    }
    // Words are what stands between spaces; a tab is part of a word.
    std::vector<std::string> words;
    for (std::size_t at = 0; at <= line.size();) {
        const std::size_t end = std::min(line.find(' ', at), line.size());
        if (end > at) words.push_back(line.substr(at, end - at));
        at = end + 1;
    }
    if (words.empty()) words.emplace_back();
    m_logContext.debug("process call ExecuteDebugCommand : %s", qz::base::strings::escapeControls(line).c_str());
    const std::string& command = words[0];
    const std::size_t arguments = words.size() - 1;
    auto missing = [&](std::size_t needed, const char* text) {
        if (arguments >= needed) return false;
        m_logContext.debug("%s", text);
        return true;
    };
    // Every command reads a file or fakes messages or reception states.
    auto allowed = [&] {
        if (engineeringOn()) return true;
        m_logContext.warn("ExecuteDebugCommand %s refused: engineering commands are switched off",
                          qz::base::strings::escapeControls(command).c_str());
        return false;
    };

    if (command == "setIRConnectionStatus") {
        if (missing(1, "process call ExecuteDebugCommand setIRConnectionStatus, please check input "
                       "parameter numbers!") ||
            !allowed())
            return;
        setVicsSourceConnectionStatus(static_cast<std::int32_t>(Types::VicsSource::BEACON),
                                      number(words[1]) != 0);
    } else if (command == "ReplayVicsRawDataFile") {
        if (missing(1, "process call ExecuteDebugCommand ReplayVicsRawDataFile, please check input "
                       "parameter numbers!") ||
            !allowed())
            return;
        std::string file;
        if (m_pPelliumVicsControl != nullptr && debugFileBelowFolder(words[1], file))
            m_pPelliumVicsControl->replayRawDataFile(file, 0, 0, 1, nullptr);
    } else if (command == "speakSentence") {
        if (missing(2, "process call ExecuteDebugCommand speakSentence, please check input "
                       "parameter numbers!") ||
            !allowed())
            return;
        std::string content;
        if (readFileBelowDebugDirectory(words[1], content) && m_tts != nullptr)
            m_tts->speakSentence(content, number(words[2]) != 0);
    } else if (command == "wideEmergency") {
        if (missing(1, "process call ExecuteDebugCommand wideEmergency, please check input "
                       "parameter numbers!") ||
            !allowed())
            return;
        const std::int64_t count = number(words[1]);
        Types::WideEmergencyMessageList list;
        list.messageList.push_back({"blizzard", "caption of message 1!!", "Message details 1!!", 1});
        if (count != 0)
            list.messageList.push_back({"heavy_rain", "caption of message 2!!", "Message details 2!!", 2});
        if (count > 1)
            list.messageList.push_back({"tsunami", "caption of message 3!!", "Message details 3!!", 3});
        list.totalCount = static_cast<std::uint32_t>(list.messageList.size());
        TrafficInfoExtension::EmergencyMessageLatestListStatus latest;
        latest.wideEmergencyMessageList = list;
        setAttributeEmergencyMessageLatestList(latest);
        TrafficInfoExtension::EmergencyMessageHistoryListStatus history;
        history.wideEmergencyMessageList = list;
        setAttributeEmergencyMessageHistoryList(history);
    } else if (command == "routeChangedStatus") {
        if (missing(5, "process call ExecuteDebugCommand routeChangeStatus, please check input "
                       "parameter numbers!") ||
            !allowed())
            return;
        TrafficInfoExtension::DetourRouteDataStatus status;
        auto& data = status.detourRouteData;
        data.detourStatus = static_cast<Types::DetourStatus>(number(words[1]));
        data.detourSourceFlags = static_cast<std::uint32_t>(number(words[2]));
        data.timeAdvantageAsSeconds = static_cast<std::int32_t>(number(words[3]));
        data.distanceAdvantageAsCentimeters = 0;
        data.trigger = static_cast<Types::DetourTrigger>(number(words[5]));
        data.detourReason = static_cast<Types::DetourReason>(number(words[4]));
        setAttributeDetourRouteData(status);
    } else if (command == "EtcAreaInOut") {
        if (missing(1, "[VICS] process call ExecuteDebugCommand EtcAreaInOut, please check input "
                       "parameter numbers!") ||
            !allowed())
            return;
        setEtcConnectionStatus(number(words[1]) != 0);
    } else if (command == "IrBeaconAreaInOut") {
        if (missing(1, "process call ExecuteDebugCommand IrBeaconAreaInOut, please check input "
                       "parameter numbers!") ||
            !allowed())
            return;
        setIRConnectionStatus(number(words[1]) != 0);
    } else {
        m_logContext.error("process call ExecuteDebugCommand. No command matched. input: %s",
                           qz::base::strings::escapeControls(command).c_str());
    }
}

}  // namespace vics
}  // namespace mgr
}  // namespace bl
