#pragma once

namespace bl::mgr::proto {

// What a controller's settings holder offers its persistence client: the holder keeps the
// controller's persisted values and converts them to and from one protobuf message type. The
// persistence client asks getSettingsName for the storage key, calls toProto before each write
// and fromProto after each successful read.
template <typename Settings>
class ISettings {
public:
    using Message = Settings;

    // Fills the message from the holder's current values; true when it is to be stored.
    virtual bool toProto(Settings& message) = 0;

    // Takes over the values of a message read from storage; false when it is not acceptable.
    virtual bool fromProto(const Settings& message) = 0;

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
