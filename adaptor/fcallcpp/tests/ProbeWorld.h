#pragma once

// The Probe adaptor on the whole road with real agents.

#include "fcallcpp/testing/AdaptorWorld.h"
#include "idl/fcallcpp/fcallcpptest/ProbeProvider.h"
#include "idl/testing/fcallcpptest/Probe.h"

namespace probe {

namespace sdk = qz::sdk::com::quellor::navigation;
namespace mgr = qz::iface::mgr::com::quellor::navigation;
namespace fake = qz::iface::testing::com::quellor::navigation;
using Provider = qz::iface::adaptor::fcallcpp::com::quellor::navigation::ProbeProvider;
using Proxy = Provider::Proxy;
using EventKind = qz::iface::adaptor::fcallcpp::testing::FakeServer::EventKind;
using World = qz::iface::adaptor::fcallcpp::testing::AdaptorWorld<Provider, fake::ProbeFakeServer,
                                                                  fake::ProbeRecordingListener>;
using qz::core::Agent;
using qz::iface::adaptor::fcallcpp::testing::settle;
using qz::iface::adaptor::fcallcpp::testing::token;

}  // namespace probe
