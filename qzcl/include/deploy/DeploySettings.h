#pragma once

// What a deploy script sets for the whole deployment, in milliseconds: the watchdog's time-outs
// and cycles and the limits of the finish and drain phases of a stop.

namespace qz {
namespace app {
namespace deploy {

struct DeploySettings {
    unsigned m_ServiceAgentTimeout = 0;  // given to every agent created as a service agent
    unsigned m_WorkerAgentTimeout = 0;   // given to every agent created for an agent desire
    unsigned m_WatchdogCycleTime = 0;    // 0: no watchdog
    unsigned m_StatisticCycleTime = 0;   // 0: no statistics
    unsigned m_FinishTimeout = 300000;
    unsigned m_DrainTimeout = 300000;
};

}  // namespace deploy
}  // namespace app
}  // namespace qz
