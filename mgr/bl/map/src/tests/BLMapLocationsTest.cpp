// The map controller's icons, numbered locations, POI categories, layers and geo-fences on
// every view.

#include "MapControllerTestSupport.h"

#include <gtest/gtest.h>

using namespace maptest;

// Gives its tests a small folder tree on disk with an icon folder and a folder beside it, and
// writes the icon folder's path into the configuration. The tests call bringUp() themselves, so a
// test can still change that configuration or add to the tree before the controller reads it.
class MapIconTest : public MapControllerTest {
protected:
    void SetUp() override {
        MapControllerTest::SetUp();
        namespace fs = std::filesystem;
        // The process id in the name keeps test processes that run at the same time out of each
        // other's tree. An id can come round again, so whatever an earlier process left under the
        // name is removed before the folders are made.
        m_root = fs::temp_directory_path() / ("qz_map_icons_" + std::to_string(::getpid()));
        fs::remove_all(m_root);
        fs::create_directories(m_root / "icons" / "sub");
        fs::create_directories(m_root / "outside");
        // The numbers 01, 02 and 04 leave a gap at 03, which the listing test needs. The files
        // hold just the letters "png", so nothing here can depend on a picture being decoded.
        for (const char* name : {"icons/car.png", "icons/sub/pin.png", "icons/user_poi_id_01.png",
                                 "icons/user_poi_id_02.png", "icons/user_poi_id_04.png",
                                 "outside/secret.png"})
            std::ofstream(m_root / name) << "png";
        // By its own path the link lies in the icon folder, and its target lies outside. A check
        // of the path's text alone would accept it; the link has to be resolved to tell where the
        // file really is.
        fs::create_symlink(m_root / "outside" / "secret.png", m_root / "icons" / "link.png");
        qz::base::config::Configuration::loadString("[IVI]\nicon_resource_path = " +
                                                    (m_root / "icons").string() + "\n");
    }
    void TearDown() override {
        // The base fixture is torn down while the folder still exists, the reverse of the order in
        // SetUp().
        MapControllerTest::TearDown();
        std::filesystem::remove_all(m_root);
    }
    std::filesystem::path m_root;
};

TEST_F(MapIconTest, OnlyIconFilesBelowTheIconFolderAreShown) {
    bringUp();
    // The paths expected at the engine are resolved ones, so the expected prefix must be resolved
    // too. Where the temporary directory is itself reached through a link, the plain m_root would
    // not match.
    const std::string icons = std::filesystem::canonical(m_root / "icons").string();
    // An empty "opened" marks a row that must be refused. The row "sub/../car.png" is expected as
    // the icon folder plus "/car.png", so the path handed on is the resolved one and not the text
    // that came in.
    const struct {
        const char* name;
        std::string path;
        int answer;
        std::string opened;
    } cases[] = {
        {"a name in the folder", "car.png", RESULT, icons + "/car.png"},
        {"an absolute path in a subfolder", icons + "/sub/pin.png", RESULT, icons + "/sub/pin.png"},
        {"a way back in that stays inside", "sub/../car.png", RESULT, icons + "/car.png"},
        {"out with ..", "../outside/secret.png", ERROR, ""},
        {"an absolute path outside", (m_root / "outside" / "secret.png").string(), ERROR, ""},
        {"a system file", "/etc/passwd", ERROR, ""},
        {"a link leading out", "link.png", ERROR, ""},
        {"a file that is not there", "none.png", ERROR, ""},
        {"the folder itself", icons, ERROR, ""},
        {"empty", "", ERROR, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Dropping the requests of the row before makes the check below count this row's alone.
        forgetRequests();
        EXPECT_EQ(call<Map::ShowIconWithPathRecord>(&Map::ShowIconWithPath, [&c](auto& r) {
                      r.m_Argument.MapViewId = ViewId::PRIMARY;
                      r.m_Argument.geoCoordinate = {48.1, 11.5};
                      r.m_Argument.path = c.path;
                  }),
                  c.answer);
        const auto created = requests("CreateIconsWithPath");
        // The answer alone is not enough for a refused path: no request to create an icon may have
        // reached the engine either.
        if (c.opened.empty()) {
            EXPECT_TRUE(created.empty());
        } else {
            // The assertion ends the test when the list is empty, so the index below it stays in
            // range.
            ASSERT_EQ(created.size(), 1u);
            EXPECT_EQ(created[0][3], c.opened);
        }
    }
    // Three icons shown, each its own element; hiding removes them all, a second time nothing.
    forgetRequests();
    // The three rows answered with RESULT left their icons in place, since showing a further icon
    // did not remove the one before. The elements are destroyed in the order they were shown, from
    // the id ending in 1 to the one ending in 3.
    EXPECT_EQ(call<Map::HideIconWithPathRecord>(&Map::HideIconWithPath), RESULT);
    const std::vector<std::vector<std::string>> destroyed = requests("DestroyElements");
    ASSERT_EQ(destroyed.size(), 3u);
    EXPECT_EQ(destroyed[0][2], "5000000000000001");
    EXPECT_EQ(destroyed[2][2], "5000000000000003");
    EXPECT_EQ(call<Map::HideIconWithPathRecord>(&Map::HideIconWithPath), RESULT);
    // The requests are not forgotten between the two calls, so an unchanged count of three means
    // that the second call, though answered with RESULT, sent nothing.
    EXPECT_EQ(requests("DestroyElements").size(), 3u);
}

TEST_F(MapIconTest, UserPoiIconsAreListedUpToTheFirstMissingNumber) {
    bringUp();
    Probe<Map::UserPoiIconsRecord> icons;
    signIn<Map::UserPoiIconsRecord, void>(&Map::signInUserPoiIcons, icons);
    EXPECT_EQ(call<Map::RequestUserPoiIconsRecord>(&Map::RequestUserPoiIcons), RESULT);
    std::vector<navigation::InfoTypes::Image> listed;
    // The value is copied out on the controller's thread and checked afterwards on the test's own.
    // The last value heard is the one that counts, whatever the sign-in delivered earlier.
    onMain([&] { listed = icons.values().back().image; });
    // File 04 is on disk but not listed, because the search stops at the missing 03. Ids count
    // from 0 and file numbers from 1, so id 1 belongs to user_poi_id_02.png.
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].id, 0u);
    EXPECT_EQ(listed[1].id, 1u);
    EXPECT_EQ(std::filesystem::path(listed[1].imageFilePath).filename(), "user_poi_id_02.png");
    EXPECT_EQ(listed[1].transfer, navigation::InfoTypes::ImageTransfer::FILE);
    EXPECT_TRUE(m_capture.has(qz::base::log::LEVEL_DEBUG,
                              "requestUserIconData - There is no icon available for iconNum = 3"));
}

