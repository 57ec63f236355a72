/*
 * Turns calls from the HMI and the other controllers into payloads of fixed layout, and turns
 * received frames back into listener calls, target calls and attribute updates. Outgoing data
 * meets in sendNavMessage, which frames it and writes it under m_sendLock. Incoming data is cut
 * into frames by clientThread on its own thread and posted to the agent, where dispatch checks the
 * size and acts. The two threads share m_sockFd and m_stopping, which are written only under
 * m_sendLock; listeners and the navigation state stay on the agent. Until the first HeartBeat has
 * started the reader there is no descriptor, so what is sent before then is dropped.
 */
#include "mw/BLNavMiddlewareController.h"

#include "common/LoopbackConnect.h"
#include "common/LogPrivacy.h"
#include "common/ObserverWalk.h"
#include "config/Configuration.h"
#include "strings/StringUtils.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <pthread.h>
#include <sys/socket.h>
#include <system_error>
#include <unistd.h>

namespace bl {
namespace mgr {
namespace mw {

namespace {

typedef std::unique_lock<std::mutex> Lock;

const std::chrono::seconds RETRY(1);


// Shifting fixes the byte order whatever the host uses, low byte first: 12 becomes 0C 00 00 00.
// The unsigned copy keeps the shifts of a negative value well defined.
void putInt32(std::string& out, std::int32_t value) {
    const std::uint32_t bits = static_cast<std::uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((bits >> shift) & 0xFF));
}

std::int32_t int32At(const char* bytes) {
    std::uint32_t bits = 0;
    // The cast to unsigned char keeps a byte of 0x80 or more from being sign-extended over the
    // bytes already collected. The bytes 0D 01 00 00 give 0x10D, which is 269.
    for (int i = 3; i >= 0; --i) bits = (bits << 8) | static_cast<unsigned char>(bytes[i]);
    return static_cast<std::int32_t>(bits);
}

// A zero-ended text in a field of the payload; without a zero byte the whole field.
std::string textAt(const std::string& payload, std::size_t offset, std::size_t size) {
    // The offset must not lie beyond the payload, or substr throws; dispatch ensures this through
    // payloadSize before it reads a text.
    const std::string field = payload.substr(offset, size);
    return field.substr(0, field.find('\0'));
}

std::string doubleBytes(double value) {
    std::uint64_t bits;
    // The copy takes the bit pattern of the double without converting its value; the shifts then
    // write it low byte first, the order doubleAt reads.
    std::memcpy(&bits, &value, sizeof bits);
    std::string out;
    for (int shift = 0; shift < 64; shift += 8) out.push_back(static_cast<char>((bits >> shift) & 0xFF));
    return out;
}

double doubleAt(const char* bytes) {
    std::uint64_t bits = 0;
    for (int i = 7; i >= 0; --i) bits = (bits << 8) | static_cast<unsigned char>(bytes[i]);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

}  // namespace

// Only the port is settled here; no thread runs and no connection is tried until HeartBeat calls
// createSocketClient.
BLNavMiddlewareController::BLNavMiddlewareController(const ::qz::core::ResourcesBinder& binder,
                                                     tts::IBLTtsController* ttsController,
                                                     std::uint16_t port)
    : m_agent(binder.getAgent()),
      m_logContext(typeid(BLNavMiddlewareController)),
      m_ttsController(ttsController),
      m_port(port != 0 ? port : common::configuredPort("middleware_port", DEFAULT_PORT)) {}

BLNavMiddlewareController::~BLNavMiddlewareController() {
    {
        // Setting m_stopping under the lock means the reader either sees it before it publishes a
        // new descriptor or has already published one that the shutdown below ends. It also keeps
        // the reader from missing the wake-up between testing the flag and going to sleep.
        Lock lock(m_sendLock);
        m_stopping = true;
        // Wakes a reader blocked on the socket.
        if (m_sockFd >= 0) ::shutdown(m_sockFd, SHUT_RDWR);
    }
    m_wake.notify_all();
    // The join comes before closeSocket so that the descriptor number stays valid while the reader
    // may still be in recv. Without any HeartBeat the thread was never started and is not
    // joinable.
    if (m_reader.joinable()) m_reader.join();
    closeSocket();
}

// The length counts the header too: id 15 with a 4-byte payload gives 0C 00 00 00, 0F 00 00 00 and
// the payload, 12 bytes in all.
std::string BLNavMiddlewareController::frame(std::int32_t id, const std::string& payload) {
    std::string out;
    putInt32(out, static_cast<std::int32_t>(payload.size()) + HEADER_SIZE);
    putInt32(out, id);
    out += payload;
    return out;
}

void BLNavMiddlewareController::logNotServed(const char* line) { m_logContext.debug("%s", line); }

// ---- NavMiddleware

template <class Record>
void BLNavMiddlewareController::passOn(Call<Record>& call, const char* line, MessageId id) {
    m_logContext.debug("%s", line);
    // sendNavMessage reports nothing back, so the HMI's call is completed with its result whether
    // the frame went out or was dropped.
    sendNavMessage(id);
    call.complete(Record::STATUS_RESULT);
}

void BLNavMiddlewareController::SetNavFgBg(Call<SetNavFgBgRecord> call) {
    namespace infos = ::qz::iface::mgr::com::quellor::navigation::NavMiddlewareInfos;
    const int value = static_cast<int>(call->m_Argument.NaviForeBack);
    m_logContext.debug("<- MW SetNavFgBg (Navi_Fore_Back:%d)", value);
    // Listeners are told before the state moves, so one that asks getNaviForeBack during the
    // callback still gets the old state.
    tellListeners([value](INavMiddlewareListener& l) { l.onSetNavFgBg(value); });
    navStateEvent(2);
    // The head unit takes a foreground flag.
    std::string payload;
    putInt32(payload, call->m_Argument.NaviForeBack == infos::Navi_Fore_Back::FOREGROUND ? 1 : 0);
    sendNavMessage(SET_NAV_FG_BG, payload);
    call.complete(SetNavFgBgRecord::STATUS_RESULT);
}

void BLNavMiddlewareController::SetNavWindowDispMode(Call<SetNavWindowDispModeRecord> call) {
    const int value = static_cast<int>(call->m_Argument.windowDispMode);
    m_logContext.debug("<- MW SetNavWindowDispMode (windowDispMode:%d)", value);
    std::string payload;
    // Modes 0 and 1 pass unchanged and everything else is sent as 2, the same folding dispatch
    // applies to SET_SYS_WINDOW_DISP_MODE.
    putInt32(payload, value == 0 || value == 1 ? value : 2);
    sendNavMessage(SET_NAV_WINDOW_DISP_MODE, payload);
    call.complete(SetNavWindowDispModeRecord::STATUS_RESULT);
}

void BLNavMiddlewareController::SetCallNumber(Call<SetCallNumberRecord> call) {
    // The field starts as 32 zero bytes and the loop fills at most 31 of them, so a terminating
    // zero is left even for a number that is too long. Spaces are skipped and do not count towards
    // the limit: "12 34" is stored as "1234" with length 4. The whole field is sent, not just the
    // used part.
    std::string payload(CALL_NUMBER_SIZE, '\0');
    std::size_t length = 0;
    for (char c : call->m_Argument.callNumber) {
        if (length == CALL_NUMBER_SIZE - 1) break;
        if (c != ' ') payload[length++] = c;
    }
    sendNavMessage(SET_CALL_NUMBER, payload);
    // The number itself is personal data (mgr/bl/README.md): only its size is logged.
    m_logContext.debug("<- MW SetCallNumber (callNumber:%s)",
                       common::sizeOf(payload.substr(0, length)).c_str());
    call.complete(SetCallNumberRecord::STATUS_RESULT);
}

void BLNavMiddlewareController::RequestBeep(Call<RequestBeepRecord> call) {
    passOn(call, "<- MW RequestBeep", REQUEST_BEEP);
}

void BLNavMiddlewareController::GetFgBgState(Call<GetFgBgStateRecord> call) {
    m_logContext.debug("<- MW GetFgBgState");
    // The state travels in the NotifyNaviFgBgState attribute, which is set before the call
    // completes; the call's own answer is only the status. The cast relies on NavState and
    // Navi_FgBg_State using the same numbers.
    NotifyNaviFgBgStateRecord::status_type status;
    status.naviForeBack =
        static_cast<::qz::iface::mgr::com::quellor::navigation::NavMiddlewareInfos::Navi_FgBg_State>(
            m_navState);
    setAttributeNotifyNaviFgBgState(status);
    call.complete(GetFgBgStateRecord::STATUS_RESULT);
}

void BLNavMiddlewareController::IPCFinish(Call<IPCFinishRecord> call) {
    passOn(call, "<- MW IPCFinish", IPC_FINISH);
}

void BLNavMiddlewareController::NaviHalfScreenFinish(Call<NaviHalfScreenFinishRecord> call) {
    passOn(call, "<- MW NaviHalfScreenFinish", NAVI_HALF_SCREEN_FINISH);
}

void BLNavMiddlewareController::NaviFullScreenFinish(Call<NaviFullScreenFinishRecord> call) {
    passOn(call, "<- MW NaviFullScreenFinish", NAVI_FULL_SCREEN_FINISH);
}

void BLNavMiddlewareController::NaviInactive(Call<NaviInactiveRecord> call) {
    passOn(call, "<- MW NaviInactive", NAVI_INACTIVE);
}

void BLNavMiddlewareController::HeartBeat(Call<HeartBeatRecord> call) {
    // The reader is started even by a heartbeat that is ignored below, so the link can come up
    // while the HMI is still starting.
    if (m_createClientPending) {
        m_createClientPending = false;
        createSocketClient();
    }
    // Until setIPCfinished has been called, the first two heartbeats are swallowed and the third
    // is passed on. Once it has been called, every heartbeat goes through, even the very first.
    if (m_ignoredHeartBeats < 2 && !m_ipcFinished) {
        m_logContext.debug("<- MW HeartBeat（ignore Earlier than ipcfinished）");
        ++m_ignoredHeartBeats;
        // Neither passed on nor answered; the framework answers the dropped call not processed.
        return;
    }
    m_logContext.debug("<- MW HeartBeat");
    sendNavMessage(HEART_BEAT);
    call.complete(HeartBeatRecord::STATUS_RESULT);
}

// ---- IBLNavMiddleware

void BLNavMiddlewareController::registerNavMiddlewareListener(INavMiddlewareListener* listener) {
    if (listener == nullptr) return;
    m_logContext.debug("registerNavMiddlewareListener: %p", static_cast<void*>(listener));
    // The set holds the bare pointer and does not own it, so a listener has to unregister before
    // it is destroyed. Registering it twice leaves one entry, and one unregister removes it.
    m_listeners.insert(listener);
}

void BLNavMiddlewareController::unregisterNavMiddlewareListener(INavMiddlewareListener* listener) {
    if (listener == nullptr) return;
    m_logContext.debug("unregisterNavMiddlewareListener: %p", static_cast<void*>(listener));
    m_listeners.erase(listener);
}

void BLNavMiddlewareController::sendStateFlag(bool release) {
    // This may run on another thread than the agent, so it must not touch the agent-only members;
    // it picks an id and leaves the locking to sendNavMessage.
    sendNavMessage(release ? AUDIO_CHANNEL_RELEASE : AUDIO_CHANNEL_REQUEST);
}

void BLNavMiddlewareController::setIPCfinished() {
    m_logContext.debug("<- MW setIPCfinished");
    // Later calls are logged and end here, so this path sends message 23 at most once. The flag
    // also ends the holding back of early heartbeats in HeartBeat.
    if (m_ipcFinished) return;
    m_ipcFinished = true;
    sendNavMessage(IPC_FINISH);
}

// Reflects the SetConnected message and not the socket: it stays true when the connection drops,
// while linkConnected looks at the descriptor. The member is atomic, so the read needs no lock.
bool BLNavMiddlewareController::isConnected() const { return m_connected; }

void BLNavMiddlewareController::setLocalTimezone(std::int32_t timezone) {
    m_logContext.debug("<- MW setLocalTimezone (localTimezone:%d)", timezone);
    std::string payload;
    putInt32(payload, timezone);
    sendNavMessage(SET_LOCAL_TIMEZONE, payload);
}

void BLNavMiddlewareController::setGPSDatetime(std::int32_t first, std::int32_t second,
                                               std::int32_t third) {
    std::string payload;
    // Three words make a 12-byte payload. As sendGpsDateTime packs them, year 2024 and month 5
    // share the first word, 0x000507E8, and go out as E8 07 05 00.
    for (std::int32_t value : {first, second, third}) putInt32(payload, value);
    sendNavMessage(SET_GPS_DATETIME, payload);
}

void BLNavMiddlewareController::setCarHeadingDirection(std::int32_t sector) {
    std::string payload;
    // The message carries twice the sector number: sector 1 is sent as 2 and sector 7 as 14.
    // Sector 0 and anything out of range are sent as 0.
    putInt32(payload, sector >= 1 && sector <= 7 ? 2 * sector : 0);
    sendNavMessage(SET_CAR_HEADING_DIRECTION, payload);
}

void BLNavMiddlewareController::setWaypointName(std::int32_t type, const std::string& name) {
    // The name is personal data (mgr/bl/README.md): its size only.
    m_logContext.debug("<- MW setWaypointName (type:%d, name:%s)", type, common::sizeOf(name).c_str());
    std::string payload;
    putInt32(payload, type == 1 ? 1 : 0);
    // Cutting to 255 bytes before padding to 256 leaves at least one zero at the end. With the
    // type word in front the payload always has 260 bytes, however long the name is.
    std::string field = name.substr(0, FAVORITE_NAME_SIZE - 1);
    field.resize(FAVORITE_NAME_SIZE, '\0');
    sendNavMessage(SET_WAYPOINT_NAME, payload + field);
}

void BLNavMiddlewareController::setRestoreSettingsResult(std::int32_t result) {
    m_logContext.debug("<- MW setRestoreSettingsResult (result:%d)", result);
    // This payload is a single byte, not an int32, so the frame is 9 bytes long. Only the low 8
    // bits of the result are sent; -1 goes out as FF.
    sendNavMessage(SET_RESTORE_SETTINGS_RESULT,
                   std::string(1, static_cast<char>(static_cast<std::uint32_t>(result) & 0xFF)));
}

void BLNavMiddlewareController::setGuidanceInfo(std::int32_t mode, std::int32_t action) {
    m_logContext.debug("<- MW setGuidanceInfo (mode:%d, action:%d)", mode, action);
    std::string payload;
    // Both numbers are reduced to flags: exactly 1 is sent as 1 and any other value, 2 for
    // example, as 0.
    putInt32(payload, mode == 1 ? 1 : 0);
    putInt32(payload, action == 1 ? 1 : 0);
    sendNavMessage(SET_GUIDANCE_INFO, payload);
}

void BLNavMiddlewareController::sendNaviNotice() { sendNavMessage(SEND_NAVI_NOTICE); }

void BLNavMiddlewareController::SetRemainingInfo(const std::vector<RemainingInfo>& remaining) {
    m_logContext.debug("<- MW SetRemainingInfo (destCount:%u)",
                       static_cast<unsigned>(remaining.size()));
}

void BLNavMiddlewareController::setVersion(const std::string& database,
                                           const std::string& navigation) {
    m_logContext.debug("<- MW setVersion (versionDB:%s, versionNavi:%s)", database.c_str(),
                       navigation.c_str());
    const std::size_t field = 64;
    std::string payload(2 * field, '\0');
    // The number of zeros replaced equals the number of bytes put in, so the payload keeps its 128
    // bytes and the second version still begins at offset 64. A version "1.2.3" replaces five
    // zeros with five characters; a longer one stops at 63 and leaves the field's last byte zero.
    payload.replace(0, std::min(database.size(), field - 1), database, 0, field - 1);
    payload.replace(field, std::min(navigation.size(), field - 1), navigation, 0, field - 1);
    sendNavMessage(SET_VERSION, payload);
}

void BLNavMiddlewareController::setFavoriteInfo(const std::vector<FavoriteInfo>& favorites) {
    m_logContext.debug("<- MW setFavoriteInfo (favoriteCount:%u)",
                       static_cast<unsigned>(favorites.size()));
    // Favourites beyond the sixth are left out, and the count sent is the reduced one: eight
    // favourites give a count of 6.
    const std::size_t count = std::min<std::size_t>(favorites.size(), MAX_FAVORITES);
    std::string payload;
    putInt32(payload, static_cast<std::int32_t>(count));
    putInt32(payload, 0);
    // All six entries are sent even when fewer are filled, the unused ones as zeros. The payload
    // is therefore always 8 + 6 * 280 = 1688 bytes, and the receiver must go by the count.
    for (std::size_t i = 0; i < MAX_FAVORITES; ++i) {
        std::string entry(FAVORITE_ENTRY_SIZE, '\0');
        if (i < count) {
            const FavoriteInfo& favorite = favorites[i];
            std::string head;
            putInt32(head, favorite.seqNO);
            // Each replace puts in as many bytes as it takes out, which keeps the offsets fixed:
            // number at 0, name at 4, four zero bytes at 260, longitude at 264, latitude at 272.
            // dispatch reads FAVORITE_ROUTE_CALC with the same offsets.
            entry.replace(0, 4, head);
            // The last byte of the field stays the terminating zero.
            const std::string name = favorite.name.substr(0, FAVORITE_NAME_SIZE - 1);
            entry.replace(4, name.size(), name);
            entry.replace(264, 8, doubleBytes(favorite.longtitude));
            entry.replace(272, 8, doubleBytes(favorite.latitude));
        }
        payload += entry;
    }
    sendNavMessage(SET_FAVORITE_INFO, payload);
}

bool BLNavMiddlewareController::linkConnected() {
    // The lock is needed because the reader thread sets and clears the descriptor. The answer can
    // be out of date as soon as the lock is released.
    Lock lock(m_sendLock);
    return m_sockFd >= 0;
}

// ---- the link

void BLNavMiddlewareController::sendNavMessage(std::int32_t id, const std::string& payload) {
    // The lock is held until the whole frame is written. Otherwise two threads could mix their
    // bytes within one frame, or the reader could close the descriptor between two sends.
    Lock lock(m_sendLock);
    // Message 7, the car's heading, is left out of this log line.
    if (id != 7) {
        m_logContext.debug("<- MW SendNavMessage (iDataBytes:%u, enMsgID:%d, pData:%p)",
                           static_cast<unsigned>(payload.size()), id,
                           static_cast<const void*>(payload.data()));
    }
    if (m_sockFd < 0) return;
    m_logContext.debug("m_sockFd:%d", m_sockFd);
    if (id <= 0) return;
    const std::string bytes = frame(id, payload);
    std::size_t written = 0;
    // send may accept only part of the bytes, so the loop goes on from where the last call
    // stopped. MSG_NOSIGNAL turns a write to a closed connection into an error return instead of a
    // SIGPIPE, which by default ends the process.
    while (written < bytes.size()) {
        const ssize_t n = ::send(m_sockFd, bytes.data() + written, bytes.size() - written,
                                 MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        // After a failure the rest of the frame is given up. The socket is shut down but not
        // closed, because the reader still uses the same descriptor number and is the one to close
        // it.
        if (n <= 0) {
            m_logContext.debug("write error!");
            // The reader sees the connection end and connects again.
            ::shutdown(m_sockFd, SHUT_RDWR);
            return;
        }
        written += static_cast<std::size_t>(n);
        m_logContext.debug("write data: %u bytes", static_cast<unsigned>(n));
    }
}

void BLNavMiddlewareController::createSocketClient() {
    m_logContext.debug("<- MW CreateSocketClient() start");
    // The std::thread constructor throws when no thread can be started. m_reader then stays empty,
    // and the destructor skips the join.
    try {
        m_reader = std::thread(&BLNavMiddlewareController::clientThread, this);
    } catch (const std::system_error&) {
        m_logContext.debug("pthread_create error");
        return;
    }
    m_logContext.debug("<- MW CreateSocketClient() end");
}

// Called by the reader when a connection ends and by the destructor after the join. Resetting the
// descriptor to -1 makes a second call harmless and lets sendNavMessage drop frames instead of
// writing to a number the system may have reused.
void BLNavMiddlewareController::closeSocket() {
    Lock lock(m_sendLock);
    if (m_sockFd >= 0) ::close(m_sockFd);
    m_sockFd = -1;
}

bool BLNavMiddlewareController::readExactly(int fd, char* buffer, std::size_t size) {
    std::size_t got = 0;
    while (got < size) {
        // TCP keeps no message borders, so recv may return fewer bytes than asked and the loop
        // collects the rest. A return of 0 means the other side has closed the connection, or that
        // the socket was shut down on this side.
        const ssize_t n = ::recv(fd, buffer + got, size - got, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        got += static_cast<std::size_t>(n);
    }
    return true;
}

void BLNavMiddlewareController::clientThread() {
    ::pthread_setname_np(::pthread_self(), "BL_Middleware");
    m_logContext.debug("<- MW Client_Thread() start");
    // The frames go to the agent; a job that finds the controller gone does nothing.
    const auto alive = m_lifetime.weak();
    for (;;) {
        std::string error;
        bool noSocket = false;
        // Connecting happens outside the lock, so senders and the destructor are not held up by
        // it.
        const int fd = common::connectLoopback(m_port, error, -1, &noSocket);
        {
            Lock lock(m_sendLock);
            // Stopping may have begun during the connect, when m_sockFd was still -1 and the
            // destructor had nothing to shut down. The new descriptor is known only here, so it is
            // closed here.
            if (m_stopping) {
                if (fd >= 0) ::close(fd);
                return;
            }
            if (fd < 0) {
                if (noSocket)
                    m_logContext.debug("socket() error:%s", error.c_str());
                else
                    m_logContext.debug("connect() error:%s", error.c_str());
                // The wait releases the lock, so frames can still be sent to sendNavMessage and
                // dropped there. The destructor's notify ends it early; the loop then goes round
                // once more and returns at the stop check.
                m_wake.wait_for(lock, RETRY, [this] { return m_stopping; });
                continue;
            }
            // Published under the same lock as the stop check above. From here on other threads
            // may send on it or shut it down, while the reader goes on with its own copy in fd.
            m_sockFd = fd;
        }
        for (;;) {
            char header[HEADER_SIZE];
            if (!readExactly(fd, header, 4)) {
                m_logContext.debug("read size error");
                break;
            }
            if (!readExactly(fd, header + 4, 4)) {
                m_logContext.debug("read func error");
                break;
            }
            // The length comes first and includes the header: 12 means 4 payload bytes follow, and
            // 8 means none, which is posted as an empty payload.
            const std::int32_t length = int32At(header);
            const std::int32_t id = int32At(header + 4);
            // This test comes before the payload is allocated, so one frame cannot ask for more
            // than 4096 bytes. Leaving the loop drops the connection, since the start of the next
            // frame can no longer be found.
            if (length > MAX_FRAME_SIZE) {
                m_logContext.debug("frame of %d bytes refused", length);
                break;
            }
            std::string payload;
            if (length > HEADER_SIZE) {
                payload.assign(static_cast<std::size_t>(length - HEADER_SIZE), '\0');
                if (!readExactly(fd, &payload[0], payload.size())) {
                    m_logContext.debug("read data error");
                    break;
                }
            } else if (length < HEADER_SIZE) {
                continue;
            }
            ::qz::core::post(m_agent, alive.guard([this, id, payload] { dispatch(id, payload); }));
        }
        // A connection that ended is followed by a new attempt at once; the one-second wait
        // applies only after a connect that failed.
        closeSocket();
    }
}

// ---- received messages (agent)

int BLNavMiddlewareController::payloadSize(std::int32_t id) {
    // These are minimum sizes, and dispatch accepts longer payloads. A new incoming message needs
    // an entry here as well as a case in dispatch: the default of -1 makes dispatch return before
    // its switch. Ids that are only sent, such as HEART_BEAT, end up there too.
    switch (id) {
    case START_NAVI:
    case STOP_NAVI:
    case RESTORE_FACTORY_SETTINGS:
    case SHUTDOWN_ACC:
    case REQUEST_GPS_DATETIME:
    case SET_CONNECTED:
        return 0;
    case SET_ONLINE_STATE:
    case SET_SYS_FG_BG:
    case SET_SYSTEM_LANGUAGE:
    case SET_SYSTEM_THEME:
    case SET_ILLUMI_SWITCH:
    case SET_SYS_WINDOW_DISP_MODE:
    case SET_VELOCITY:
    case SET_OPEN_CHANNEL_RESULT:
    case SET_CAR_BODY:
        return 4;
    // Two numbers and a flag byte; two numbers and at least one byte of the path.
    case SET_RESIDUAL_MILEAGE:
    case SET_DEVICE_STATUS:
        return 9;
    case FAVORITE_ROUTE_CALC:
        return FAVORITE_ENTRY_SIZE;
    default:
        return -1;
    }
}

template <class F>
void BLNavMiddlewareController::tellListeners(F f) {
    // A listener may unregister itself or another while it is told; one gone is not told.
    common::forEachLive(m_listeners, [&f](INavMiddlewareListener* listener) { f(*listener); });
}

void BLNavMiddlewareController::navStateEvent(int event) {
    // Event 0 leads to the foreground from any state, while events 1 and 2 move only a foreground
    // state to the background. Starting with 0 (started), event 1 changes nothing, event 0 gives 1
    // (foreground) and event 2 then gives 2 (background). The started state is never entered
    // again.
    switch (m_navState) {
    case NAV_STARTED:
        if (event == 0) m_navState = NAV_FOREGROUND;
        break;
    case NAV_FOREGROUND:
        if (event != 0) m_navState = NAV_BACKGROUND;
        break;
    default:
        if (event == 0) m_navState = NAV_FOREGROUND;
        break;
    }
}

void BLNavMiddlewareController::dispatch(std::int32_t id, const std::string& payload) {
    namespace infos = ::qz::iface::mgr::com::quellor::navigation::NavMiddlewareInfos;
    // The fixed offsets read in the cases below rely on this check. A case that reads further into
    // the payload needs a larger size in payloadSize.
    const int needed = payloadSize(id);
    if (needed < 0) return;
    if (payload.size() < static_cast<std::size_t>(needed)) {
        m_logContext.debug("<- MW message %d ignored: %u payload bytes, it needs %d", id,
                           static_cast<unsigned>(payload.size()), needed);
        return;
    }
    // The first word serves as the argument of most messages. Those with a needed size of 0 may
    // arrive without it, and their cases do not use it.
    const std::int32_t value = payload.size() >= 4 ? int32At(payload.data()) : 0;
    switch (id) {
    case SET_RESIDUAL_MILEAGE: {
        const std::int32_t mileage = int32At(payload.data() + 4);
        const unsigned char lowPower = static_cast<unsigned char>(payload[8]);
        m_logContext.debug("<- MW SetResidualMileage (Vehicle_Type:%d, residualMileage:%d, "
                           "isLowerPower:%d)",
                           value, mileage, lowPower);
        // The vehicle type is an 8-bit value on the guidance's side.
        if (m_targets.setResidualMileage)
            m_targets.setResidualMileage(value & 0xFF, mileage,
                                         lowPower != 0);
        break;
    }
    case SET_DEVICE_STATUS: {
        const std::int32_t status = int32At(payload.data() + 4);
        // The path fills the rest of the payload from offset 8 and ends at the first zero byte, if
        // there is one. The needed size of 9 leaves at least one byte for it.
        const std::string path = textAt(payload, 8, payload.size() - 8);
        // The head unit's text: its controls escaped.
        m_logContext.debug("<- MW SetDeviceStatus (type:%dstatus:%dpath:%s)", value, status,
                           qz::base::strings::escapeControls(path).c_str());
        if (value == DEVICE_REMOVABLE_MEDIA && m_targets.mediaChanged)
            m_targets.mediaChanged(status, path);
        break;
    }
    case START_NAVI:
        // Only a StopNavi makes StartNavi act. m_naviStopped is false at start-up, so a first
        // StartNavi is just logged, and so is a repeated one.
        if (m_naviStopped) {
            m_logContext.debug("<- MW StartNavi");
            if (m_ttsController != nullptr) m_ttsController->setMute(false);
            if (m_targets.startNavi) m_targets.startNavi();
        } else {
            m_logContext.debug("<- MW StartNavi already start doing nothing");
        }
        m_naviStopped = false;
        break;
    case SET_ONLINE_STATE: {
        m_logContext.debug("<- MW SetOnlineState (Online_State:%d)", value);
        // The received state is renumbered: 0 becomes 2, 1 becomes 3, and any other value becomes
        // 1, which the target takes as offline.
        const std::int32_t status = value == 0 ? 2 : value == 1 ? 3 : 1;
        if (m_targets.setNetworkStatus) m_targets.setNetworkStatus(status);
        break;
    }
    case SET_SYS_FG_BG: {
        m_logContext.debug("<- MW SetSysFgBg (Navi_Fore_Back:%d)", value);
        const bool background = value == 1;
        tellListeners([background](INavMiddlewareListener& l) { l.onSetSysFgBg(background); });
        navStateEvent(value == 0 ? 0 : value == 1 ? 1 : 2);
        NotifyNaviFgBgToNaviRecord::status_type status;
        status.naviForeBack = background ? infos::Navi_Fore_Back::BACKGROUND
                                         : infos::Navi_Fore_Back::FOREGROUND;
        setAttributeNotifyNaviFgBgToNavi(status);
        break;
    }
    case SET_SYSTEM_LANGUAGE: {
        m_logContext.debug("<- MW SetSystemLanguage (System_Language:%d)", value);
        // 1 Vietnamese and 2 Russian; anything else is English (0).
        const int language = value == 1 || value == 2 ? value : 0;
        tellListeners([language](INavMiddlewareListener& l) { l.onSetSystemLanguage(language); });
        NotifySystemLanguageRecord::status_type status;
        status.systemLanguage = static_cast<infos::System_Language>(language);
        setAttributeNotifySystemLanguage(status);
        break;
    }
    case SET_SYSTEM_THEME: {
        m_logContext.debug("<- MW SetSystemTheme (System_Theme:%d)", value);
        NotifySystemThemeRecord::status_type status;
        // Themes 2 and 3 pass unchanged; every other value becomes 1.
        status.systemTheme = static_cast<infos::System_Theme>(value == 2 || value == 3 ? value : 1);
        setAttributeNotifySystemTheme(status);
        break;
    }
    case SET_ILLUMI_SWITCH:
        m_logContext.debug("<- MW SetIllumiSwitch (Illumi_Switch:%d)", value);
        if (m_targets.setIllumiSwitch) m_targets.setIllumiSwitch(value);
        break;
    case STOP_NAVI:
        // A repeated StopNavi is only logged, so the targets run once per stop. Guidance is ended
        // before the map views are hidden.
        if (!m_naviStopped) {
            m_logContext.debug("<- MW StopNavi");
            if (m_targets.stopGuidance) m_targets.stopGuidance();
            if (m_targets.stopNavi) m_targets.stopNavi();
        } else {
            m_logContext.debug("<- MW StopNavi already stop, doing nothing");
        }
        m_naviStopped = true;
        break;
    case RESTORE_FACTORY_SETTINGS:
        m_logContext.debug("<- MW RestoreFactorySettings");
        if (m_targets.restoreFactorySettings) m_targets.restoreFactorySettings();
        // The message carries no data, so the attribute is set again to the value it already
        // holds.
        setAttributeNotifyRestoreFactorySettings(attributeNotifyRestoreFactorySettings().getValue());
        break;
    case SET_SYS_WINDOW_DISP_MODE: {
        m_logContext.debug("<- MW SetSysWindowDispMode (windowDispMode:%d)", value);
        DisplayModeOfSystemRecord::status_type status;
        status.windowDispMode =
            static_cast<infos::Window_Disp_Mode>(value == 0 || value == 1 ? value : 2);
        setAttributeDisplayModeOfSystem(status);
        break;
    }
    case SHUTDOWN_ACC:
        m_logContext.debug("<- MW ShutdownACC ");
        if (m_targets.persistSettings) m_targets.persistSettings();
        break;
    case FAVORITE_ROUTE_CALC: {
        NotifyFavoriteRouteCalcRecord::status_type status;
        status.favorite.seqNO = value;
        // Without a zero byte the name may take up all 256 bytes of its field; textAt stops there
        // and does not run into the coordinates.
        status.favorite.name = textAt(payload, 4, FAVORITE_NAME_SIZE);
        status.favorite.longtitude = doubleAt(payload.data() + 264);
        status.favorite.latitude = doubleAt(payload.data() + 272);
        // A favourite's name and place are personal data (mgr/bl/README.md).
        const char* where = common::positionKind(status.favorite.latitude, status.favorite.longtitude);
        m_logContext.debug("<- MW FavoriteRouteCalc (name:%s, longtitude:%s, latitude:%s)",
                           common::sizeOf(status.favorite.name).c_str(), where, where);
        setAttributeNotifyFavoriteRouteCalc(status);
        break;
    }
    case SET_VELOCITY:
        m_logContext.debug("<- MW SetVelocity (velocity:%d)", value);
        if (m_targets.setVelocity) m_targets.setVelocity(value);
        break;
    case REQUEST_GPS_DATETIME: {
        m_logContext.debug("<- MW RequestGPSDatetime");
        // Without a target the request gets no answer. With one, fields it does not fill are sent
        // as 0.
        if (!m_targets.gpsDateTime) break;
        std::int16_t fields[6] = {0, 0, 0, 0, 0, 0};
        m_targets.gpsDateTime(fields);
        sendGpsDateTime(fields);
        break;
    }
    case SET_OPEN_CHANNEL_RESULT:
        m_logContext.debug("<- MW SetOpenChannelResult (result:%d)", value);
        break;
    case SET_CONNECTED:
        m_logContext.debug("<- MW SetConnected");
        // Set before the listeners are told, so isConnected is already true inside
        // onConnectOutside. The version is also sent before that callback, ahead of anything a
        // listener sends from it.
        m_connected = true;
        {
            const std::string version = ::qz::base::config::Configuration::getSection("IVI")
                                            .getValue("navi_software_version")
                                            .asString(0, "");
            m_logContext.debug("NaviVersion =%s", version.c_str());
            setVersion(std::string(), version);
        }
        tellListeners([](INavMiddlewareListener& l) { l.onConnectOutside(); });
        setAttributeNotifyConnected(attributeNotifyConnected().getValue());
        break;
    case SET_CAR_BODY: {
        m_logContext.debug("<- MW SetCarBody");
        const bool set = value == 1;
        tellListeners([set](INavMiddlewareListener& l) { l.onSetCarBody(set); });
        break;
    }
    default:
        break;
    }
}

}  // namespace mw
}  // namespace mgr
}  // namespace bl
