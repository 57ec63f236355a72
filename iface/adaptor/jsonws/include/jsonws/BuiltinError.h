#pragma once

// The protocol-level error codes of the JSON transport. The number is used inside the system,
// the name travels on the wire in "builtinError".

#include <string>

namespace qz {
namespace iface {
namespace adaptor {
namespace jsonws {

enum BuiltinError : int {
    GeneralError = 1,
    MalformedMessage = 2,
    UnsupportedMessageType = 3,
    InvalidComponent = 101,
    InvalidMethod = 102,
    InvalidSignal = 103,
    InvalidArguments = 201,
    NotProcessed = 301,
    RegistrationCancelled = 302,
    AlreadyRegistered = 303,
    NotRegistered = 304,
};

// The wire name of a code; "GeneralError" for a code outside the table.
const char* builtinErrorName(int code);

// The code of a wire name: true and the code when the name is in the table, false and
// GeneralError otherwise.
bool builtinErrorCode(const std::string& name, int& code);

}  // namespace jsonws
}  // namespace adaptor
}  // namespace iface
}  // namespace qz