// Without the icon folder the list is empty, and the first number is the one missing.
TEST_F(MapIconTest, AnIconFolderThatIsNotThereHasNoUserPoiIcon) {
    // SetUp() has already configured the folder that holds icons. Clearing first leaves the
    // missing folder as the one setting the controller can find.
    qz::base::config::Configuration::clear();
    qz::base::config::Configuration::loadString("[IVI]\nicon_resource_path = " +
                                                (m_root / "none").string() + "\n");
    bringUp();
    Probe<Map::UserPoiIconsRecord> icons;
    signIn<Map::UserPoiIconsRecord, void>(&Map::signInUserPoiIcons, icons);
    EXPECT_EQ(call<Map::RequestUserPoiIconsRecord>(&Map::RequestUserPoiIcons), RESULT);
    onMain([&] {
        // An assertion that fails inside the lambda leaves just the lambda, not the test. Here it
        // keeps back() from being called on an empty list.
        ASSERT_FALSE(icons.values().empty());
        EXPECT_TRUE(icons.values().back().image.empty());
    });
    EXPECT_TRUE(m_capture.has(qz::base::log::LEVEL_DEBUG,
                              "requestUserIconData - There is no icon available for iconNum = 1"));
    EXPECT_TRUE(m_capture.has(qz::base::log::LEVEL_DEBUG, "requestUserIconData: icondata.size = 0"));
}

// The user POI icons' paths are the icon folder as configured, "/" and the file name, whatever
// form the folder is given in. "ROOT" stands for the test's folder, "REL" for it relative to the
// working directory.
struct UserIconFolder {
    // Used as the suffix of the test's name, so it has to be made of letters and digits and be
    // unique among the rows.
    const char* name;
    const char* configured;
    // The full path expected for icon 1. The path of icon 2 is derived from it in the test.
    const char* firstIcon;
};

// Takes the icon tree from MapIconTest and runs once for each UserIconFolder row. The rows are
// constants written before m_root is known, which is why expand() fills in the real folder at run
// time.
class MapUserIconFolderTest : public MapIconTest, public ::testing::WithParamInterface<UserIconFolder> {
protected:
    std::string expand(std::string text) const {
        const auto replace = [&text](const std::string& mark, const std::string& by) {
            // rfind() with position 0 looks at the start of the text and nowhere else, so a mark
            // counts as a prefix: "ROOT/icons" becomes m_root followed by "/icons", and a mark
            // later in the text would stay as it is.
            if (text.rfind(mark, 0) == 0) text = by + text.substr(mark.size());
        };
        replace("ROOT", m_root.string());
        replace("REL", std::filesystem::relative(m_root, std::filesystem::current_path()).string());
        return text;
    }
};

TEST_P(MapUserIconFolderTest, UserPoiIconPathsKeepTheFolderAsConfigured) {
    namespace fs = std::filesystem;
    // The link belongs to the row "ThroughALink" but is made for every row. It lies below m_root,
    // so TearDown() removes it with the tree.
    fs::create_directory_symlink(m_root / "icons", m_root / "linked");
    qz::base::config::Configuration::clear();
    qz::base::config::Configuration::loadString("[IVI]\nicon_resource_path = " +
                                                expand(GetParam().configured) + "\n");
    bringUp();
    Probe<Map::UserPoiIconsRecord> icons;
    signIn<Map::UserPoiIconsRecord, void>(&Map::signInUserPoiIcons, icons);
    EXPECT_EQ(call<Map::RequestUserPoiIconsRecord>(&Map::RequestUserPoiIcons), RESULT);
    std::vector<navigation::InfoTypes::Image> listed;
    onMain([&] {
        // This leaves the lambda alone when nothing was heard; "listed" then stays empty and the
        // size check below ends the test.
        ASSERT_FALSE(icons.values().empty());
        listed = icons.values().back().image;
    });
    const std::string first = expand(GetParam().firstIcon);
    // The last six characters, "01.png", are exchanged for "02.png". For the row "TrailingSlash"
    // that turns "ROOT/icons//user_poi_id_01.png" into "ROOT/icons//user_poi_id_02.png", with the
    // double slash kept.
    const std::string second = first.substr(0, first.size() - 6) + "02.png";
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].imageFilePath, first);
    EXPECT_EQ(listed[1].imageFilePath, second);
    for (const auto& image : listed) {
        // The image travels as a file path, so the fields for image data held in memory have to
        // stay 0.
        EXPECT_EQ(image.size, 0u);
        EXPECT_EQ(image.imageDataPtr, 0u);
        EXPECT_EQ(image.type, navigation::InfoTypes::ImageType::PNG);
    }
    EXPECT_TRUE(m_capture.has(qz::base::log::LEVEL_DEBUG,
                              "requestUserIconData: imageId = 1, imageFilePath = " + second +
                                  ", imageType = PNG, imageTransfer = FILE"));
}

// The double slash of "TrailingSlash" comes from joining "ROOT/icons/", "/" and the file name.
// "WayBack" and "ThroughALink" keep their ".." and their link, unlike the paths of
// ShowIconWithPath, which reach the engine resolved.
INSTANTIATE_TEST_SUITE_P(
    Forms, MapUserIconFolderTest,
    ::testing::Values(UserIconFolder{"AsGiven", "ROOT/icons", "ROOT/icons/user_poi_id_01.png"},
                      UserIconFolder{"TrailingSlash", "ROOT/icons/", "ROOT/icons//user_poi_id_01.png"},
                      UserIconFolder{"WayBack", "ROOT/outside/../icons",
                                     "ROOT/outside/../icons/user_poi_id_01.png"},
                      UserIconFolder{"ThroughALink", "ROOT/linked", "ROOT/linked/user_poi_id_01.png"},
                      UserIconFolder{"Relative", "REL/icons", "REL/icons/user_poi_id_01.png"}),
    [](const ::testing::TestParamInfo<UserIconFolder>& info) { return std::string(info.param.name); });

// -- Locations, numbered icons, POI categories ---------------------------------------------------

class MapLocationTest : public MapControllerTest {
protected:
    using Coordinates = std::vector<navigation::InfoTypes::GeoCoordinateDegree>;

