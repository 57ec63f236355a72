#include "HostServices.h"

#include "LocationStandIn.h"
#include "SpeechServiceStandIn.h"
#include "qz_bl/PelliumBLImpl.h"

namespace qzhost {

namespace {
// Location and SpeechService are set through the application object's own class.
qz::sdk::PelliumBLImpl& application(qz::sdk::PelliumBL& bl) {
    return static_cast<qz::sdk::PelliumBLImpl&>(bl);
}
}  // namespace

HostServices::HostServices(qz::sdk::PelliumBL& bl)
    : m_Bl(bl), m_Location(new LocationStandIn), m_Speech(new SpeechServiceStandIn) {
    application(m_Bl).setLocation(m_Location.get());
    application(m_Bl).setSpeechService(m_Speech.get());
}

HostServices::~HostServices() {
    application(m_Bl).setSpeechService(nullptr);
    application(m_Bl).setLocation(nullptr);
}

}  // namespace qzhost
