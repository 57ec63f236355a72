#pragma once

// The link to the head unit's middleware: a TCP client to 127.0.0.1 (section "IVI" key
// "middleware_port", default 22550) carrying frames of a little-endian int32 total length
// (header included), an int32 message id and the payload, both ways. The reader thread starts
// with the HMI's first HeartBeat; it reconnects every second while the middleware is away and
// posts every frame it receives to the main manager's agent, where the messages are handled:
// each is checked for its kind and size first; the head unit's orders (StopNavi, factory reset,
// shutdown, online state, speed) go to the other controllers through the targets.
// Frames are sent whole under one send lock, from the agent or another controller's thread; a
// frame that finds no connection is dropped.

#include "common/BLLogContext.h"
#include "core/Post.h"
#include "core/ResourcesBinder.h"
#include "idl/controller/navigation/NavMiddlewareControllerBase.h"
#include "mw/IBLNavMiddleware.h"
#include "tts/IBLTtsController.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>

namespace bl {
namespace mgr {
namespace mw {

class BLNavMiddlewareController
    : public ::qz::iface::mgr::com::quellor::navigation::NavMiddlewareControllerBase,
      public IBLNavMiddleware {
public:
    static constexpr std::uint16_t DEFAULT_PORT = 22550;
    // The frame header: total length and message id.
    static constexpr std::int32_t HEADER_SIZE = 8;
    // Longer frames are taken for a broken connection (the longest message has 1688 bytes).
    static constexpr std::int32_t MAX_FRAME_SIZE = 8 + 4096;
    // A favourite: number, name field, four zero bytes, longitude and latitude (doubles).
    static constexpr int FAVORITE_ENTRY_SIZE = 280;
    static constexpr int FAVORITE_NAME_SIZE = 256;
    static constexpr int MAX_FAVORITES = 6;
    // The call number's field: at most 31 characters and a zero.
    static constexpr std::size_t CALL_NUMBER_SIZE = 32;

    enum MessageId : std::int32_t {
        AUDIO_CHANNEL_REQUEST = 8,
        AUDIO_CHANNEL_RELEASE = 9,
        SET_CALL_NUMBER = 5,
        SET_WAYPOINT_NAME = 6,
        SET_CAR_HEADING_DIRECTION = 7,
        SET_NAV_WINDOW_DISP_MODE = 14,
        SET_NAV_FG_BG = 15,
        SET_GPS_DATETIME = 16,
        SET_LOCAL_TIMEZONE = 17,
        SET_FAVORITE_INFO = 18,
        SET_RESTORE_SETTINGS_RESULT = 19,
        SET_VERSION = 20,
        SET_GUIDANCE_INFO = 21,
        REQUEST_BEEP = 22,
        IPC_FINISH = 23,
        NAVI_HALF_SCREEN_FINISH = 24,
        NAVI_FULL_SCREEN_FINISH = 25,
        NAVI_INACTIVE = 26,
        SEND_NAVI_NOTICE = 27,
        HEART_BEAT = 126,
        SET_RESIDUAL_MILEAGE = 257,
        SET_DEVICE_STATUS = 258,
        START_NAVI = 259,
        SET_ONLINE_STATE = 260,
        SET_SYS_FG_BG = 261,
        SET_SYSTEM_LANGUAGE = 263,
        SET_SYSTEM_THEME = 264,
        SET_ILLUMI_SWITCH = 265,
        STOP_NAVI = 266,
        RESTORE_FACTORY_SETTINGS = 267,
        SET_SYS_WINDOW_DISP_MODE = 269,
        SHUTDOWN_ACC = 270,
        FAVORITE_ROUTE_CALC = 271,
        SET_VELOCITY = 272,
        REQUEST_GPS_DATETIME = 273,
        SET_OPEN_CHANNEL_RESULT = 274,
        SET_CONNECTED = 275,
        SET_CAR_BODY = 276,
    };
    // SetDeviceStatus's device type of removable media.
    static constexpr std::int32_t DEVICE_REMOVABLE_MEDIA = 0;
    // The navigation's own view state (NotifyNaviFgBgState).
    enum NavState { NAV_STARTED = 0, NAV_FOREGROUND = 1, NAV_BACKGROUND = 2 };
    // The least payload of a received message, -1 for a message that is not handled.
    static int payloadSize(std::int32_t id);

    // What the head unit's orders reach in the other controllers; an empty one is skipped.
    struct Targets {
        // StopNavi: a running guidance ends.
        std::function<void()> stopGuidance;
        // RestoreFactorySettings: the lifecycle's factory reset of everything.
        std::function<void()> restoreFactorySettings;
        // ShutdownACC: every controller writes its settings now.
        std::function<void()> persistSettings;
        // SetOnlineState as the TPEG controller's network status (1 offline, 2 online, 3).
        std::function<void(std::int32_t)> setNetworkStatus;
        // SetVelocity: the vehicle speed as received.
        std::function<void(std::int32_t)> setVelocity;
        // StartNavi after a stop, and StopNavi: the map views are shown again or hidden.
        std::function<void()> startNavi;
        std::function<void()> stopNavi;
        // SetIllumiSwitch: the vehicle's illumination switch for the map's light.
        std::function<void(std::int32_t)> setIllumiSwitch;
        // SetResidualMileage: vehicle type (low byte), remaining range, low-energy flag.
        std::function<void(std::int32_t, std::int32_t, bool)> setResidualMileage;
        // SetDeviceStatus of a removable medium: its status and mount path for the map-data
        // update.
        std::function<void(std::int32_t, const std::string&)> mediaChanged;
        // RequestGPSDatetime: the position's GNSS date and time, year, month, day, hour,
        // minute and second.
        std::function<void(std::int16_t (&)[6])> gpsDateTime;
    };
    void setTargets(Targets targets) { m_targets = std::move(targets); }

    // The TTS controller is borrowed and may be null. Port 0 takes the configured one.
    BLNavMiddlewareController(const ::qz::core::ResourcesBinder& binder,
                              tts::IBLTtsController* ttsController, std::uint16_t port = 0);
    ~BLNavMiddlewareController();
    BLNavMiddlewareController(const BLNavMiddlewareController&) = delete;
    BLNavMiddlewareController& operator=(const BLNavMiddlewareController&) = delete;

    // NavMiddleware (agent).
    void SetNavFgBg(Call<SetNavFgBgRecord> call) override;
    void SetNavWindowDispMode(Call<SetNavWindowDispModeRecord> call) override;
    void SetCallNumber(Call<SetCallNumberRecord> call) override;
    void RequestBeep(Call<RequestBeepRecord> call) override;
    void HeartBeat(Call<HeartBeatRecord> call) override;
    void GetFgBgState(Call<GetFgBgStateRecord> call) override;
    void IPCFinish(Call<IPCFinishRecord> call) override;
    void NaviHalfScreenFinish(Call<NaviHalfScreenFinishRecord> call) override;
    void NaviFullScreenFinish(Call<NaviFullScreenFinishRecord> call) override;
    void NaviInactive(Call<NaviInactiveRecord> call) override;

    // IBLNavMiddleware.
    void registerNavMiddlewareListener(INavMiddlewareListener* listener) override;
    void unregisterNavMiddlewareListener(INavMiddlewareListener* listener) override;
    void sendStateFlag(bool release) override;
    void setIPCfinished() override;
    bool isConnected() const override;
    void setFavoriteInfo(const std::vector<FavoriteInfo>& favorites) override;
    void setLocalTimezone(std::int32_t timezone) override;
    void setGPSDatetime(std::int32_t first, std::int32_t second, std::int32_t third) override;
    void setCarHeadingDirection(std::int32_t sector) override;
    void setWaypointName(std::int32_t type, const std::string& name) override;
    void setRestoreSettingsResult(std::int32_t result) override;
    void setGuidanceInfo(std::int32_t mode, std::int32_t action) override;
    void sendNaviNotice() override;
    void SetRemainingInfo(const std::vector<RemainingInfo>& remaining) override;
    int getNaviForeBack() const override { return m_navState; }
    // The database and navigation software versions, each cut to 63 bytes (message 20).
    void setVersion(const std::string& database, const std::string& navigation) override;

    // One frame to the middleware (any thread); dropped while there is no connection.
    void sendNavMessage(std::int32_t id, const std::string& payload = std::string());
    // One received message (agent).
    void dispatch(std::int32_t id, const std::string& payload);

    int navState() const { return m_navState; }
    std::uint16_t port() const { return m_port; }
    // The reader thread runs (the first HeartBeat has come).
    bool linkStarted() const { return !m_createClientPending; }
    // A connection to the middleware is open.
    bool linkConnected();

    // The bytes of one frame.
    static std::string frame(std::int32_t id, const std::string& payload);

protected:
    void logNotServed(const char* line) override;

private:
    void createSocketClient();
    void clientThread();
    // False when the connection broke (or the link stops).
    bool readExactly(int fd, char* buffer, std::size_t size);
    void closeSocket();
    // An HMI operation that only tells the middleware: logged, sent and answered.
    template <class Record>
    void passOn(Call<Record>& call, const char* line, MessageId id);
    // The navigation state's events: 0 and 1 from the head unit's view, 2 from the HMI's.
    void navStateEvent(int event);
    template <class F>
    void tellListeners(F f);

    const ::qz::core::Agent m_agent;
    common::BLLogContext m_logContext;
    tts::IBLTtsController* const m_ttsController;
    const std::uint16_t m_port;
    // Agent only.
    std::set<INavMiddlewareListener*> m_listeners;
    Targets m_targets;
    int m_navState = NAV_STARTED;
    bool m_createClientPending = true;
    bool m_ipcFinished = false;
    bool m_naviStopped = false;
    std::atomic<bool> m_connected{false};
    std::uint32_t m_ignoredHeartBeats = 0;
    // The send lock: one frame at a time; it also guards the descriptor, which the reader
    // replaces and both sides close.
    std::mutex m_sendLock;
    std::condition_variable m_wake;
    int m_sockFd = -1;
    bool m_stopping = false;
    std::thread m_reader;
    ::qz::core::LifetimeToken m_lifetime;
};

}  // namespace mw
}  // namespace mgr
}  // namespace bl