    // Shows the given coordinates, numbered upward from startOffset: three places from 5 on get
    // the labels 5, 6 and 7. "selected" is one of these labels, not a position. The offset is
    // narrowed to 8 bits and the selection to 16 signed bits, so larger numbers would not arrive
    // as written. A negative scale is sent as not valid.
    int showA(const Coordinates& coordinates, int startOffset, int selected, bool numbered = true,
              int scale = -1) {
        return call<Map::ShowLocationsInMapARecord>(&Map::ShowLocationsInMapA, [&](auto& r) {
            r.m_Argument.mapViewId = ViewId::PRIMARY;
            r.m_Argument.geoCoordinates = coordinates;
            r.m_Argument.mapIconInfo.showNumberedIcons = numbered;
            r.m_Argument.mapIconInfo.startOffset = static_cast<std::uint8_t>(startOffset);
            r.m_Argument.mapIconInfo.selectedIndex = static_cast<std::int16_t>(selected);
            r.m_Argument.mapScale = scale;
            r.m_Argument.mapScaleValid = scale >= 0;
        });
    }
    // Sends no coordinates, only a window of a list: the places come from the source that
    // giveSources() sets for the type. "selected" counts from 0 within the places found, unlike in
    // showA(), where it is a label.
    int showB(MapInfos::LocationInputType type, std::uint32_t startOffset, std::uint32_t range,
              std::uint32_t selected, ViewId view = ViewId::PRIMARY, int scale = -1) {
        return call<Map::ShowLocationsInMapBRecord>(&Map::ShowLocationsInMapB, [&](auto& r) {
            r.m_Argument.mapViewId = view;
            r.m_Argument.visibleListInfo.startOffset = startOffset;
            r.m_Argument.visibleListInfo.range = range;
            r.m_Argument.visibleListInfo.selectedIndex = selected;
            r.m_Argument.locationInputType = type;
            r.m_Argument.mapScale = scale;
            r.m_Argument.mapScaleValid = scale >= 0;
        });
    }
    // Labels, orders and types of the numbered icons drawn on the main view.
    std::vector<std::string> numberedIcons() {
        std::vector<std::string> list;
        // The arguments are put in the order label, drawing order, icon type. "7 0 61" is
        // therefore the icon labelled 7, drawn at order 0, with type 61.
        for (const auto& args : mainViewRequests("CreateIconsWithText", main()))
            list.push_back(args[4] + " " + args[2] + " " + args[3]);
        return list;
    }
    // Every list index below 50 holds a place; the sources count what they were asked.
    void giveSources() {
        onMain([this] {
            BLMapCommandBroker::LocationSources sources;
            auto place = [this](std::uint32_t index, double& latitude, double& longitude) {
                // Counted before the bound is checked, so a question for an index beyond the list
                // counts as well. The test of the huge window depends on that.
                ++m_asked;
                if (index >= 50) return false;
                // The latitude carries the index, so a drawn icon shows which entry it came from:
                // index 3 lies at 48.03 and index 49 at 48.49.
                latitude = 48.0 + index / 100.0;
                longitude = 11.0;
                return true;
            };
            // All four kinds share one lambda. Spoken addresses get no source here, and the
            // refusal of SDS_ADDRESS further down rests on that.
            sources.address = sources.poi = sources.fts = sources.motorway = place;
            sources.requestMapIcons = [this](std::int32_t storage, std::int32_t, std::uint32_t count,
                                             std::int32_t) {
                // Kept as "storage:count", so "1:200" is a request to storage 1 for up to 200
                // icons.
                m_iconRequests.push_back(std::to_string(storage) + ":" + std::to_string(count));
            };
            m_controller->setLocationSources(sources);
        });
    }
    // Written by the sources on the controller's thread, so tests read and reset it inside
    // onMain(). The same goes for m_iconRequests.
    std::uint32_t m_asked = 0;
    std::vector<std::string> m_iconRequests;
};

TEST(MapNumberedIcons, TheIconTypeFollowsTheLabelLengthTheHighlightAndTheLight) {
    const struct {
        std::size_t length;
        bool highlighted;
        int light;
        int type;
    } cases[] = {
        {1, false, 0, 61}, {2, false, 0, 63}, {3, false, 0, 65}, {4, false, 0, 61},
        {1, false, 1, 62}, {2, false, 1, 64}, {3, false, 1, 66}, {4, false, 1, 61},
        {1, true, 0, 71},  {2, true, 0, 73},  {3, true, 0, 75},  {5, true, 0, 71},
        {1, true, 1, 72},  {2, true, 1, 74},  {3, true, 1, 76},  {4, true, 1, 71},
        {2, false, 7, 63},
    };
    // For lengths 1 to 3 the type is 61 plus 2 for each further character, plus 10 when
    // highlighted and 1 in light 1: length 3, highlighted, light 1 gives 61 + 4 + 10 + 1 = 76. A
    // longer label falls back to 61 or 71, even in light 1. A light of 7 counts as not being 1.
    for (const auto& c : cases) {
        EXPECT_EQ(BLMapCommandBroker::numberedIconType(c.length, c.highlighted, c.light), c.type)
            << c.length << " " << c.highlighted << " " << c.light;
    }
}

// The label colours of the numbered icons, text then outline: black on white by night (light
// mode 1), white on black in any other light.
TEST_F(MapControllerTest, TheLabelColoursOfNumberedIconsFollowTheLight) {
    bringUp(false);
    const std::vector<int> black = {0, 0, 0, 255};
    const std::vector<int> white = {255, 255, 255, 255};
    const struct {
        int light;
        std::vector<int> first;
        std::vector<int> second;
    } cases[] = {{1, black, white}, {0, white, black}, {2, white, black}, {-1, white, black}};
    // The colour is turned into a list of plain numbers, which the test macros can compare and
    // print.
    const auto values = [](const pellium::mapviewer::Colour& c) {
        return std::vector<int>{c.red, c.green, c.blue, c.alpha};
    };
    for (const auto& c : cases) {
        onMain([&] {
            const BLMapCommandBroker::TextColours colours = main().checkTextColor(c.light);
            EXPECT_EQ(values(colours.first), c.first) << c.light;
            EXPECT_EQ(values(colours.second), c.second) << c.light;
        });
    }
}

TEST_F(MapLocationTest, LocationsAreFramedAndNumberedWithTheSelectedOneOnTop) {
    bringUp();
    const Coordinates three = {{48.1, 11.5}, {48.2, 11.6}, {48.3, 11.7}};
    forgetRequests();
    // Labels 5, 6, 7: the highest first, the selected 6 last and highlighted.
    ASSERT_EQ(showA(three, 5, 6), RESULT);
    // The labels left over go in falling order, 7 and then 5, and the selected 6 takes the last
    // order, 2. All are one character long and the light is not 1, which gives type 61, and 71 for
    // the highlighted one.
    EXPECT_EQ(numberedIcons(), (std::vector<std::string>{"7 0 61", "5 1 61", "6 2 71"}));
    // The font size as a number is written, the default 10 without a fraction.
    bool sized = false;
    // The text is looked for in every debug line, and once found the flag stays true through the
    // lines that follow.
    for (const std::string& line : m_capture.texts(qz::base::log::LEVEL_DEBUG))
        sized = sized || line.find("fontSize=10, textOffset=( 0,0)") != std::string::npos;
    EXPECT_TRUE(sized);
    const auto fits = mainViewRequests("FitMapViewToContent", main());
    ASSERT_EQ(fits.size(), 1u);
    EXPECT_EQ(fits[0][0], "10,10,790,470");
    EXPECT_EQ(fits[0][1], "3");
    // Several places are framed together by one fit. The camera is moved to a position only when
    // there is a single place, as in the next step.
    EXPECT_TRUE(mainViewRequests("SetCameraPosition", main()).empty());
    onMain([this] { EXPECT_EQ(main().locationIconCount(), 3u); });

    // One place with a scale: the camera goes there and takes the scale of 2 km; the icons
    // drawn before are removed first.
    forgetRequests();
    ASSERT_EQ(showA({{48.5, 11.1}}, 1, 0, true, 2000), RESULT);
    // The three icons of the first call go although the second call shows just one: a new showA()
    // replaces the numbered icons instead of adding to them.
    const auto removed = mainViewRequests("DestroyElements", main());
    ASSERT_EQ(removed.size(), 3u);
    EXPECT_EQ(removed[0][0], "1000000000000001");
    EXPECT_EQ(mainViewRequests("SetCameraPosition", main()),
              (std::vector<std::vector<std::string>>{{"48.5", "11.1"}}));
    EXPECT_EQ(mainViewRequests("SetMapViewScale", main()),
              (std::vector<std::vector<std::string>>{{"6"}}));
    // The selection 0 is not a label here, yet the icon is drawn, without highlight. Compare the
    // pair 5 and 9 below, where a selection above 0 that matches no label suppresses all icons.
    EXPECT_EQ(numberedIcons(), (std::vector<std::string>{"1 0 61"}));

    // A start offset of 0 and a selection outside the labels show no icons.
    for (const auto& c : {std::make_pair(0, 0), std::make_pair(5, 9)}) {
        forgetRequests();
        ASSERT_EQ(showA(three, c.first, c.second), RESULT);
        EXPECT_TRUE(numberedIcons().empty());
    }
    // The icon labelled 1 from the step before is gone too: a call that draws no icons still
    // removes the old ones.
    onMain([this] { EXPECT_EQ(main().locationIconCount(), 0u); });
    // A view that does not exist refuses.
    EXPECT_EQ(call<Map::ShowLocationsInMapARecord>(&Map::ShowLocationsInMapA, [](auto& r) {
                  // View FOUR is the cluster view, and this test does not set use_cluster, which
                  // the cluster test further down uses to bring it up.
                  r.m_Argument.mapViewId = ViewId::FOUR;
              }),
              ERROR);
}

