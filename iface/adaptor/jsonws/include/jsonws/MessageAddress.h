#pragma once

// The small values that travel with every JSON message: the address of an operation or signal
// and the origin of a request.

#include <json/value.h>

#include <cstdint>
#include <string>

namespace qz {
namespace iface {
namespace adaptor {
namespace jsonws {

// Connection ids are given by the communication task from 1 upward; this one means every open
// connection at once.
constexpr uint32_t ALL_CONNECTIONS = 0xFFFFFFFFu;

// An address as every result and signal writes it: `"component":` and its quoted value, and
// the quoted wire name.
struct WrittenAddress {
    std::string component;
    std::string wireName;
};

// (component, interface, member name): finds a provider by its first two parts and matches a
// reply to its request or subscription by all three.
struct MessageAddress {
    std::string component;
    std::string interface;
    std::string name;
    // Kept by the owner of an address whose names are fixed (a handler's), so that its replies
    // need not write them anew; null otherwise. A copy or an assignment never takes it: it
    // belongs to the address it was made for.
    const WrittenAddress* written = nullptr;

    MessageAddress() = default;
    MessageAddress(std::string component_, std::string interface_, std::string name_)
        : component(std::move(component_)),
          interface(std::move(interface_)),
          name(std::move(name_)) {}
    MessageAddress(const MessageAddress& other)
        : component(other.component), interface(other.interface), name(other.name) {}
    MessageAddress(MessageAddress&& other) noexcept
        : component(std::move(other.component)),
          interface(std::move(other.interface)),
          name(std::move(other.name)) {}
    MessageAddress& operator=(const MessageAddress& other) {
        component = other.component;
        interface = other.interface;
        name = other.name;
        written = nullptr;
        return *this;
    }
    MessageAddress& operator=(MessageAddress&& other) noexcept {
        component = std::move(other.component);
        interface = std::move(other.interface);
        name = std::move(other.name);
        written = nullptr;
        return *this;
    }

    // The text of "method" or "signal": interface, a dot and the member name; the member name
    // alone when the interface is empty.
    std::string wireName() const;

    // Splits a wire name at its last dot; false (outputs untouched) when it has no dot.
    static bool splitWireName(const std::string& wireName, std::string& interface,
                              std::string& name);

    bool operator==(const MessageAddress& other) const {
        return component == other.component && interface == other.interface && name == other.name;
    }
    bool operator!=(const MessageAddress& other) const { return !(*this == other); }
    // Byte-wise by component, then interface, then name.
    bool operator<(const MessageAddress& other) const;
};

// The origin of one request, carried through an issued call and back to its reply.
struct CallerContext {
    uint32_t senderHandle = 0;
    // The request's "token" as received, echoed unchanged; null when the request had none.
    Json::Value token;

    CallerContext() = default;
    CallerContext(uint32_t sender, const Json::Value& token_)
        : senderHandle(sender), token(token_) {}
};

}  // namespace jsonws
}  // namespace adaptor
}  // namespace iface
}  // namespace qz
