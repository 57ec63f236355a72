#pragma once

#include <string>

#include <google/protobuf/message_lite.h>

namespace bl::mgr::proto {

// Drops what a decoded message holds under field numbers its schema does not declare (a newer or
// foreign writer's fields), so that the next encoding of it leaves them out. The lite runtime
// keeps them and offers no call to discard them; they sit in the metadata every message carries,
// which only a class derived from the message base may name. Sub-messages keep theirs: the caller
// drops them from each one it keeps.
class UnknownFields : private google::protobuf::MessageLite {
public:
    static void discard(google::protobuf::MessageLite& message)
    {
        (message.*(&UnknownFields::_internal_metadata_)).Clear<std::string>();
    }
};

}  // namespace bl::mgr::proto