TEST_F(MapLocationTest, ANightThatComesRedrawsTheNumberedIconsOnceInItsColours) {
    // The styles are loaded before create() and bringUp(), so they are in the configuration when
    // the views are set up.
    qz::base::config::Configuration::loadString(
        "[IVI]\nmap_style_main_day = day.style\nmap_style_main_night = night.style\n");
    FakeConfiguration configuration;
    create();
    onMain([&] { m_controller->setConfigurationProvider(&configuration); });
    bringUp();
    giveSources();
    // Two windows of numbered icons and three motorway icons.
    ASSERT_EQ(showA({{48.1, 11.5}, {48.2, 11.6}}, 1, 2), RESULT);
    // The address window begins at list index 0, so its labels are 0 and 1. Together with the two
    // icons before and the three motorway icons after it, the view holds seven.
    ASSERT_EQ(showB(MapInfos::LocationInputType::ADDRESS, 0, 2, 1), RESULT);
    ASSERT_EQ(showB(MapInfos::LocationInputType::MOTORWAY_IC, 3, 3, 0), RESULT);
    forgetRequests();
    // The HMI's light mode night: the view's theme and sun change, and once the engine took
    // the sun the numbered icons are drawn again in place of the old ones.
    onMain([&] { configuration.setLightMode(1); });
    // The redraw follows an answer of the engine and so comes some time after setLightMode()
    // returns. The wait ends when all four numbered icons have been drawn again.
    ASSERT_TRUE(waitOnMain([this] { return numberedIcons().size() == 4; }));
    // Each window is drawn on its own, with orders starting again at 0 and its own selection
    // highlighted. One-character labels in light 1 give type 62, and 72 for the selected ones.
    EXPECT_EQ(numberedIcons(), (std::vector<std::string>{"1 0 62", "2 1 72", "0 0 62", "1 1 72"}));
    const auto drawn = mainViewRequests("CreateIconsWithText", main());
    // Arguments 6 and 7 are the text and the outline colour: black on white, the pair that
    // checkTextColor() gives for light 1.
    EXPECT_EQ(drawn[0][6], "0,0,0,255");
    EXPECT_EQ(drawn[0][7], "255,255,255,255");
    const auto removed = mainViewRequests("DestroyElements", main());
    ASSERT_EQ(removed.size(), 4u);
    // Ids of numbered icons begin with 1 and those of motorway icons with 2, so the first
    // character shows that the motorway icons were left alone.
    for (const auto& ids : removed) EXPECT_EQ(ids[0].substr(0, 1), "1") << "a numbered icon";
    EXPECT_TRUE(mainViewRequests("CreateIcons", main()).empty());
    onMain([this] {
        EXPECT_EQ(main().lightMode(), 1);
        // Still 2 + 2 + 3: the new icons took the place of the old ones and were not counted on
        // top of them.
        EXPECT_EQ(main().locationIconCount(), 7u);
        // The HMI's light mode 1 is held as 2 in the map settings, while the view's own
        // lightMode() stays 1. The two numbers must not be compared directly.
        EXPECT_EQ(m_controller->settings().mapSettings.mapLightMode, 2);
        // The third view has no icons and draws none.
        EXPECT_EQ(three().locationIconCount(), 0u);
    });
    onMain([&] {
        // "configuration" is a local object and the controller lives on until the fixture is torn
        // down. Both directions are cut, the observer and the provider, so neither side keeps a
        // pointer to an object that is gone.
        configuration.deregisterObserver(m_controller.get());
        m_controller->setConfigurationProvider(nullptr);
    });
}

