#pragma once

// How the communication task hands back, on its agent, the answer to a request sent to a peer
// and the values of a signal subscribed at a peer. Facades and the external service handler
// implement them; the task keeps a counted reference while the request or subscription lasts.

#include <json/value.h>

namespace qz {
namespace iface {
namespace adaptor {
namespace jsonws {

class IMethodCallResultHandler {
public:
    virtual ~IMethodCallResultHandler();
    // The reply's "args".
    virtual void onResult(const Json::Value& args) = 0;
    // An "error" without a built-in error: its "customError".
    virtual void onCustomError(const Json::Value& customError) = 0;
    // An "error" with a built-in error, or 301 when the connection closed first.
    virtual void onBuiltinError(int code) = 0;
};

class ISignalReceiveHandler {
public:
    virtual ~ISignalReceiveHandler();
    // A "signal" message: its "args" (null when absent).
    virtual void onSignal(const Json::Value& args) = 0;
    // The subscription ended (an error from the peer or the connection closed); the task has
    // dropped it already.
    virtual void onInvalid() = 0;
};

}  // namespace jsonws
}  // namespace adaptor
}  // namespace iface
}  // namespace qz
