#pragma once

// The avoid areas the driver draws in one map view. The HMI shows a square overlay and reports
// its pixel extent; the view turns it into a geo square (centre from the engine's pixel-to-geo
// conversion, edge from the current scale), has the blocking service keep routes out of it,
// draws it, keeps it in the shared map settings and tells the route controller. Besides, a
// temporary preview square around a geo centre.
//
// An area is stored only once the engine has both converted its centre and registered its
// blockage; until then the Map call waits, and it is answered with an error when either fails,
// so no area without a blockage is ever kept. An edit changes the stored area only when the
// new blockage is confirmed, and only then is the old one removed.
//
// Every view draws all stored areas when it is shown and remembers what it drew, so that areas
// deleted through another view leave its map too. Runs on the main manager's agent; replies of
// the map viewer and the blocking service reach every listener and are told apart by ticket.

#include "mainmanager/IListenerAdaptor.h"
#include "map/BLMapCommandBroker.h"
#include "pellium/blocking/Blocking.h"
#include "pellium/mapviewer/MapViewerControl.h"
#include "proto/LocalMapSettings.h"

#include <cstdint>
#include <list>
#include <set>

namespace bl {
namespace mgr {
namespace map {

namespace detail {
typedef IListenerAdaptor::EngineListeners<pellium::mapviewer::MapViewerControl,
                                          pellium::blocking::Blocking>
    AvoidAreaListeners;
}  // namespace detail

class BLMapAvoidAreas : public detail::AvoidAreaListeners {
public:
    using Map = IBLMapCommandBroker::Map;
    template <class Record>
    using Call = IBLMapCommandBroker::Call<Record>;
    using Ticket = ::qz::sdk::com::quellor::pellium::Ticket;
    using Area = LocalMapSettings::AvoidAreaProtoInfo;

    // The screen point of the HMI's overlay centre: lower on a view taller than 400 pixels.
    static constexpr std::uint16_t kOverlayX = 480;
    static constexpr std::uint16_t kOverlayY = 200;
    static constexpr std::uint16_t kOverlayYTall = 440;
    // The blocking an avoid area gets: every road kind, routes kept out.
    static constexpr std::uint32_t kBlockingFlags = 7;
    static constexpr std::uint32_t kRoutingMode = 1;
    // Stored areas are drawn with this polygon type.
    static constexpr std::int32_t kStoredPolygonType = 3;

    BLMapAvoidAreas(const ::qz::core::ResourcesBinder& binder, BLMapCommandBroker& view);
    ~BLMapAvoidAreas();
    BLMapAvoidAreas(const BLMapAvoidAreas&) = delete;
    BLMapAvoidAreas& operator=(const BLMapAvoidAreas&) = delete;

    // With the view's services; stop fails the calls still waiting and forgets what the
    // engine drew (its life ended).
    void start();
    void stop();

    void AddAvoidAreaPreview(Call<Map::AddAvoidAreaPreviewRecord> call);
    void DeleteAvoidAreaPreview(Call<Map::DeleteAvoidAreaPreviewRecord> call);
    void AddAvoidArea(Call<Map::AddAvoidAreaRecord> call);
    void EditAvoidArea(Call<Map::EditAvoidAreaRecord> call);
    void MapDeleteAvoidArea(Call<Map::MapDeleteAvoidAreaRecord> call);
    void ShowAvoidArea(Call<Map::ShowAvoidAreaRecord> call);
    void HideAvoidArea(Call<Map::HideAvoidAreaRecord> call);
    void GetAvoidArea(Call<Map::GetAvoidAreaRecord> call);

    // The view is shown: every stored area is drawn again.
    void showStoredAreas();
    // Areas this view drew that are no longer stored leave the map.
    void dropRemovedAreas();

    // The element ids of stored areas this view shows, and of the preview (0 without one).
    const std::set<std::uint64_t>& drawnAreas() const { return m_drawn; }
    std::uint64_t previewElementId() const { return m_preview.elementId; }
    std::size_t pendingRequests() const { return m_requests.size(); }
    // Ids are process-wide; tests start them again.
    static void resetIds();

    // Map viewer replies.
    void onConvertPixelCoordsToGeoCoords(
        Ticket ticket,
        const std::vector<::qz::sdk::com::quellor::pellium::mapviewer::GeoPosition>& positions) override;
    void onConvertPixelCoordsToGeoCoordsError(Ticket ticket) override;
    void onConvertPixelCoordsToGeoCoordsNotProcessed(Ticket ticket) override;
    void onCreatePolygon(Ticket ticket) override;
    void onSetMapViewBoundingBox(Ticket ticket) override;
    void onSetMapViewBoundingBoxError(Ticket ticket) override;
    void onSetMapViewBoundingBoxNotProcessed(Ticket ticket) override;
    // Blocking replies.
    void onAddRectangularArea(Ticket ticket, std::uint32_t blockage) override;
    void onAddRectangularAreaError(Ticket ticket) override;
    void onAddRectangularAreaNotProcessed(Ticket ticket) override;
    void onRemoveBlockages(Ticket ticket) override;

private:
    // An AddAvoidArea or EditAvoidArea waiting for the engine: first its centre, then its
    // blockage. The ticket of both requests is the entry's address.
    struct Request {
        Call<Map::AddAvoidAreaRecord> add;
        Call<Map::EditAvoidAreaRecord> edit;
        // The area as it will be stored.
        Area area;
        double edgeLength = 0;
        bool converted = false;
    };

    bool viewReady() const;
    // Name and address are stored and sent to JSON peers, who cannot be sent a text that is not
    // UTF-8: false (logged) for such a text.
    bool storableTexts(const std::string& name, const std::string& address) const;
    Area* find(std::uint64_t id);
    Request* request(Ticket ticket);
    // Answers the request's call with an error and forgets it.
    void fail(Request* request, const char* why);
    // An edit whose centre stays: the area keeps its place, square and blockage.
    void keepEditedArea(Request* entry);
    // Takes the scale entry's millimetres per pixel; false without one.
    bool millimetresPerPixel(double& value) const;
    void convertOverlayCentre(Request& request);
    // line: the log line naming the drawing.
    void draw(const Area& area, const char* line);
    // Carried by the stored areas' polygons, so that their replies are told from others.
    Ticket storedPolygonToken() { return static_cast<Ticket>(&m_drawn); }
    void destroy(const std::vector<std::uint64_t>& elementIds);
    // An edit's and a delete's removals carry tokens of their own, told apart in the replies.
    Ticket editRemovalToken() { return static_cast<Ticket>(&m_editRemovalTag); }
    Ticket deleteRemovalToken() { return static_cast<Ticket>(&m_deleteRemovalTag); }
    void removeBlockages(const std::vector<std::uint32_t>& blockageIds, Ticket token);
    void storeAndTell();
    void removePreview();

    BLMapCommandBroker& m_view;
    ::qz::sdk::com::quellor::pellium::mapviewer::MapViewerControl* m_viewer = nullptr;
    ::qz::sdk::com::quellor::pellium::blocking::Blocking* m_blocking = nullptr;
    char m_editRemovalTag = 0;
    char m_deleteRemovalTag = 0;
    std::list<Request> m_requests;
    std::set<std::uint64_t> m_drawn;
    BLMapCommandBroker::AvoidAreaPolygon m_preview;
};

}  // namespace map
}  // namespace mgr
}  // namespace bl