// What a light change writes and asks of the engine, by what the view shows: the redraw runs
// while any numbered or motorway icon is there, and draws each list window through
// showLocationIcon (its line, no other); a list removed before is not drawn again.
TEST_F(MapLocationTest, ALightChangeRedrawsWhileLocationIconsAreShown) {
    qz::base::config::Configuration::loadString(
        "[IVI]\nmap_style_main_day = day.style\nmap_style_main_night = night.style\n");
    FakeConfiguration configuration;
    create();
    onMain([&] { m_controller->setConfigurationProvider(&configuration); });
    bringUp();
    giveSources();
    using Type = MapInfos::LocationInputType;
    using Lines = std::vector<std::string>;
    // Each row gives a way to fill the view, the log lines expected in their order, and the number
    // of requests that remove and draw icons. The count in "There shows7icon with text" includes
    // the motorway icons, 2 + 2 + 3, and the missing blanks are part of the text compared.
    const struct {
        const char* name;
        std::function<void()> show;
        Lines lines;
        std::size_t destroyed;
        std::size_t drawn;
    } cases[] = {
        {"nothing shown", [] {}, {"SetSunSimulation successful", "no icon with text is displayed"}, 0, 0},
        {"two list windows and motorway icons",
         [&] {
             ASSERT_EQ(showA({{48.1, 11.5}, {48.2, 11.6}}, 1, 2), RESULT);
             ASSERT_EQ(showB(Type::ADDRESS, 0, 2, 1), RESULT);
             ASSERT_EQ(showB(Type::MOTORWAY_IC, 3, 3, 0), RESULT);
         },
         {"SetSunSimulation successful", "There shows7icon with text", "showLocationIcon",
          "showLocationIcon"},
         4, 4},
        {"motorway icons only, the list removed before",
         [&] { ASSERT_EQ(showB(Type::MOTORWAY_IC, 3, 2, 0), RESULT); },
         {"SetSunSimulation successful", "There shows2icon with text", "showLocationIcon"}, 0, 0},
        {"a list without places",
         [&] { ASSERT_EQ(showA({}, 1, 0), RESULT); },
         {"SetSunSimulation successful", "no icon with text is displayed"}, 0, 0},
    };
    // The log lines that are compared; others are ignored. The last one appears in no row, so it
    // is listed to make the comparison fail if that line is ever written.
    const std::set<std::string> redrawLines = {"SetSunSimulation successful", "no icon with text is displayed",
                                               "showLocationIcon", "updateCurrentDisplayedIconWithTextInfo"};
    int light = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(showB(Type::POI, 0, 0, 0), RESULT);  // every location icon removed
        c.show();
        forgetRequests();
        // The log is not emptied between rows. Remembering its length after show() has run
        // separates the lines of the light change from all that came before.
        const std::size_t mark = m_capture.lines().size();
        const auto logged = [&] {
            Lines list;
            const auto all = m_capture.lines();
            for (std::size_t i = mark; i < all.size(); ++i) {
                const std::string& text = all[i].m_Text;
                // The other view writes lines about its own sun as well, so the context has to be
                // the main view's for a line to count.
                if (all[i].m_Context == main().name() &&
                    (redrawLines.count(text) > 0 || text.rfind("There shows", 0) == 0))
                    list.push_back(text);
            }
            return list;
        };
        // Switches between 1 and 0 from row to row, so each row brings a real change; the same
        // mode twice would give the view nothing to follow.
        light = 1 - light;
        onMain([&] { configuration.setLightMode(light); });
        ASSERT_TRUE(waitOnMain([&] { return !logged().empty(); }));
        onMain([] {});  // the redraw has run to its end
        EXPECT_EQ(logged(), c.lines);
        EXPECT_EQ(mainViewRequests("DestroyElements", main()).size(), c.destroyed);
        EXPECT_EQ(numberedIcons().size(), c.drawn);
        EXPECT_TRUE(mainViewRequests("CreateIcons", main()).empty());
    }
    onMain([&] {
        configuration.deregisterObserver(m_controller.get());
        m_controller->setConfigurationProvider(nullptr);
    });
}

TEST_F(MapLocationTest, AListWindowTakesItsPlacesFromTheControllerThatKeepsTheList) {
    bringUp();
    giveSources();
    using Type = MapInfos::LocationInputType;
    // Indexes 48..52: two beyond the list give nothing; labels follow the shortened list.
    forgetRequests();
    // The selection is a position in the places found; here no label is that number.
    ASSERT_EQ(showB(Type::POI, 48, 5, 1), RESULT);
    // Of the indexes 48 to 52 the source knows 48 and 49. The label is the list index, the higher
    // one is drawn first, and two characters give type 63. The selection 1 is accepted as the
    // second place found but equals no label, so no icon is highlighted.
    EXPECT_EQ(numberedIcons(), (std::vector<std::string>{"49 0 63", "48 1 63"}));
    // Icons of a second window stay with the first.
    ASSERT_EQ(showB(Type::ADDRESS, 0, 2, 1), RESULT);
    onMain([this] { EXPECT_EQ(main().locationIconCount(), 4u); });
    // A window at offset 0 neither moves nor fits the view.
    EXPECT_TRUE(mainViewRequests("SetCameraPosition", main()).empty());
    EXPECT_EQ(mainViewRequests("FitMapViewToContent", main()).size(), 0u);

    // Motorway interchanges: plain icons of type 111, the selected position last.
    forgetRequests();
    ASSERT_EQ(showB(Type::MOTORWAY_IC, 3, 3, 0), RESULT);
    const auto motorway = mainViewRequests("CreateIcons", main());
    ASSERT_EQ(motorway.size(), 3u);
    // The window covers the indexes 3, 4 and 5, at 48.03 to 48.05. Position 0 is selected, so
    // 48.03 moves to the end and 48.04 comes first.
    EXPECT_EQ(motorway[0][1], "48.04,11");
    EXPECT_EQ(motorway[2][1], "48.03,11");
    EXPECT_EQ(motorway[2][3], "111");
    EXPECT_EQ(motorway[2][0].substr(0, 1), "2");

    const struct {
        const char* name;
        Type type;
        std::uint32_t offset, range, selected;
        ViewId view;
        int answer;
    } refused[] = {
        {"spoken addresses have no list here", Type::SDS_ADDRESS, 1, 3, 0, ViewId::PRIMARY, ERROR},
        {"a selection past the places found", Type::FTS, 1, 3, 3, ViewId::PRIMARY, ERROR},
        {"a window beyond the list", Type::FTS, 60, 3, 0, ViewId::PRIMARY, ERROR},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        forgetRequests();
        EXPECT_EQ(showB(c.type, c.offset, c.range, c.selected, c.view), c.answer);
        EXPECT_TRUE(requests("CreateIconsWithText").empty());
    }
    // A range of 0 removes every location icon.
    forgetRequests();
    ASSERT_EQ(showB(Type::POI, 0, 0, 0), RESULT);
    // Four numbered icons and three motorway icons. The number also shows that the refused calls
    // above left the icons already shown in place.
    EXPECT_EQ(mainViewRequests("DestroyElements", main()).size(), 7u);
    onMain([this] { EXPECT_EQ(main().locationIconCount(), 0u); });
    // A huge window from a peer asks the list a bounded number of times.
    onMain([this] { m_asked = 0; });
    // Offset and range add up to 4294967295, the largest 32-bit number. The source knows the
    // indexes 1 to 49 and refuses the rest, yet it is asked 200 times: a miss does not end the
    // walk, the bound does.
    ASSERT_EQ(showB(Type::FTS, 1, 4294967294u, 0), RESULT);
    onMain([this] { EXPECT_EQ(m_asked, 200u); });
}

TEST(MapPoiCategories, HmiCategoriesStandForTheEngineCategoriesOfTheirTable) {
    using List = std::map<std::uint16_t, std::uint8_t>;
    // A list that is not empty also carries category 0. The flag chooses between two tables: 201
    // stands for 1011 in one and 1012 in the other, and 1179 is known to the second alone. An id
    // without an entry gives an empty list, without even the 0.
    EXPECT_EQ(BLMapCommandBroker::poiViewList({201}, true), (List{{0, 1}, {1011, 1}}));
    EXPECT_EQ(BLMapCommandBroker::poiViewList({201}, false), (List{{0, 1}, {1012, 1}}));
    EXPECT_EQ(BLMapCommandBroker::poiViewList({}, true), List{});
    EXPECT_EQ(BLMapCommandBroker::poiViewList({1179}, true), List{});
    EXPECT_EQ(BLMapCommandBroker::poiViewList({1179}, false), (List{{0, 1}, {1179, 1}}));
    // Repeated and unknown ids add nothing.
    EXPECT_EQ(BLMapCommandBroker::poiViewList({5, 6, 5, 999}, false).size(), 4u + 7u + 1u);
    EXPECT_EQ(BLMapCommandBroker::poiViewList({3}, true).size(), 19u);
    EXPECT_EQ(BLMapCommandBroker::poiViewList({203}, false).count(1180), 1u);
}

