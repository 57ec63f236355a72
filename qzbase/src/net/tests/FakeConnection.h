#pragma once

// A connection as a server adapter reports it, from any address, for tests of what a server
// does with its peers without opening one.

#include "net/SocketServerAdapter.h"

#include <string>
#include <utility>

namespace qztest {

class FakeConnection : public qz::base::os::SocketServerAdapter::Connection {
public:
    FakeConnection(int id, std::string address, bool loopback)
        : m_Id(id), m_Address(std::move(address)), m_Loopback(loopback) {}
    int getClientId() const override { return m_Id; }
    std::string getRemoteAddress() const override { return m_Address; }
    bool isLoopbackPeer() const override { return m_Loopback; }

private:
    int m_Id;
    std::string m_Address;
    bool m_Loopback;
};

}  // namespace qztest
