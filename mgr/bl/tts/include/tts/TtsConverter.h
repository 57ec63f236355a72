#pragma once

// The TTS controller's text work: splits an announcement text into playable parts (plain texts
// and record files named in audio tags), frames texts that begin with half-width katakana, and
// gives the log names of statuses and device states and the files of the system sounds.

#include "common/BLLogContext.h"

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace bl {
namespace mgr {
namespace tts {

// One playable piece of an announcement.
struct AnnouncementPart {
    // 0 plain text (one context), 1 record files (one or more file names).
    std::uint32_t m_u32Type = 0;
    std::vector<std::string> contexts;
};

class TtsConverter {
public:
    static const std::uint32_t PURE_TEXT = 0;
    static const std::uint32_t RECORD_FILE = 1;
    // An audio tag: the opening bytes, the file name, the closing pair.
    static const char AUDIO_TAG_OPEN[];
    static const char AUDIO_TAG_CLOSE[];

    // The path is put in front of the sound file names as it is (it ends with a separator).
    explicit TtsConverter(const std::string& voicePromptPath = std::string());
    TtsConverter& operator=(const TtsConverter& other);
    TtsConverter(const TtsConverter& other);

    // Unknown numbers warn and give the entry of 0.
    std::string statusName(int status) const;
    std::string deviceStateName(int state) const;
    std::string systemSoundFile(std::uint32_t sound) const;

    // Every element followed by "; ".
    static std::string joinContexts(const std::vector<std::string>& contexts);
    std::deque<AnnouncementPart> parseAnnouncement(const std::string& text) const;
    static std::string markHalfWidthKatakana(const std::string& text);

private:
    mutable common::BLLogContext m_logContext;
    std::map<int, std::string> m_statusNames;
    std::map<int, std::string> m_deviceStateNames;
    std::map<int, std::string> m_systemSoundFiles;
    std::string m_voicePromptPath;
};

}  // namespace tts
}  // namespace mgr
}  // namespace bl
