#pragma once

// The interface through which managers ask the deployment to save all persistent data or to
// change agent settings at run time. Served by the system-information manager on its agent.

#include "comm/Interface.h"

#include <string>

namespace qz {
namespace app {
namespace manager {

class SystemInformationInterface : public comm::Interface {
public:
    struct SavePersistencyArg {};
    struct SavePersistencyResult {
        double m_Seconds = 0;  // how long the save took
    };
    using SavePersistencyRecord = kestrin::spoc::operation<SavePersistencyArg, SavePersistencyResult>;
    // The command text (JSON) and the answer text (JSON).
    using CommandRecord = kestrin::spoc::operation<std::string, std::string>;

    virtual void SavePersistency(Call<SavePersistencyRecord> call) = 0;
    virtual void Command(Call<CommandRecord> call) = 0;

    struct SavePersistencyOperation {
        using Interface = SystemInformationInterface;
        using Record = SavePersistencyRecord;
        static void call(Interface& target, Call<Record> call) { target.SavePersistency(call); }
    };
    struct CommandOperation {
        using Interface = SystemInformationInterface;
        using Record = CommandRecord;
        static void call(Interface& target, Call<Record> call) { target.Command(call); }
    };

protected:
    ~SystemInformationInterface() = default;
};

}  // namespace manager
}  // namespace app
}  // namespace qz
