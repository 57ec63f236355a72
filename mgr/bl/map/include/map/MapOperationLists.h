#pragma once

// The Map operations and attributes by the way the map controller routes them.

// Forwarded to the broker of the view the argument names; X(operation, line, name, entry): the
// line logged when no broker serves the view (NO_VIEW "error could not process Call<name>, no
// valid mapViewType ", NOT_IMPLEMENTED "ERROR: name not implemented", NOT_IMPLEMENTED_BARE "ERROR
// name not implemented", SILENT none), and the line on the way in (ENTRY_BARE the name,
// ENTRY_CALL_VIEW "Call<name> mapViewId=", ENTRY_PROCESS "process[mapViewId]", ENTRY_OWN the
// operation's own; once the view is found ENTRY_VIEW_ID "name viewId: ", ENTRY_CALL_IN "call name
// in BLMapController"; ENTRY_NONE none).
#define QZ_MAP_BY_VIEW(X)                                            \
    X(SwitchToLinkedMode, NO_VIEW, "SwitchToLinkedMode", ENTRY_NONE) \
    X(SwitchToFreeMode, NO_VIEW, "SwitchToFreeMode", ENTRY_NONE) \
    X(ZoomInStep, NO_VIEW, "ZoomInStep", ENTRY_NONE) \
    X(ZoomOutStep, NO_VIEW, "ZoomOutStep", ENTRY_NONE) \
    X(SetMapRepresentation, NO_VIEW, "SetMapRepresentation", ENTRY_NONE) \
    X(PickInMap, NO_VIEW, "PickInMap", ENTRY_NONE) \
    X(RequestPickingDetails, NO_VIEW, "RequestPickingDetails", ENTRY_NONE) \
    X(ReleasePickInMap, SILENT, "ReleasePickInMap", ENTRY_NONE) \
    X(HighlightPickingResult, NO_VIEW, "HighlightPickingResult", ENTRY_NONE) \
    X(StartScrollingMap, NO_VIEW, "StartScrollingMap", ENTRY_CALL_VIEW) \
    X(StopScrollingMap, NO_VIEW, "StopScrollingMap", ENTRY_CALL_VIEW) \
    X(SetMapDimensionMode, NOT_IMPLEMENTED_BARE, "SetMapDimensionMode", ENTRY_CALL_IN) \
    X(SetMapScreenMode, NOT_IMPLEMENTED_BARE, "SetMapScreenMode", ENTRY_CALL_IN) \
    X(TriggerNominalScaleInfos, NO_VIEW, "TriggerNominalScaleInfos", ENTRY_NONE) \
    X(CenterMapToGeoPosition, NO_VIEW, "CenterMapToGeoPosition", ENTRY_NONE) \
    X(CenterMapToViewCoordinate, NO_VIEW, "CenterMapToScreenPosition", ENTRY_NONE) \
    X(ShowLocationsInMapA, NO_VIEW, "ShowLocationsInMapA", ENTRY_BARE) \
    X(ShowLocationsInMapB, NO_VIEW, "ShowLocationsInMapB", ENTRY_BARE) \
    X(DeleteAvoidAreaPreview, SILENT, "DeleteAvoidAreaPreview", ENTRY_PROCESS) \
    X(AddAvoidAreaPreview, SILENT, "AddAvoidAreaPreview", ENTRY_PROCESS) \
    X(SetMapScale, NOT_IMPLEMENTED, "SetMapScale", ENTRY_NONE) \
    X(TransformViewPositions, NOT_IMPLEMENTED, "TransformViewPositions", ENTRY_OWN) \
    X(ShowGeoFenceInMap, NOT_IMPLEMENTED, "ShowGeoFenceInMap", ENTRY_OWN) \
    X(StartMapTranslation, NOT_IMPLEMENTED, "StartMapTranslation", ENTRY_VIEW_ID) \
    X(FinishMapTranslation, NOT_IMPLEMENTED, "FinishMapTranslation", ENTRY_VIEW_ID) \
    X(TranslateMapRelative, NOT_IMPLEMENTED, "TranslateMapRelative", ENTRY_VIEW_ID) \
    X(StartFlick, NOT_IMPLEMENTED, "StartFlick", ENTRY_VIEW_ID) \
    X(StopFlick, NOT_IMPLEMENTED, "StopFlick", ENTRY_VIEW_ID) \
    X(ScrollToPoint, NOT_IMPLEMENTED_BARE, "ScrollToPoint", ENTRY_VIEW_ID) \
    X(ScrollByDirection, NOT_IMPLEMENTED_BARE, "ScrollByDirection", ENTRY_VIEW_ID) \
    X(ChangeCameraTiltAngle, NOT_IMPLEMENTED_BARE, "ChangeCameraTiltAngle", ENTRY_BARE) \
    X(GetCurrentCameraTiltAngle, NOT_IMPLEMENTED_BARE, "GetCurrentCameraTiltAngle", ENTRY_BARE) \
    X(AddAvoidArea, NOT_IMPLEMENTED_BARE, "AddAvoidArea", ENTRY_BARE) \
    X(ShowAvoidArea, NOT_IMPLEMENTED_BARE, "ShowAvoidArea", ENTRY_BARE) \
    X(EditAvoidArea, NOT_IMPLEMENTED_BARE, "EditAvoidArea", ENTRY_BARE) \
    X(HideAvoidArea, NOT_IMPLEMENTED_BARE, "HideAvoidArea", ENTRY_BARE) \
    X(GetMapCameraInfos, SILENT, "GetMapCameraInfos", ENTRY_BARE) \
    X(StreetViewTranslate, NOT_IMPLEMENTED_BARE, "StreetViewTranslate", ENTRY_BARE) \
    X(StreetViewMove, NOT_IMPLEMENTED_BARE, "StreetViewMove", ENTRY_BARE) \
    X(ShowIconWithPath, NOT_IMPLEMENTED_BARE, "ShowIconWithPath", ENTRY_NONE) \
    X(HideIconWithPath, NOT_IMPLEMENTED_BARE, "HideIconWithPath", ENTRY_NONE)

