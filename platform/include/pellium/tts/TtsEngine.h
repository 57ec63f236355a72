#pragma once

// The speech output that the BL lends the engine (Pellium::setTtsEngine): the engine asks it to
// prepare and speak announcement texts and hears the outcome on its Listener. The engine may
// call it from any of its threads.

#include <cstdint>
#include <string>

namespace qz::sdk::com::quellor::pellium::tts {

enum DeviceState : int32_t { SS_INVALID = 0, SS_RUNNING = 1, SS_READY = 2 };

namespace detail {

class ITtsEngine {
public:
    // Answered with onPrepareAnnouncement (ticket, handle of the prepared text).
    virtual void PrepareAnnouncement(const std::string& text, uint32_t ticket) = 0;
    virtual void SpeakAnnouncement(uint32_t handle, uint32_t ticket) = 0;
    virtual void SpeakAnnouncementImmediately(const std::string& text, uint32_t ticket) = 0;
    virtual void startDeviceStateNotification() = 0;
    virtual void stopDeviceStateNotification() = 0;

protected:
    ~ITtsEngine() = default;
};

}  // namespace detail

class TtsEngine : public detail::ITtsEngine {
public:
    class Listener {
    public:
        virtual void onPrepareAnnouncement(uint32_t ticket, uint32_t handle) {}
        virtual void onSpeakAnnouncement(uint32_t ticket) {}
        virtual void onSpeakAnnouncementError(uint32_t ticket) {}
        virtual void onSpeakAnnouncementImmediately(uint32_t ticket, uint32_t handle) {}
        virtual void onSpeakAnnouncementImmediatelyError(uint32_t ticket) {}
        virtual void onDeviceStateChanged(DeviceState state) {}
        virtual void onAvailable(TtsEngine* engine) {}
        virtual void onUnavailable(TtsEngine* engine) {}

    protected:
        ~Listener() = default;
    };

    // Kept for the engine's use; an implementation need not override it.
    virtual void reserved() {}
    // The engine's listener for the answers; true when taken.
    virtual bool setListener(Listener* listener) = 0;
    virtual bool removeListener() = 0;
    // Kept for the engine's use; answers 0 unless overridden.
    virtual int32_t reservedQuery() { return 0; }

protected:
    ~TtsEngine() = default;
};

}  // namespace qz::sdk::com::quellor::pellium::tts
