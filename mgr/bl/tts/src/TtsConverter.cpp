/*
 * Splits announcement text into an ordered queue of text and recorded-file parts, and turns
 * numeric status, state and sound codes into names or paths. parseAnnouncement rewrites both ends
 * of an audio tag to one separator, splits there and reads the pieces alternately as text and
 * file. The code lookups read maps filled at construction, where entry 0 doubles as the answer for
 * unknown codes.
 */
#include "tts/TtsConverter.h"

#include "common/JapaneseStringConverter.h"

namespace bl {
namespace mgr {
namespace tts {

const char TtsConverter::AUDIO_TAG_OPEN[] = "\x1b\\audio=\"";
const char TtsConverter::AUDIO_TAG_CLOSE[] = "\"\\";

namespace {

const char SEPARATOR[] = "|||";
const char KATAKANA_MARK[] = "\x1b/j";

// from must not be empty: find would then match at every position and the loop would never end.
// Resuming after the inserted text keeps a replacement that contains from from being replaced
// again.
void replaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

// Keeps empty pieces: a text without separator is one piece, an empty text one empty piece.
std::vector<std::string> split(const std::string& text, const std::string& separator) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (std::size_t at = text.find(separator); at != std::string::npos;
         at = text.find(separator, start)) {
        pieces.push_back(text.substr(start, at - start));
        start = at + separator.size();
    }
    pieces.push_back(text.substr(start));
    return pieces;
}

// Each map passed in needs a key 0, since at(0) throws without one.
std::string lookUp(const std::map<int, std::string>& names, int value,
                   common::BLLogContext& log, const char* warning) {
    auto it = names.find(value);
    if (it != names.end()) return it->second;
    log.warn("%s%d", warning, value);
    return names.at(0);
}

}  // namespace

// The path is joined as it stands, so it has to end in a slash: "/voice/" gives
// "/voice/generic/PON_2.wav".
TtsConverter::TtsConverter(const std::string& voicePromptPath)
    : m_logContext("bl::mgr::tts::TtsConverter"),
      m_statusNames{{0, "NAVI_ANNOUNCEMENT_STATUS_INVALID"},
                    {1, "NAVI_ANNOUNCEMENT_STATUS_PLAY_FAIL"},
                    {2, "NAVI_ANNOUNCEMENT_STATUS_PLAY_OK"},
                    {3, "NAVI_ANNOUNCEMENT_STATUS_ABORT_FAIL"},
                    {4, "NAVI_ANNOUNCEMENT_STATUS_ABORT_OK"}},
      m_deviceStateNames{{0, "DeviceState::SS_INVALID"},
                         {1, "DeviceState::SS_RUNNING"},
                         {2, "DeviceState::SS_READY"}},
      m_systemSoundFiles{{0, ""},
                         {1, voicePromptPath + "generic/PINPON_5.wav"},
                         {2, voicePromptPath + "generic/PON_2.wav"},
                         {3, voicePromptPath + "generic/PON_2.wav"},
                         {4, voicePromptPath + "generic/PINPON_5.wav"},
                         {5, voicePromptPath + "generic/PON_2.wav"},
                         {6, voicePromptPath + "generic/PON_2.wav"}},
      m_voicePromptPath(voicePromptPath) {}

TtsConverter::TtsConverter(const TtsConverter& other)
    : m_logContext("bl::mgr::tts::TtsConverter"),
      m_statusNames(other.m_statusNames),
      m_deviceStateNames(other.m_deviceStateNames),
      m_systemSoundFiles(other.m_systemSoundFiles),
      m_voicePromptPath(other.m_voicePromptPath) {}

TtsConverter& TtsConverter::operator=(const TtsConverter& other) {
    m_statusNames = other.m_statusNames;
    m_deviceStateNames = other.m_deviceStateNames;
    m_systemSoundFiles = other.m_systemSoundFiles;
    m_voicePromptPath = other.m_voicePromptPath;
    return *this;
}

std::string TtsConverter::statusName(int status) const {
    return lookUp(m_statusNames, status, m_logContext, "Invalid announcement status value: ");
}

std::string TtsConverter::deviceStateName(int state) const {
    return lookUp(m_deviceStateNames, state, m_logContext, "Invalid device state value: ");
}

std::string TtsConverter::systemSoundFile(std::uint32_t sound) const {
    // The bound 6 is the highest key of m_systemSoundFiles and has to move with it. A sound of 7
    // is logged and gets entry 0.
    const int key = sound > 6 ? -1 : static_cast<int>(sound);
    if (key < 0) {
        m_logContext.warn("Invalid SystemSound value: %u", sound);
        return m_systemSoundFiles.at(0);
    }
    return m_systemSoundFiles.at(key);
}

// Puts "; " after each context, the last included: {"a", "b"} becomes "a; b; ".
std::string TtsConverter::joinContexts(const std::vector<std::string>& contexts) {
    std::string joined;
    for (const std::string& context : contexts) joined += context + "; ";
    return joined;
}

std::string TtsConverter::markHalfWidthKatakana(const std::string& text) {
    return KATAKANA_MARK + text + KATAKANA_MARK;
}

std::deque<AnnouncementPart> TtsConverter::parseAnnouncement(const std::string& text) const {
    std::string tagged = text;
    // The opening tag goes first, which removes its quote. With the other order, a file name
    // starting with a backslash would form a false closing tag with that quote.
    replaceAll(tagged, AUDIO_TAG_OPEN, SEPARATOR);
    replaceAll(tagged, AUDIO_TAG_CLOSE, SEPARATOR);
    std::deque<AnnouncementPart> parts;
    bool plainText = true;
    // "Turn left", a tag for ding.wav and "now" give "Turn left|||ding.wav|||now": the first and
    // third tokens are text, the second is a file.
    for (std::string& token : split(tagged, SEPARATOR)) {
        if (plainText) {
            if (!token.empty()) {
                if (common::JapaneseStringConverter::isHalfWidthKatakana(token))
                    token = markHalfWidthKatakana(token);
                AnnouncementPart part;
                part.m_u32Type = PURE_TEXT;
                part.contexts.push_back(token);
                parts.push_back(std::move(part));
            }
        } else {
            // Adjacent tags share a part. Tags for a.wav and b.wav split into "", a.wav, "",
            // b.wav, ""; the empty texts add no part, so both files land in one RECORD_FILE part.
            if (parts.empty() || parts.back().m_u32Type != RECORD_FILE) {
                AnnouncementPart part;
                part.m_u32Type = RECORD_FILE;
                parts.push_back(std::move(part));
            }
            parts.back().contexts.push_back(token);
        }
        // Flips for skipped empty tokens too, or the next file name would be read as text.
        plainText = !plainText;
    }
    // The walk ends on plain text after an even number of tokens: a tag was left open.
    if (plainText) m_logContext.warn("Malformed announcement: %s", tagged.c_str());
    return parts;
}

}  // namespace tts
}  // namespace mgr
}  // namespace bl