// Forwarded by view like the above, after a change of the shared settings.
#define QZ_MAP_BY_VIEW_WITH_SETTINGS(X) \
    X(AddPOICategroyId)                \
    X(DeletePOICategroyId)             \
    X(EnableDirectionLine)

// Always the primary view, whatever the argument says.
#define QZ_MAP_PRIMARY_VIEW(X)          \
    X(SetWindowSize)                    \
    X(GetAvoidArea)                     \
    X(PrepareStreetView)                \
    X(CancelPrepareStreetView)          \
    X(PrepareSatelliteView)             \
    X(CancelPrepareSatelliteView)

// The broker created first (the main view).
#define QZ_MAP_FIRST_BROKER(X) \
    X(RequestUserPoiIcons)     \
    X(DeleteAllTrackingDots)   \
    X(UpdateMapTrackingDotsSettings)

// Not served: logged, answered with a default result.
#define QZ_MAP_NOT_SERVED(X)               \
    X(FreezeMap)                           \
    X(UnFreezeMap)                         \
    X(RequestPickedIndexFromPoiIcons)      \
    X(ShowPickedPOIsInMap)                 \
    X(StartRotatingMap)                    \
    X(StopRotatingMap)                     \
    X(RotateCamera)                        \
    X(UpdateMapWeatherSettings)            \
    X(UpdateMapEvSettings)                 \
    X(UpdateMapCarsorSettings)             \
    X(ShowTmDetailInMap)                   \
    X(ShowWeatherOverviewMap)              \
    X(ShowTrafficOverviewMap)              \
    X(ShowSetLocationInMap)                \
    X(MoveMapCenterPoint)                  \
    X(ShowWeatherInMap)                    \
    X(ShowIntersectionMap)                 \
    X(ShowWeatherAlertsInMap)              \
    X(ShowMapWidget)                       \
    X(ShowTrafficDetourInMap)              \
    X(ShowAddressbookIconsInMap)           \
    X(ShowReachableAreaOverviewInMap)      \
    X(ConfigureMapLocationMarkers)         \
    X(RequestStreetViewPreviewImage)       \
    X(CancelRequestStreetViewPreviewImage) \
    X(ShowAvoidAreaOverviewInMap)

