#pragma once

// The map-update controller's listeners on the engine's update and configuration services.
// Both pull their events on the controller's agent (the listener adaptor), so the handlers share
// the controller's members with its operations without a lock. Only the answers to the
// controller's own requests reach it: the services answer every listener, and the executors'
// requests carry no ticket and request numbers from 1 on, the controller's its ticket and 0.

#include "dbu/BLDataBaseUpdateController.h"
#include "dbu/DBU.h"
#include "mainmanager/IListenerAdaptor.h"
#include "pellium/common/Configuration.h"

namespace bl {
namespace mgr {
namespace dbu {

class BLDataBaseUpdateController::EngineListener
    : public IListenerAdaptor::IListenerAdaptor<qz::sdk::com::quellor::pellium::dbupdate::DBUpdate> {
public:
    using DBUpdate = qz::sdk::com::quellor::pellium::dbupdate::DBUpdate;
    using Ticket = qz::sdk::com::quellor::pellium::Ticket;

    // Subscribes both attributes, whose values then reach every listener of the service, the
    // executors' included.
    EngineListener(BLDataBaseUpdateController& owner, DBUpdate& service)
        : IListenerAdaptor(owner.m_binder), m_owner(owner), m_service(service) {
        m_service.addListener(this);
        m_service.subscribeAvailableUpdates(this);
        m_service.subscribeProgress(this);
    }
    ~EngineListener() {
        m_service.unsubscribeAvailableUpdates(this);
        m_service.unsubscribeProgress(this);
        m_service.removeListener(this);
    }

    void onSetUpdateSource(Ticket t) override { answer(t, &C::onUpdateSourceAnswer, Answer::RESULT); }
    void onSetUpdateSourceError(Ticket t) override { answer(t, &C::onUpdateSourceAnswer, Answer::ERROR); }
    void onSetUpdateSourceNotProcessed(Ticket t) override {
        answer(t, &C::onUpdateSourceAnswer, Answer::NOT_PROCESSED);
    }
    void onSetUpdatePackageMetaData(Ticket t) override {
        answer(t, &C::onPackageMetaDataAnswer, Answer::RESULT);
    }
    void onSetUpdatePackageMetaDataError(Ticket t) override {
        answer(t, &C::onPackageMetaDataAnswer, Answer::ERROR);
    }
    void onSetUpdatePackageMetaDataNotProcessed(Ticket t) override {
        answer(t, &C::onPackageMetaDataAnswer, Answer::NOT_PROCESSED);
    }
    void onInstallUpdate(Ticket t) override { answer(t, &C::onInstallAnswer, Answer::RESULT); }
    void onInstallUpdateError(Ticket t) override { answer(t, &C::onInstallAnswer, Answer::ERROR); }
    void onInstallUpdateNotProcessed(Ticket t) override {
        answer(t, &C::onInstallAnswer, Answer::NOT_PROCESSED);
    }
    void onAvailableUpdates(const qz::sdk::com::quellor::pellium::dbupdate::AvailableUpdates& value) override {
        if (value.requestNumber == 0) m_owner.onPackageOffer(value);
    }
    void onAvailableUpdatesError() override { m_owner.onPackageOfferEnded(); }
    void onProgress(const qz::sdk::com::quellor::pellium::dbupdate::Progress& value) override {
        if (value.requestNumber == 0) m_owner.onInstallProgress(value);
    }

private:
    using C = BLDataBaseUpdateController;
    void answer(Ticket ticket, void (C::*handler)(Answer), Answer kind) {
        if (ticket == m_owner.ticket()) (m_owner.*handler)(kind);
    }

    BLDataBaseUpdateController& m_owner;
    DBUpdate& m_service;
};

class BLDataBaseUpdateController::ConfigurationListener
    : public IListenerAdaptor::IListenerAdaptor<qz::sdk::com::quellor::pellium::common::Configuration> {
public:
    using Ticket = qz::sdk::com::quellor::pellium::Ticket;

    explicit ConfigurationListener(BLDataBaseUpdateController& owner)
        : IListenerAdaptor(owner.m_binder), m_owner(owner) {}

    void onGetNDSDBInfo(Ticket t, const DatabaseInfos& databases) override {
        if (t == m_owner.ticket()) m_owner.onCurrentDBVersion(Answer::RESULT, databases);
    }
    void onGetNDSDBInfoError(Ticket t) override {
        if (t == m_owner.ticket()) m_owner.onCurrentDBVersion(Answer::ERROR, {});
    }
    void onGetNDSDBInfoNotProcessed(Ticket t) override {
        if (t == m_owner.ticket()) m_owner.onCurrentDBVersion(Answer::NOT_PROCESSED, {});
    }

private:
    BLDataBaseUpdateController& m_owner;
};

}  // namespace dbu
}  // namespace mgr
}  // namespace bl