// The POI table is the first thing a view reads of its configuration: its lines come before
// the touch thresholds'.
TEST_F(MapLocationTest, ThePoiTableIsReadBeforeTheTouchConfiguration) {
    // "+=" adds a further entry to the same key, so the table has two rows, and both are expected
    // in the log in that order.
    qz::base::config::Configuration::loadString(
        "[IVI]\nmap_poi_cat_to_std_cat_table = RESTAURANT;7\n"
        "map_poi_cat_to_std_cat_table += PARKING_LOT;13\n");
    bringUp();
    const std::string touch = "readConfigurationFromIniFile() - touch config: ";
    std::vector<std::string> read;
    for (const auto& line : m_capture.lines()) {
        if (line.m_Context != BLMapController::MAIN_BROKER) continue;
        if (line.m_Text.rfind("read POI config: ", 0) == 0) read.push_back(line.m_Text);
        // The touch line is cut to its fixed beginning because its values do not matter here.
        // Keeping it in the same list as the table's lines turns the order of reading into one
        // comparison.
        if (line.m_Text.rfind(touch, 0) == 0) read.push_back(touch);
    }
    EXPECT_EQ(read, (std::vector<std::string>{"read POI config: HMI_cat RESTAURANT - STD_cat 7",
                                              "read POI config: HMI_cat PARKING_LOT - STD_cat 13",
                                              touch}));
}

// The detector's times are 64-bit numbers in the configuration: a negative one is 0 and one
// beyond the detector's field its largest value, never a number wrapped round.
TEST_F(MapLocationTest, TouchTimesOutsideTheDetectorsRangeAreHeldAtItsBounds) {
    // 99999999999 is above 4294967295, the largest value of an unsigned 32-bit field, and -5 is
    // below 0. Each value goes past one of the two bounds.
    qz::base::config::Configuration::loadString(
        "[IVI]\nhistory_span = 99999999999\nmin_event_interval = -5\n");
    bringUp();
    // Without this flag the test would pass when no touch line was logged, since the check inside
    // the loop would never run.
    bool found = false;
    for (const auto& line : m_capture.lines()) {
        if (line.m_Context != BLMapController::MAIN_BROKER) continue;
        if (line.m_Text.find("readConfigurationFromIniFile() - touch config: ") != 0) continue;
        found = true;
        EXPECT_NE(line.m_Text.find(", history_span=4294967295, min_event_interval=0,"), std::string::npos)
            << line.m_Text;
    }
    EXPECT_TRUE(found);
}

TEST_F(MapLocationTest, ThePoiCategoriesReachEveryViewAndTheMainViewTellsTheHmi) {
    // The first key is in capitals and still counts as the same key. "PARKING _LOT ; 12" is read
    // as PARKING_LOT with 12, so the later 13 has no effect, and FAST_FOOD has no number and is
    // treated as missing.
    qz::base::config::Configuration::loadString(
        "[IVI]\nnavi_country_location = 42\n"
        "MAP_POI_CAT_TO_STD_CAT_TABLE = RESTAURANT;7\n"
        "map_poi_cat_to_std_cat_table += PARKING _LOT ; 12\n"
        "map_poi_cat_to_std_cat_table += PARKING_LOT;13\n"
        "map_poi_cat_to_std_cat_table += FAST_FOOD\n");
    FakeConfiguration configuration("eng", "GBR");
    create();
    onMain([&] { m_controller->setConfigurationProvider(&configuration); });
    bringUp();
    // The six standard categories with the table's ids; blanks do not count, the first entry of
    // a name wins, a name missing gets 0.
    Probe<Map::MapDynamicIconSettingsRecord> dynamic;
    signIn<Map::MapDynamicIconSettingsRecord, void>(&Map::signInMapDynamicIconSettings, dynamic);
    auto ids = [&dynamic] {
        std::vector<std::uint32_t> list;
        const auto values = dynamic.values();
        for (const auto& info : values.back().mapDynamicIconSettings.poiCategoryInfoList)
            list.push_back(info.poiCategoryId);
        return list;
    };
    std::size_t heard = 0;
    onMain([&] {
        // The count is taken before the change of language, because the sign-in has already
        // delivered values. The change must then add exactly two, one from the main and one from
        // the third view.
        heard = dynamic.values().size();
        ASSERT_GE(heard, 2u);  // one value of each view at the sign-in
        EXPECT_EQ(ids(), (std::vector<std::uint32_t>{7, 0, 0, 0, 0, 12}));
        configuration.notifyObservers(bl::mgr::CONFIGURATION_PROPERTY_LOCALE);
        // Every view tells the HMI again at a change of the language.
        EXPECT_EQ(dynamic.values().size(), heard + 2);
        configuration.deregisterObserver(m_controller.get());
        m_controller->setConfigurationProvider(nullptr);
    });
    // The engine's categories of the standard ones (5 always, shown; the table's 0, 7 and 12
    // hidden) come with the view and join every POI view list sent after them.
    ASSERT_TRUE(waitOnMain([this] {
        return main().pendingStandardCategoryAnswers() == 0 &&
               three().pendingStandardCategoryAnswers() == 0;
    }));
    std::size_t asked = 0;
    for (const control::Call& c : control::calls("poi::POISearch"))
        if (c.operation == "GetPoiCategoryIdsByStandardId") ++asked;
    // Each view asks for 5, 0, 7 and 12. Four of the six names share the id 0, and it is asked for
    // once.
    EXPECT_EQ(asked, 8u);  // four by each view
    // Starts from no enabled category, so the lists below hold what this test adds and the
    // standard categories, and nothing else.
    onMain([this] { m_controller->settings().poiCategoryIds.clear(); });
    Probe<Map::MapIconSettingsRecord> settings;
    signIn<Map::MapIconSettingsRecord, void>(&Map::signInMapIconSettings, settings);
    forgetRequests();
    ASSERT_EQ(call<Map::AddPOICategroyIdRecord>(&Map::AddPOICategroyId, [](auto& r) {
                  r.m_Argument.MapViewId = ViewId::THREE;
                  r.m_Argument.CategroyId = navigation::MapSettings::EnabledMapPOICategories::PARKING_LOT;
              }),
              RESULT);
    // The addressed view sends the list; only the main view publishes, here nothing.
    EXPECT_EQ(requests("SetPoiViewList").size(), 1u);
    // PARKING_LOT contributes 0:1 and 1011:1. The remaining four are engine categories of the
    // standard ones, where 1 is shown and 0 hidden, and they are sent whatever the HMI has
    // enabled.
    EXPECT_EQ(mainViewRequests("SetPoiViewList", three()),
              (std::vector<std::vector<std::string>>{{"0:1 1011:1 7309:1 7311:1 7315:0 7369:0"}}));
    std::size_t seen = 0;
    onMain([&] { seen = settings.values().size(); });
    // The category was added through the third view and is deleted through the main one, since the
    // enabled categories are kept in the controller's settings and not per view.
    ASSERT_EQ(call<Map::DeletePOICategroyIdRecord>(&Map::DeletePOICategroyId, [](auto& r) {
                  r.m_Argument.MapViewId = ViewId::PRIMARY;
                  r.m_Argument.CategroyId = navigation::MapSettings::EnabledMapPOICategories::PARKING_LOT;
              }),
              RESULT);
    EXPECT_EQ(mainViewRequests("SetPoiViewList", main()),
              (std::vector<std::vector<std::string>>{{"7309:1 7311:1 7315:0 7369:0"}}));
    onMain([&] {
        ASSERT_EQ(settings.values().size(), seen + 1);
        EXPECT_TRUE(settings.values().back().mapIconSettings.enabledMapPOICategories.empty());
    });
}