// Answered by the controller itself (declared one by one).
#define QZ_MAP_OWN(X)                   \
    X(GetVersion)                       \
    X(SelectHighlightedRoute)           \
    X(SelectActiveRoute)                \
    X(UpdateMapSettings)                \
    X(UpdateMapTextFilterSettings)      \
    X(UpdateMapIconSettings)            \
    X(UpdateMapDynamicIconSettings)     \
    X(UpdateMapDetailTriggerSettings)   \
    X(UpdateChangeMapViewSettings)      \
    X(UpdateMapViewSettings)            \
    X(SetMapCameraAndViewModes)         \
    X(ConfigureCrossHair)               \
    X(ConfigureTouch)                   \
    X(HighlightRoute)                   \
    X(ShowRouteOverview)                \
    X(RequestMapLightMode)              \
    X(MapDeleteAvoidArea)               \
    X(ShowStreetViewImagesInMap)        \
    X(ShowSatelliteImagesInMap)

// Attributes every view publishes: a subscriber signs in at every view.
#define QZ_MAP_EVERY_VIEW_ATTRIBUTES(X)  \
    X(LinkedMode)                        \
    X(MapCameraInfos)                    \
    X(MapRepresentationInfo)             \
    X(PickingResults)                    \
    X(PickingResultDetails)              \
    X(PickingResultDistanceUpdate)       \
    X(MapSettingsChanged)                \
    X(MapTextFilterSettings)             \
    X(MapIconSettings)                   \
    X(MapDynamicIconSettings)            \
    X(MapDetailTriggerSettings)          \
    X(ChangeMapViewSettings)             \
    X(MapViewSettings)                   \
    X(MapCameraModeInfo)                 \
    X(TouchEventInfo)                    \
    X(NominalScaleInfos)                 \
    X(TransformedViewPositionsInfo)      \
    X(StreetViewPreviewImage)            \
    X(PrepareStreetViewStatusInfo)       \
    X(MapOnlineFeatureAvailabilityInfos) \
    X(PrepareSatelliteViewInfo)          \
    X(FlickFinish)                       \
    X(MapScaleId)                        \
    X(CompassAngleChanged)               \
    X(MapScreenModeChange)               \
    X(MapDimensionModeChange)            \
    X(MapLightModeChanged)               \
    X(IsDatabaseExistInfo)               \
    X(MapFirstFrameFinish)               \
    X(MapWindowResize)                   \
    X(MapVisibleAfterNaviStart)

// Attributes only the main view publishes.
#define QZ_MAP_MAIN_VIEW_ATTRIBUTES(X) \
    X(UserPoiIcons)                    \
    X(MapTrackingDotsSettings)

// Attributes nobody publishes: sign-ins are taken and never hear a value.
#define QZ_MAP_SILENT_ATTRIBUTES(X)     \
    X(AutoZoomActive)                   \
    X(ViewStatusInfos)                  \
    X(MapFreezeState)                   \
    X(MapScaleRange)                    \
    X(PickedIndexFromPoiIcons)          \
    X(MapWeatherSettings)               \
    X(MapEvSettings)                    \
    X(MapCarsorSettings)                \
    X(MapMultiViewInfo)                 \
    X(IntersectionMapVectorDataInfos)   \
    X(IntersectionMapCarsorPosition)    \
    X(WeatherFeaturesStatusInfo)        \
    X(AvoidAreaHMIOverlay)
