// A test manager that uses the framework's timer and time service the way BL controllers do:
// a periodic timer and the time-source data, subscribed at start, and one time source.

#include "TestManagers.h"

#include "application/DeployInfo.h"
#include "timer/TimerMgr.h"
#include "timeservice/TimeServiceMgr.h"

#include <atomic>

namespace qztest {
namespace {

using qz::iface::mgr::system::timer::TimerArgument;
using qz::iface::mgr::system::timer::TimerMgr;
using qz::iface::mgr::system::timer::TimerStatus;
using qz::iface::mgr::system::timeservice::GetTimeSourceArg;
using qz::iface::mgr::system::timeservice::TimeServiceMgr;
using qz::iface::mgr::system::timeservice::TimeSrc;
using qz::iface::mgr::system::timeservice::TimeSrcData;

class TestTicker : public qz::comm::Callback<TestTicker, qz::app::manager::Common> {
public:
    using Callback::Callback;

    void declareResources(qz::app::manager::DesireList& desires) override {
        qz::app::manager::Desire::addProxy<TimerMgr>(desires);
        qz::app::manager::Desire::addProxy<TimeServiceMgr>(desires);
    }
    bool connectResources(qz::app::deploy::DeployInfo& info) override {
        const bool timer = info.getProxy(m_TimerMgr, std::string());
        const bool time = info.getProxy(m_TimeService, std::string());
        return timer && time;
    }
    void start() override {
        m_Timer = makeSubscription<TimerMgr::TimerAttribute>(m_TimerMgr, TimerArgument{0, 20000});
        m_TimeData = makeSubscription<TimeServiceMgr::TimeSrcDataAttribute>(m_TimeService);
        makeRequest<TimeServiceMgr::GetTimeSourceOperation>(m_TimeService, GetTimeSourceArg());
    }
    void finish() override {
        if (m_Timer && m_Timer->signOut()) Journal::instance().add("ticker signed out");
        m_Timer = nullptr;
        // The time service never ends a subscription itself: an owner that does not sign out
        // keeps the subscription, and with it its agent, alive.
        if (m_TimeData) m_TimeData->signOut();
        m_TimeData = nullptr;
    }

    void onStatus(Subscription<TimerMgr::TimerAttribute>&, const TimerStatus&) {
        if (++m_Ticks <= 3) Journal::instance().add("tick " + std::to_string(m_Ticks));
    }
    void onCancel(Subscription<TimerMgr::TimerAttribute>&) {
        m_Timer = nullptr;
        Journal::instance().add("timer cancelled");
    }
    void onStatus(Subscription<TimeServiceMgr::TimeSrcDataAttribute>&, const TimeSrcData& data) {
        Journal::instance().add("time sources " + std::to_string(data.m_Sources.size()));
    }
    void onCancel(Subscription<TimeServiceMgr::TimeSrcDataAttribute>&) {
        m_TimeData = nullptr;
        Journal::instance().add("time data cancelled");
    }
    void onResult(Request<TimeServiceMgr::GetTimeSourceOperation>&, const qz::core::AutoPtr<TimeSrc>& source) {
        Journal::instance().add("time source " + (source ? source->getDescription().m_Name : std::string("none")));
    }
    void onError(Request<TimeServiceMgr::GetTimeSourceOperation>&) { Journal::instance().add("time source error"); }
    void onNotProcessed(Request<TimeServiceMgr::GetTimeSourceOperation>&) {
        Journal::instance().add("time source not processed");
    }

private:
    qz::comm::DynamicProxy<TimerMgr> m_TimerMgr;
    qz::comm::DynamicProxy<TimeServiceMgr> m_TimeService;
    Subscription<TimerMgr::TimerAttribute>* m_Timer = nullptr;
    Subscription<TimeServiceMgr::TimeSrcDataAttribute>* m_TimeData = nullptr;
    int m_Ticks = 0;
};

class TestTickerFactory : public qz::app::manager::IManagerFactory {
public:
    std::shared_ptr<qz::app::manager::Common> create(const qz::core::ResourcesBinder& binder) override {
        return std::make_shared<TestTicker>(binder);
    }
    std::string getName() const override { return "TestTicker"; }
    bool isInternal() const override { return false; }
};

const qz::app::manager::FactoryRegistration g_Ticker(std::make_shared<TestTickerFactory>());

}  // namespace
}  // namespace qztest
