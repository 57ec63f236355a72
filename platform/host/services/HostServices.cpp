#include "HostServices.h"

#include "ExtCanMsgServiceStandIn.h"
#include "ExtHallPropertiesStandIn.h"
#include "ExtHallStandIn.h"
#include "LocationStandIn.h"
#include "NavigationExtAgentStandIn.h"
#include "SpeechServiceStandIn.h"
#include "VicsOnHorizonStandIn.h"
#include "qz_bl/PelliumBLImpl.h"

namespace qzhost {

namespace {
// Location and SpeechService are set through the application object's own class.
qz::sdk::PelliumBLImpl& application(qz::sdk::PelliumBL& bl) {
    // static_cast checks nothing at run time, so the object given to the constructor must really
    // be a PelliumBLImpl.
    return static_cast<qz::sdk::PelliumBLImpl&>(bl);
}
}  // namespace

HostServices::HostServices(qz::sdk::PelliumBL& bl)
    : m_Bl(bl),
      m_Location(new LocationStandIn),
      m_Speech(new SpeechServiceStandIn),
      m_VicsOnHorizon(new VicsOnHorizonStandIn),
      m_NavigationExtAgent(new NavigationExtAgentStandIn),
      m_ExtHall(new ExtHallStandIn),
      m_ExtHallProperties(new ExtHallPropertiesStandIn),
      m_ExtCanMsgService(new ExtCanMsgServiceStandIn) {
    // By now every service exists, so a constructor that throws leaves the application object with
    // no pointer to a destroyed service.
    application(m_Bl).setLocation(m_Location.get());
    application(m_Bl).setSpeechService(m_Speech.get());
    m_Bl.setVicsOnHorizon(m_VicsOnHorizon.get());
    m_Bl.setNavigationExtAgent(m_NavigationExtAgent.get());
    m_Bl.setExtHall(m_ExtHall.get());
    m_Bl.setExtHallProperties(m_ExtHallProperties.get());
    m_Bl.setExtCanMsgService(m_ExtCanMsgService.get());
}

HostServices::~HostServices() {
    // Members are destroyed after this body, so each service is still alive while its pointer is
    // withdrawn.
    m_Bl.setExtCanMsgService(nullptr);
    m_Bl.setExtHallProperties(nullptr);
    m_Bl.setExtHall(nullptr);
    m_Bl.setNavigationExtAgent(nullptr);
    m_Bl.setVicsOnHorizon(nullptr);
    application(m_Bl).setSpeechService(nullptr);
    application(m_Bl).setLocation(nullptr);
}

void HostServices::announceStatus(std::int32_t status) { m_ExtHall->announceStatus(status); }

}  // namespace qzhost
