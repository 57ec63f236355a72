// The guidance view: the engine's viewer draws the picture of the next junction in a window
// of its own; the guidance controller decides whether that window shows, tells the HMI which
// kind of view shows (ManeuverViewInfo), and gives the viewer the view kinds and the theme.

#include "guidance/BLGuidanceController.h"

#include "BLGuidanceInternal.h"

#include "config/Configuration.h"

namespace bl {
namespace mgr {
namespace guidance {

namespace {

namespace viewer = ::qz::sdk::com::quellor::pellium::guidanceviewer;
namespace GuidanceInfos = ::qz::iface::mgr::com::quellor::navigation::GuidanceInfos;

// The HMI's enum values are cast once here because the modes are stored and compared as 32-bit
// integers. The same numbers are compared with what the viewer reports and are sent back to it, so
// both sides must agree on them.
const std::int32_t INVISIBLE = static_cast<std::int32_t>(GuidanceInfos::VisibilityMode::INVISIBLE);
const std::int32_t VISIBLE = static_cast<std::int32_t>(GuidanceInfos::VisibilityMode::VISIBLE);
const std::int32_t CURRENT_MANEUVER = static_cast<std::int32_t>(GuidanceInfos::SuppressMode::CURRENT_MANEUVER);
const std::int32_t NONE_MANEUVER = static_cast<std::int32_t>(GuidanceInfos::SuppressMode::NONE_MANEUVER);

// Only two kinds have an HMI type. Any other kind, VIEW_KIND_SIGNPOST included, is reported as
// NONE, although setEnlargeViewMode switches signposts too.
GuidanceInfos::ManeuverViewType viewTypeOf(std::int32_t viewKind) {
    switch (viewKind) {
        case viewer::VIEW_KIND_JUNCTION_VIEW: return GuidanceInfos::ManeuverViewType::JUNCTION_VIEW;
        case viewer::VIEW_KIND_INTERSECTION_MAP: return GuidanceInfos::ManeuverViewType::INTERSECTION_MAP;
        default: return GuidanceInfos::ManeuverViewType::NONE;
    }
}

}  // namespace

// Without an interface factory the viewer stays null and the viewer calls in this class are
// skipped. The configuration observer is registered even then, because a change of locale also
// refreshes the location names.
void BLGuidanceController::startGuidanceViewer() {
    m_guidanceViewer =
        m_interfaceFactory != nullptr ? m_interfaceFactory->getGuidanceViewer() : nullptr;
    // The light mode for the view's theme, the locale for the road and intersection names.
    if (m_configurationProvider != nullptr) {
        m_configurationProvider->registerObserver(
            this, {CONFIGURATION_PROPERTY_LIGHT_MODE, CONFIGURATION_PROPERTY_LOCALE});
    }
    // The viewer takes no part in the engine's connection state: without it guidance runs.
    if (m_guidanceViewer != nullptr) {
        // The listener is added before the subscription, so that the first window report already
        // finds its receiver.
        m_guidanceViewer->addListener(listenerFor(m_guidanceViewer));
        // Only the window subscription hangs on this switch; the listener and the display settings
        // are set either way.
        if (qz::base::config::Configuration::getSection("IVI_REG_ENABLE").getValue("guid_viewer").asBool(0, false)) {
            m_guidanceViewer->subscribeGuidanceViewWindow();
        }
    }
    // Hands the stored setting to the viewer at start, so that it does not depend on the HMI
    // sending it again.
    setEnlargeViewMode(m_guidanceSettings.guidanceSettings.crossPointDisplayed);
}

// Undoes the start in reverse order: the window reports are cancelled while the listener is still
// attached. Clearing the pointer last makes a second call return at once and turns later viewer
// requests into no-ops.
void BLGuidanceController::stopGuidanceViewer() {
    if (m_guidanceViewer == nullptr) return;
    m_guidanceViewer->unsubscribeGuidanceViewWindow();
    m_guidanceViewer->removeListener(listenerFor(m_guidanceViewer));
    m_guidanceViewer = nullptr;
}

void BLGuidanceController::onUpdate(const TConfigurationPropertyIds& propertyId) {
    if (propertyId == CONFIGURATION_PROPERTY_LIGHT_MODE) updateGuidanceLightMode();
    // Names come in the display language.
    if (propertyId == CONFIGURATION_PROPERTY_LOCALE) refreshLocationNames();
}

// Reads the mode from the provider on each call, since the observer callback brings only the
// property's id.
void BLGuidanceController::updateGuidanceLightMode() {
    if (m_configurationProvider == nullptr) return;
    const std::int32_t lightMode = static_cast<std::int32_t>(m_configurationProvider->getLightMode());
    // Light mode 1 selects the night theme and any other value the day theme. The log line prints
    // 1 or 0 for night or day, not the viewer's own theme number.
    const std::int32_t theme = lightMode == 1 ? viewer::THEME_NIGHT : viewer::THEME_DAY;
    m_logContext.debug("BLGuidanceController::updateGuidanceLightMode LightMode: %d Theme: %d", lightMode,
                       theme == viewer::THEME_NIGHT ? 1 : 0);
    if (m_guidanceViewer != nullptr) m_guidanceViewer->setTheme(m_sessionHandle, theme, nullptr);
}

// Passes the value on unmapped, unlike updateGuidanceLightMode, so it must already be one of the
// viewer's theme numbers.
void BLGuidanceController::setGuidanceLightMode(std::int32_t value) {
    m_logContext.debug("BLGuidanceController::setGuidanceLightMode: %d", value);
    if (m_guidanceViewer != nullptr) m_guidanceViewer->setTheme(m_sessionHandle, value, nullptr);
}

// Switches all three view kinds together. It leaves the stored crossPointDisplayed setting alone,
// which onGuidanceViewWindow goes on reading.
void BLGuidanceController::setEnlargeViewMode(bool enable) {
    m_logContext.debug("setEnlargeViewMode: %d", enable ? 1 : 0);
    if (m_guidanceViewer == nullptr) return;
    m_guidanceViewer->setViewKindDisplaySettingList(
        m_sessionHandle, 0,
        {{viewer::VIEW_KIND_INTERSECTION_MAP, enable},
         {viewer::VIEW_KIND_JUNCTION_VIEW, enable},
         {viewer::VIEW_KIND_SIGNPOST, enable}},
        nullptr);
}

void BLGuidanceController::setGuidanceViewVisible(std::int32_t mode) {
    if (m_guidanceViewer != nullptr) m_guidanceViewer->setGuidanceViewVisible(m_guidanceViewHandle, mode, nullptr);
}

void BLGuidanceController::publishManeuverView(std::int32_t viewKind) {
    GuidanceInfos::ManeuverViewInfo info;
    info.maneuverViewType = viewTypeOf(viewKind);
    // Widened with its sign: no maneuver reads 4294967295.
    info.maneuverId = static_cast<std::uint32_t>(static_cast<std::int32_t>(m_currentManeuverHandle));
    setAttributeManeuverViewInfo({info});
}

// The viewer reports here that a picture is ready or gone, and the controller answers with the
// window's visibility. A mode other than INVISIBLE or VISIBLE changes nothing.
void BLGuidanceController::onGuidanceViewWindow(std::int16_t maneuverHandle,
                                                std::int32_t visibilityMode,
                                                std::int32_t viewKind) {
    m_logContext.debug("onGuidanceViewWindow, maneuverHndle:%d, visibilityMode:%d, viewKind:%d",
                       maneuverHandle, visibilityMode, viewKind);
    if (visibilityMode == INVISIBLE) {
        m_logContext.debug("onGuidanceViewWindow, send empty ManeuverViewInfo, gv is invisible for maneuver %d",
                           maneuverHandle);
        // The HMI is told before the viewer check, so it drops its view even when there is no
        // viewer to hide.
        setAttributeManeuverViewInfo({GuidanceInfos::ManeuverViewInfo()});
        m_lastViewKind = 0;
        if (m_guidanceViewer == nullptr) return;
        m_logContext.debug("onGuidanceViewWindow, send SetGuidanceViewVisible= INVISIBLE to PL ");
        // Suppression covers one picture only: once that is gone, the next may be shown on the
        // HMI's request again.
        m_SuppressMode = NONE_MANEUVER;
        setGuidanceViewVisible(INVISIBLE);
    } else if (visibilityMode == VISIBLE) {
        // Remembered even if the setting keeps the window hidden, because SetGuidanceViewVisible
        // checks this kind when the HMI asks for the window.
        m_lastViewKind = viewKind;
        if (m_guidanceViewer == nullptr) return;
        if (m_guidanceSettings.guidanceSettings.crossPointDisplayed) {
            m_logContext.debug("onGuidanceViewWindow, send SetGuidanceViewVisible VISIBLE to PL");
            setGuidanceViewVisible(VISIBLE);
            publishManeuverView(viewKind);
        } else {
            m_logContext.debug("onGuidanceViewWindow, send SetGuidanceViewVisible INVISIBLE to PL");
            setGuidanceViewVisible(INVISIBLE);
        }
    }
}

void BLGuidanceController::onGuidanceViewWindowError() {
    m_logContext.error("BLGuidanceController::onGuidanceViewWindowError");
}

void BLGuidanceController::onSetViewKindDisplaySettingList(Ticket) {
    m_logContext.debug("onSetViewKindDisplaySettingList()");
}

void BLGuidanceController::onSetViewKindDisplaySettingListError(Ticket) {
    m_logContext.debug("onSetViewKindDisplaySettingListError()");
}

// The HMI's request to show or hide the window. The call is answered in every case, also when the
// request has no effect.
void BLGuidanceController::SetGuidanceViewVisible(Call<SetGuidanceViewVisibleRecord> call) {
    m_VisibilityMode = static_cast<std::int32_t>(call->m_Argument.VisibilityMode);
    m_logContext.debug("->BL SetGuidanceViewVisible m_VisibilityMode %s",
                       m_VisibilityMode == VISIBLE ? "VISIBLE" : "INVISIBLE");
    if (m_guidanceViewer != nullptr) {
        // Hiding needs no condition and keeps m_lastViewKind, so a later VISIBLE can bring the
        // same picture back. Showing needs an unsuppressed maneuver and a remembered junction view
        // or intersection map.
        if (m_VisibilityMode == INVISIBLE) {
            setGuidanceViewVisible(INVISIBLE);
        } else if (m_VisibilityMode == VISIBLE && m_SuppressMode != CURRENT_MANEUVER &&
                   (m_lastViewKind == viewer::VIEW_KIND_JUNCTION_VIEW ||
                    m_lastViewKind == viewer::VIEW_KIND_INTERSECTION_MAP)) {
            setGuidanceViewVisible(VISIBLE);
            publishManeuverView(m_lastViewKind);
        }
    }
    answer(call);
}

// CURRENT_MANEUVER hides the window at once and blocks SetGuidanceViewVisible from showing it.
// NONE_MANEUVER only lifts that block; the window stays as it is until a further request or window
// report.
void BLGuidanceController::SuppressGuidanceView(Call<SuppressGuidanceViewRecord> call) {
    m_SuppressMode = static_cast<std::int32_t>(call->m_Argument.SuppressMode);
    m_logContext.debug(" SuppressGuidanceView m_SuppressMode = %d", m_SuppressMode);
    if (m_guidanceViewer != nullptr && m_SuppressMode == CURRENT_MANEUVER) {
        m_logContext.debug(" send SetGuidanceViewVisible = INVISIBLE to PL");
        setGuidanceViewVisible(INVISIBLE);
    }
    answer(call);
}

void BLGuidanceController::SetEnlargeViewDisable(Call<SetEnlargeViewDisableRecord> call) {
    m_logContext.debug("SetEnlargeViewDisable called from HMI");
    // The HMI's flag is inverted: isDisable true turns the three view kinds off.
    setEnlargeViewMode(!call->m_Argument.isDisable);
    answer(call);
}

}  // namespace guidance
}  // namespace mgr
}  // namespace bl
