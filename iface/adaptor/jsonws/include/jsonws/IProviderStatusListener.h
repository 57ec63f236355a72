#pragma once

// Told by the communication task, on its agent, when a registered provider's local interface
// becomes available or unavailable.

namespace qz {
namespace iface {
namespace adaptor {
namespace jsonws {

class Provider;

class IProviderStatusListener {
public:
    virtual ~IProviderStatusListener();
    virtual void onProviderStatus(Provider* provider, bool available) = 0;
};

}  // namespace jsonws
}  // namespace adaptor
}  // namespace iface
}  // namespace qz
