// What the position controller tells the head unit's middleware link: the heading sector, the
// local time zone, the GPS date and time and the demo's guidance information, each only while
// the link is connected (what could not be sent follows once it is).

#include "pos/BLPositionController.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace bl {
namespace mgr {
namespace pos {

void BLPositionController::setNavMiddleware(mw::IBLNavMiddleware* navMiddleware) {
    if (m_started && m_navMiddleware != nullptr) m_navMiddleware->unregisterNavMiddlewareListener(this);
    m_navMiddleware = navMiddleware;
    if (m_started && m_navMiddleware != nullptr) m_navMiddleware->registerNavMiddlewareListener(this);
}

void BLPositionController::updateHeadingSector(float heading) {
    // Truncated toward zero; the eighths are centred on north, north-east and so on.
    const double truncated = std::trunc(static_cast<double>(heading));
    std::int32_t sector = 0;
    if (truncated >= 0.0 && truncated < 338.0) sector = (static_cast<std::int32_t>(truncated) + 22) / 45;
    if (sector != m_direction) {
        m_direction = sector;
        m_directionChanged = true;
    }
    if (!m_directionChanged) return;
    m_log.debug("BLPositionController-setCarHeadingDirection,direction = %d, cameraHeading = %.0f",
                m_direction, truncated);
    // Without the link the next position status tries again.
    if (!middlewareConnected()) return;
    m_navMiddleware->setCarHeadingDirection(m_direction);
    m_directionChanged = false;
}

void BLPositionController::updateLocalTimezone(std::int32_t hours) {
    if (!m_localTimezoneSent) {
        m_log.debug("setLocalTimezone - localTimezone = %d", hours);
        if (!middlewareConnected()) return;
        m_lastLocalTimezone = hours;
        m_navMiddleware->setLocalTimezone(hours);
        m_localTimezoneSent = true;
        return;
    }
    if (hours == m_lastLocalTimezone) return;
    m_log.debug("setLocalTimezone - localTimezone = %d, m_lastLocalTimezone = %d", hours,
                m_lastLocalTimezone);
    if (!middlewareConnected()) return;
    m_lastLocalTimezone = hours;
    m_navMiddleware->setLocalTimezone(hours);
}

void BLPositionController::sendGpsDateTime() {
    // The six 16-bit numbers as the middleware takes them: three words of two each.
    std::int32_t words[3] = {0, 0, 0};
    static_assert(sizeof words == sizeof m_gpsDateTime, "six 16-bit numbers in three words");
    std::memcpy(words, &m_gpsDateTime, sizeof words);
    m_navMiddleware->setGPSDatetime(words[0], words[1], words[2]);
}

void BLPositionController::sendGuidanceInfo(std::int32_t mode, std::int32_t action) {
    if (middlewareConnected()) {
        m_navMiddleware->setGuidanceInfo(mode, action);
    } else {
        m_pendingGuidanceInfo = std::make_pair(mode, action);
    }
}

void BLPositionController::onConnectOutside() {
    if (!middlewareConnected()) return;
    if (m_pendingGuidanceInfo) {
        m_navMiddleware->setGuidanceInfo(m_pendingGuidanceInfo->first, m_pendingGuidanceInfo->second);
        m_pendingGuidanceInfo.reset();
    }
    m_log.debug("onConnectOutside setCarHeadingDirection m_direction = %d", m_direction);
    m_navMiddleware->setCarHeadingDirection(m_direction);
}

GnssDateTime BLPositionController::getGnssDateTime() const {
    GnssDateTime out;
    if (m_gnssDateTime.empty()) return out;
    if (m_gnssDateTime.size() != 24) {
        m_log.error("Invalid gnssDateTimeString: %s", m_gnssDateTime.c_str());
        return out;
    }
    const auto number = [this](std::size_t at, std::size_t length) {
        return std::atoi(m_gnssDateTime.substr(at, length).c_str());
    };
    out.day = static_cast<std::uint8_t>(number(0, 2));
    out.month = static_cast<std::uint8_t>(number(3, 2));
    out.year = static_cast<std::uint16_t>(number(6, 4));
    out.hour = static_cast<std::uint8_t>(number(11, 2));
    out.minute = static_cast<std::uint8_t>(number(14, 2));
    out.second = static_cast<std::uint8_t>(number(17, 2));
    out.valid = true;
    return out;
}

}  // namespace pos
}  // namespace mgr
}  // namespace bl
