#pragma once

// The Map operations and attributes by the way the map controller routes them.

// Forwarded to the broker of the view the argument names; X(operation, line, name): the line
// logged when no broker serves the view (NO_VIEW "error could not process Call<name>, no valid
// mapViewType ", NOT_IMPLEMENTED "ERROR: name not implemented", NOT_IMPLEMENTED_BARE "ERROR
// name not implemented", SILENT none).
#define QZ_MAP_BY_VIEW(X)                                            \
    X(SwitchToLinkedMode, NO_VIEW, "SwitchToLinkedMode")             \
    X(SwitchToFreeMode, NO_VIEW, "SwitchToFreeMode")                 \
    X(ZoomInStep, NO_VIEW, "ZoomInStep")                             \
    X(ZoomOutStep, NO_VIEW, "ZoomOutStep")                           \
    X(SetMapRepresentation, NO_VIEW, "SetMapRepresentation")         \
    X(PickInMap, NO_VIEW, "PickInMap")                               \
    X(RequestPickingDetails, NO_VIEW, "RequestPickingDetails")       \
    X(ReleasePickInMap, SILENT, "ReleasePickInMap")                  \
    X(HighlightPickingResult, NO_VIEW, "HighlightPickingResult")     \
    X(StartScrollingMap, NO_VIEW, "StartScrollingMap")               \
    X(StopScrollingMap, NO_VIEW, "StopScrollingMap")                 \
    X(SetMapDimensionMode, NOT_IMPLEMENTED_BARE, "SetMapDimensionMode") \
    X(SetMapScreenMode, NOT_IMPLEMENTED_BARE, "SetMapScreenMode")    \
    X(TriggerNominalScaleInfos, NO_VIEW, "TriggerNominalScaleInfos") \
    X(CenterMapToGeoPosition, NO_VIEW, "CenterMapToGeoPosition")     \
    X(CenterMapToViewCoordinate, NO_VIEW, "CenterMapToScreenPosition") \
    X(ShowLocationsInMapA, NO_VIEW, "ShowLocationsInMapA")           \
    X(ShowLocationsInMapB, NO_VIEW, "ShowLocationsInMapB")           \
    X(DeleteAvoidAreaPreview, SILENT, "DeleteAvoidAreaPreview")      \
    X(AddAvoidAreaPreview, SILENT, "AddAvoidAreaPreview")            \
    X(SetMapScale, NOT_IMPLEMENTED, "SetMapScale")                   \
    X(TransformViewPositions, NOT_IMPLEMENTED, "TransformViewPositions") \
    X(ShowGeoFenceInMap, NOT_IMPLEMENTED, "ShowGeoFenceInMap")       \
    X(StartMapTranslation, NOT_IMPLEMENTED, "StartMapTranslation")   \
    X(FinishMapTranslation, NOT_IMPLEMENTED, "FinishMapTranslation") \
    X(TranslateMapRelative, NOT_IMPLEMENTED, "TranslateMapRelative") \
    X(StartFlick, NOT_IMPLEMENTED, "StartFlick")                     \
    X(StopFlick, NOT_IMPLEMENTED, "StopFlick")                       \
    X(ScrollToPoint, NOT_IMPLEMENTED_BARE, "ScrollToPoint")          \
    X(ScrollByDirection, NOT_IMPLEMENTED_BARE, "ScrollByDirection")  \
    X(ChangeCameraTiltAngle, NOT_IMPLEMENTED_BARE, "ChangeCameraTiltAngle") \
    X(GetCurrentCameraTiltAngle, NOT_IMPLEMENTED_BARE, "GetCurrentCameraTiltAngle") \
    X(AddAvoidArea, NOT_IMPLEMENTED_BARE, "AddAvoidArea")            \
    X(ShowAvoidArea, NOT_IMPLEMENTED_BARE, "ShowAvoidArea")          \
    X(EditAvoidArea, NOT_IMPLEMENTED_BARE, "EditAvoidArea")          \
    X(HideAvoidArea, NOT_IMPLEMENTED_BARE, "HideAvoidArea")          \
    X(GetMapCameraInfos, SILENT, "GetMapCameraInfos")                \
    X(StreetViewTranslate, NOT_IMPLEMENTED_BARE, "StreetViewTranslate") \
    X(StreetViewMove, NOT_IMPLEMENTED_BARE, "StreetViewMove")        \
    X(ShowIconWithPath, NOT_IMPLEMENTED_BARE, "ShowIconWithPath")    \
    X(HideIconWithPath, NOT_IMPLEMENTED_BARE, "HideIconWithPath")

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
