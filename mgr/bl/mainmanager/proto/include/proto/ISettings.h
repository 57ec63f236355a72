#pragma once

#include <cstddef>
#include <string>

namespace bl::mgr::proto {

// What a controller's settings holder offers its persistence client: the holder keeps the
// controller's persisted values and converts them to and from one protobuf message type. The
// persistence client asks getSettingsName for the storage key, calls toProto before each write
// and fromBytes with what each successful read brought.
template <typename Settings>
class ISettings {
public:
    using Message = Settings;

    // Fills the message from the holder's current values; true when it is to be stored.
    virtual bool toProto(Settings& message) = 0;

    // Takes over the values of a message read from storage; false when it is not acceptable.
    virtual bool fromProto(const Settings& message) = 0;

    // Takes over the stored bytes: false, and the holder untouched, when they do not decode or
    // fromProto refuses them. By default the whole message is decoded for fromProto; a holder
    // that keeps bounded lists decodes them an entry at a time, so that entries beyond its bounds
    // are never held, and tells in leftOut (one line for the reader's log) what it left out.
    virtual bool fromBytes(const void* data, std::size_t size, std::string& leftOut)
    {
        (void)leftOut;
        Settings message;
        return message.ParseFromArray(data, static_cast<int>(size)) && fromProto(message);
    }

    // Returns the holder to its built-in values.
    virtual void resetToDefaults() = 0;

    // The storage key; stays valid as long as the holder lives.
    virtual const char* getSettingsName() const = 0;

protected:
    ISettings() = default;
    ISettings(const ISettings&) = default;
    ISettings& operator=(const ISettings&) = default;
    // Holders are members of their controllers and never deleted through this interface.
    ~ISettings() = default;
};

// Told by a holder just before it is converted for storage, so that values kept elsewhere (the
// map view's current track, for instance) can be copied into the holder first.
template <typename Holder>
class ISettingsListener {
public:
    virtual void updateSettings(Holder& settings) = 0;

protected:
    ~ISettingsListener() = default;
};

}  // namespace bl::mgr::proto
