/*
 * Maps built-in error codes to names and back through one table, and joins an interface and a name
 * into dotted text or splits it again. Both error lookups scan that table, so an entry added there
 * serves both directions. Splitting undoes joining only for a non-empty interface and a name
 * without a dot.
 */
#include "jsonws/MessageAddress.h"

#include "jsonws/BuiltinError.h"

#include <cstring>
#include <tuple>

namespace qz {
namespace iface {
namespace adaptor {
namespace jsonws {

namespace {
struct ErrorName {
    int code;
    const char* name;
};

constexpr ErrorName ERROR_NAMES[] = {
    {GeneralError, "GeneralError"},
    {MalformedMessage, "MalformedMessage"},
    {UnsupportedMessageType, "UnsupportedMessageType"},
    {InvalidComponent, "InvalidComponent"},
    {InvalidMethod, "InvalidMethod"},
    {InvalidSignal, "InvalidSignal"},
    {InvalidArguments, "InvalidArguments"},
    {NotProcessed, "NotProcessed"},
    {RegistrationCancelled, "RegistrationCancelled"},
    {AlreadyRegistered, "AlreadyRegistered"},
    {NotRegistered, "NotRegistered"},
};
}  // namespace

const char* builtinErrorName(int code) {
    for (const ErrorName& entry : ERROR_NAMES)
        if (entry.code == code) return entry.name;
    // A code outside the table still yields a name, never null.
    return "GeneralError";
}

bool builtinErrorCode(const std::string& name, int& code) {
    for (const ErrorName& entry : ERROR_NAMES) {
        if (name == entry.name) {
            code = entry.code;
            return true;
        }
    }
    // Written on failure too, so only the return value tells an unknown name from a real
    // "GeneralError".
    code = GeneralError;
    return false;
}

std::string MessageAddress::wireName() const {
    if (interface.empty()) return name;
    std::string text;
    text.reserve(interface.size() + 1 + name.size());
    text += interface;
    text += '.';
    text += name;
    return text;
}

bool MessageAddress::splitWireName(const std::string& wireName, std::string& interface_,
                                   std::string& name_) {
    // The last dot separates, so the interface may hold dots itself: "a.b.c" gives "a.b" and "c".
    const std::string::size_type dot = wireName.rfind('.');
    // Without a dot both outputs keep their old values.
    if (dot == std::string::npos) return false;
    interface_ = wireName.substr(0, dot);
    name_ = wireName.substr(dot + 1);
    return true;
}

bool MessageAddress::operator<(const MessageAddress& other) const {
    return std::tie(component, interface, name) <
           std::tie(other.component, other.interface, other.name);
}

}  // namespace jsonws
}  // namespace adaptor
}  // namespace iface
}  // namespace qz