// -- Services for other controllers --------------------------------------------------------------

TEST_F(MapLocationTest, OtherControllersIconsReachEveryViewByTheirOwnIds) {
    bringUp();
    giveSources();
    forgetRequests();
    // The group depends on the type for ordinary icons, while the favourite goes through a call of
    // its own. The same id serves all rows, as the requests are forgotten in between.
    const struct {
        int type;
        bool favourite;
        const char* group;
    } cases[] = {{2, false, "10"}, {3, false, "9"}, {0, false, "1"}, {4, true, "5"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        forgetRequests();
        onMain([&] {
            if (c.favourite) m_controller->showFavoriteIcon(48.1, 11.5, 0.0, 0xABCD, c.type);
            else m_controller->showIcon(48.1, 11.5, 0.0, 0xABCD, c.type);
        });
        const auto drawn = requests("CreateIcons");
        ASSERT_EQ(drawn.size(), 2u);  // the main and the third view
        // The id is passed on as given, as 16 hexadecimal digits. It gets no leading digit of the
        // kind the views put in front of their own elements, such as the 1 of numbered icons.
        EXPECT_EQ(drawn[0][2], "000000000000abcd");
        EXPECT_EQ(drawn[0][4], c.group);
        EXPECT_EQ(drawn[0][5], std::to_string(c.type));
    }
    forgetRequests();
    onMain([this] {
        m_controller->removeIcon(0xABCD);
        m_controller->removeFavoriteIcon(0xABCD);
    });
    // Two calls, each sent to the main and to the third view.
    EXPECT_EQ(requests("DestroyElements").size(), 4u);
    // The first view shown asks the address book for its icons, once in the process.
    EXPECT_EQ(showMain(MapInfos::MapCameraMode::CARSOR), RESULT);
    EXPECT_EQ(showMain(MapInfos::MapCameraMode::FREE), RESULT);
    // Two views were shown, yet there is one set of three requests, so the second showMain() asked
    // for nothing.
    onMain([this] { EXPECT_EQ(m_iconRequests, (std::vector<std::string>{"1:200", "4:1", "2:1"})); });
}

TEST_F(MapLocationTest, WithTheClusterViewOtherControllersIconsReachItToo) {
    qz::base::config::Configuration::loadString("[main]\nuse_cluster = true\n");
    bringUp();
    // The cluster view comes up on its own time. The pointer is checked first because the view may
    // not exist yet, and an icon shown before it is ready would not give the three requests
    // expected below.
    ASSERT_TRUE(waitOnMain([this] {
        auto* cluster = m_controller->broker(ViewId::FOUR);
        return cluster != nullptr && static_cast<BLMapCommandBroker*>(cluster)->viewerState() == 2;
    }));
    forgetRequests();
    onMain([this] { m_controller->showIcon(48.1, 11.5, 0.0, 7, 2); });
    EXPECT_EQ(requests("CreateIcons").size(), 3u);
    // The test fence is the main view's alone.
    onMain([this] {
        m_controller->setVehicleSource([](double& lat, double& lon, double&) {
            lat = 48.0;
            lon = 11.0;
            return true;
        });
        // True asks for the circle and false for the rectangle. The fence is placed by the
        // vehicle's position, so the source has to be set first.
        m_controller->testGeoFence(true);
    });
    // One circle in all and one on the main view together prove that no other view drew any.
    EXPECT_EQ(requests("CreateCircle").size(), 1u);
    EXPECT_EQ(mainViewRequests("CreateCircle", main()).size(), 1u);
}

TEST_F(MapLocationTest, TheIlluminationSwitchTrafficLightsAndVicsLayersReachTheViews) {
    qz::base::config::Configuration::loadString(
        "[IVI]\nmap_style_main_day = day.style\nmap_style_main_night = night.style\n");
    bringUp();
    std::vector<int> guidanceLight;
    onMain([&] {
        m_controller->setGuidanceLightSink([&guidanceLight](std::int32_t night) { guidanceLight.push_back(night); });
    });
    // Automatic light: the switch at night brings the night theme, by day the day theme, to
    // the map and, once, to the guidance view.
    for (const auto& step : {std::make_pair(0, "night.style"), std::make_pair(1, "day.style")}) {
        forgetRequests();
        onMain([&] { m_controller->SetIllumiSwitch(step.first); });
        const auto themes = mainViewRequests("SetMapViewThemeUrl", main());
        ASSERT_EQ(themes.size(), 1u);
        EXPECT_EQ(themes[0][0], step.second);
        onMain([&] {
            EXPECT_EQ(main().mapSetting(46), step.first);
            EXPECT_EQ(guidanceLight, std::vector<int>{1 - step.first});
            guidanceLight.clear();
        });
    }
    // A fixed light does not follow the switch.
    onMain([this] { m_controller->settings().mapSettings.mapLightMode = 1; });
    forgetRequests();
    onMain([this] { m_controller->SetIllumiSwitch(0); });
    EXPECT_TRUE(requests("SetMapViewThemeUrl").empty());
    onMain([&] {
        EXPECT_TRUE(guidanceLight.empty());
        // The sink writes to a local list by reference, and the controller outlives this test's
        // body. It is emptied before the list goes out of scope.
        m_controller->setGuidanceLightSink({});
    });

    const struct {
        int mode;
        int onRoute, all;
    } lights[] = {{0, 1, 1}, {1, 1, 0}, {2, 0, 0}, {7, 0, 0}};
    // Mode 0 shows lights on the route and elsewhere, 1 those on the route alone and 2 none. An
    // unknown mode such as 7 is treated like 2. Both views have to follow.
    for (const auto& l : lights) {
        onMain([&] {
            m_controller->setTrafficLightSettings(l.mode);
            for (BLMapCommandBroker* view : {&main(), &three()}) {
                EXPECT_EQ(view->mapSetting(4103), l.onRoute) << l.mode;
                EXPECT_EQ(view->mapSetting(4104), l.all) << l.mode;
            }
        });
    }
    forgetRequests();
    onMain([this] {
        m_controller->setVicsSettings({{4106, 1}, {44, 0}});
        EXPECT_EQ(main().mapSetting(4106), 1);
        EXPECT_EQ(three().mapSetting(44), 0);
    });
    // The two settings travel in one list, so there is one request for each view and not one for
    // each setting.
    EXPECT_EQ(requests("SetMapViewSettingList").size(), 2u);
}

// -- Geo fence ------------------------------------------------------------------------------------

TEST(MapGeoFence, MetresBecomeLongitudeUnitsThatWidenTowardThePoles) {
    const std::int32_t max = 2147483647;
    // Angles are whole numbers in which 180 degrees are 2^31 units, so 60 degrees are about
    // 715827882.
    const std::int32_t lat60 = static_cast<std::int32_t>(60.0 / 180.0 * 2147483648.0);
    // 1000 metres at the equator are about 0.009 degrees, and 0.009 / 180 * 2^31 is about 107374.
    // At 60 degrees a degree of longitude is half as long on the ground, so the same distance
    // needs twice the units.
    EXPECT_EQ(BLMapCommandBroker::metersToLongitudeUnits(1000.0, 0), 107374);
    EXPECT_NEAR(BLMapCommandBroker::metersToLongitudeUnits(1000.0, lat60), 214748, 1);
    // 1 << 30 is half of 2^31, which is 90 degrees: the pole, where no number of units would be
    // enough. The result is held at the largest 32-bit value, as it is for a distance too large to
    // fit.
    EXPECT_EQ(BLMapCommandBroker::metersToLongitudeUnits(1000.0, 1 << 30), max);
    EXPECT_EQ(BLMapCommandBroker::metersToLongitudeUnits(1000.0, -(1 << 30)), max);
    EXPECT_EQ(BLMapCommandBroker::metersToLongitudeUnits(1e12, 0), max);
}

TEST_F(MapLocationTest, AGeoFenceIsDrawnOnlyInItsModeAndReplacesTheLastOne) {
    bringUp();
    auto fence = [this](double lat, double lon, std::uint32_t radius, bool corner2,
                        MapInfos::GeoFenceType type) {
        return call<Map::ShowGeoFenceInMapRecord>(&Map::ShowGeoFenceInMap, [&](auto& r) {
            r.m_Argument.mapViewId = ViewId::PRIMARY;
            r.m_Argument.geoFence.geoCoordinate1 = {lat, lon};
            // The second corner is filled in for every call, 0.01 degrees south and 0.02 east of
            // the first. Whether it counts is decided by the flag below, and for the radius by its
            // being other than 0.
            r.m_Argument.geoFence.geoCoordinate2 = {lat - 0.01, lon + 0.02};
            r.m_Argument.geoFence.geoCoordinate2Valid = corner2;
            r.m_Argument.geoFence.radius = radius;
            r.m_Argument.geoFence.radiusValid = radius != 0;
            r.m_Argument.geoFence.geoFenceType = type;
        });
    };
    using Type = MapInfos::GeoFenceType;
    forgetRequests();
    // The view is not in the GEO_FENCE mode yet, so the fence is refused and nothing is drawn. The
    // same call succeeds once showMain() has set the mode.
    EXPECT_EQ(fence(0, 10, 1000, false, Type::INCLUSION), ERROR);
    EXPECT_TRUE(requests("CreateCircle").empty());
    ASSERT_EQ(showMain(MapInfos::MapCameraMode::GEO_FENCE), RESULT);

    // A circle at the equator, framed by its square.
    forgetRequests();
    ASSERT_EQ(fence(0, 10, 1000, false, Type::INCLUSION), RESULT);
    EXPECT_EQ(mainViewRequests("CreateCircle", main()),
              (std::vector<std::vector<std::string>>{{"1004000000000001", "0,10", "1000", "0", "4", "1"}}));
    ASSERT_EQ(mainViewRequests("FitMapViewToContent", main()).size(), 1u);
    // Both shapes given: the rectangle wins; the circle goes first.
    forgetRequests();
    ASSERT_EQ(fence(48.0, 11.0, 500, true, Type::EXCLUSION), RESULT);
    EXPECT_EQ(mainViewRequests("DestroyElements", main()),
              (std::vector<std::vector<std::string>>{{"1004000000000001"}}));
    const auto rectangle = mainViewRequests("CreatePolygon", main());
    ASSERT_EQ(rectangle.size(), 1u);
    // Two opposite corners are given and the other two are made from them. The outline runs from
    // the first corner east, south and back west, so its sides do not cross.
    EXPECT_EQ(rectangle[0], (std::vector<std::string>{"1003000000000001", "0", "4", "0", "48,11",
                                                      "48,11.02", "47.99,11.02", "47.99,11"}));
    // Neither shape: the last fence goes, nothing is drawn, the call succeeds.
    forgetRequests();
    ASSERT_EQ(fence(48.0, 11.0, 0, false, Type::INCLUSION), RESULT);
    EXPECT_EQ(mainViewRequests("DestroyElements", main()).size(), 1u);
    EXPECT_TRUE(requests("CreatePolygon").empty());
    // Leaving for the vehicle takes a fence along.
    ASSERT_EQ(fence(48.0, 11.0, 300, false, Type::INCLUSION), RESULT);
    forgetRequests();
    ASSERT_EQ(showMain(MapInfos::MapCameraMode::CARSOR), RESULT);
    EXPECT_EQ(mainViewRequests("DestroyElements", main()).size(), 1u);
    onMain([this] { EXPECT_EQ(main().geoFenceElementCount(), 0u); });
}

TEST_F(MapLocationTest, TheTestFenceLiesAroundTheVehicleWithAFixedId) {
    bringUp();
    onMain([this] {
        m_controller->setVehicleSource([](double& lat, double& lon, double& heading) {
            lat = 0.0;
            lon = 10.0;
            heading = 0.0;
            return true;
        });
    });
    forgetRequests();
    // No GEO_FENCE mode was set in this test: the test fence is drawn all the same, unlike one
    // from ShowGeoFenceInMap.
    onMain([this] { m_controller->testGeoFence(false); });
    const auto rectangle = mainViewRequests("CreatePolygon", main());
    ASSERT_EQ(rectangle.size(), 1u);
    // The id ends in a fixed number, hexadecimal 7b or 123, and not in a running one as for the
    // fences of the HMI.
    EXPECT_EQ(rectangle[0][0], "100500000000007b");
    EXPECT_EQ(rectangle[0][4], "0,10");
    // The vehicle is the first corner and this is the opposite one. The step south equals the
    // 107374 units of 1000 metres at the equator: 107374 / 2^31 * 180 = 0.00899998 degrees.
    EXPECT_EQ(rectangle[0][6], "-0.00899998,10.0135");
    forgetRequests();
    onMain([this] { m_controller->testGeoFence(true); });
    // The circle replaces the rectangle, so the two shapes of the test fence are never on the view
    // together.
    EXPECT_EQ(mainViewRequests("DestroyElements", main()),
              (std::vector<std::vector<std::string>>{{"100500000000007b"}}));
    EXPECT_EQ(mainViewRequests("CreateCircle", main())[0][2], "800");
}

// -- Picking ------------------------------------------------------------------------------------
