// Setters, locale switching, market and system language of the configuration provider against
// the stand-in engine's configuration service.

#include "ConfigurationTestSupport.h"

#include "os/File.h"

namespace lcconfigtest {
namespace {

using Requests = std::vector<std::vector<std::string>>;
using Hooks = std::vector<std::string>;
namespace infos = bl::mgr::configuration::infos;

TEST_F(ConfigurationTest, LocaleTableGivesTheEngineLocaleOfEachLanguageCode) {
    struct Case {
        int32_t code;
        BLConfigurationProviderImpl::Locale locale;
    };
    // Codes 16 and 30 share the country but not the language: 16 is English in Japan, 30 is
    // Japanese. The last two codes, 99 and 0, have no entry of their own and fall back to eng_USA.
    const Case cases[] = {
        {11, {"eng", "AUS"}}, {12, {"eng", "CAN"}}, {13, {"eng", "IND"}}, {14, {"eng", "GBR"}},
        {15, {"eng", "USA"}}, {16, {"eng", "JPN"}}, {17, {"eng", "PRI"}}, {30, {"jpn", "JPN"}},
        {42, {"rus", "RUS"}}, {54, {"vie", "VNM"}}, {99, {"eng", "USA"}}, {0, {"eng", "USA"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(m_provider.localeForLanguageCode(c.code), c.locale) << c.code;
        EXPECT_TRUE(m_log.has(LEVEL_DEBUG, "language code " + std::to_string(c.code) +
                                               ", using Locale " + c.locale.first + "_" +
                                               c.locale.second));
    }
    // Codes 15 and 99 both give eng_USA, so the returned locale cannot tell a table hit from the
    // fallback; the log line can. Code 16 must not log it, as its eng_JPN comes from the table.
    EXPECT_TRUE(m_log.has(LEVEL_DEBUG, "99 not found, using default eng_USA"));
    EXPECT_FALSE(m_log.contains(LEVEL_DEBUG, "16 not found"));
}

// The supported list arrives; the language then comes from "navi_country_location" (no file,
// no middleware language), and the best supported locale is requested.
TEST_F(ConfigurationTest, SupportedLocalesChooseExactMatchElseLastOfTheLanguageElseFirst) {
    // setLocale lists the requests the engine is expected to get, each as language and country; an
    // empty list means that no request may be sent.
    struct Case {
        const char* name;
        std::vector<BLConfigurationProviderImpl::Locale> supported;
        int32_t code;
        Requests setLocale;
    };
    // With code 15 the wanted locale is eng_USA. The list GBR, AUS has no exact match, so the
    // later English entry, AUS, wins. The list USA, GBR guards the opposite mistake: the later GBR
    // must not replace the exact match already found. A list with Russian alone yields its first
    // entry, and an empty list yields no request.
    const Case cases[] = {
        {"exact match", {{"eng", "GBR"}, {"eng", "USA"}, {"vie", "VNM"}}, 15, {{"eng", "USA"}}},
        {"exact match before others of the language", {{"eng", "USA"}, {"eng", "GBR"}}, 15,
         {{"eng", "USA"}}},
        {"last of the language", {{"eng", "GBR"}, {"eng", "AUS"}}, 15, {{"eng", "AUS"}}},
        {"first entry", {{"rus", "RUS"}}, 15, {{"rus", "RUS"}}},
        {"unknown code as eng_USA", {{"vie", "VNM"}, {"eng", "USA"}}, 99, {{"eng", "USA"}}},
        {"no supported locale", {}, 15, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The journal is shared by the cases, so requests of the previous case would otherwise be
        // counted in this one.
        clearJournal();
        // A new provider has no current locale yet, so no case can end early because the wanted
        // locale is already set.
        RecordingProvider provider;
        provider.holdEngineServices(m_configuration, m_mpd);
        loadConfiguration("[IVI]\nnavi_country_location = " + std::to_string(c.code) + "\n");
        // The reply is handed in directly, without a request to the engine, hence the null ticket.
        provider.onGetSupportedLocales(nullptr, c.supported);
        EXPECT_EQ(configurationRequests("SetLocale"), c.setLocale);
        EXPECT_EQ(provider.supportedLocales(), c.supported);
    }
}

TEST_F(ConfigurationTest, ALocaleThatIsAlreadyCurrentIsNotRequestedAgain) {
    // This reply makes eng_USA the current locale and has to come before the supported list, whose
    // arrival triggers the comparison. The exact match for code 15 is then equal to the current
    // locale and the request is left out.
    m_provider.onGetLocale(nullptr, {"eng", "USA"});
    loadConfiguration("[IVI]\nnavi_country_location = 15\n");
    m_provider.onGetSupportedLocales(nullptr, {{"eng", "GBR"}, {"eng", "USA"}});
    EXPECT_TRUE(m_log.has(LEVEL_DEBUG, "requested locale eng_USA matched to eng_USA"));
    EXPECT_TRUE(m_log.has(LEVEL_DEBUG, "request matches current locale, no need to switch"));
    EXPECT_TRUE(configurationRequests("SetLocale").empty());
}

// The whole round with the engine: locales read after session creation, the market and the
// language from configuration, the locale switch and its read-back announced to observers.
TEST_F(ConfigurationTest, SessionLocalesRussianMarketSwitchesTheEngineToRussian) {
    loadConfiguration("[IVI]\nnavi_country_location = 42\n");
    RecordingObserver observer;
    // Registered before the engine has reported a locale, so the observer sees the first report as
    // well as the one after the switch.
    m_provider.registerObserver(&observer, {bl::mgr::CONFIGURATION_PROPERTY_LOCALE});

    m_provider.requestEngineLocales();
    // The engine answers asynchronously, so the test works through replies until the switch is
    // requested. ASSERT stops here on a timeout, since the checks below depend on that request.
    ASSERT_TRUE(drainUntil([&] { return !configurationRequests("SetLocale").empty(); }));
    EXPECT_EQ(configurationRequests("SetLocale"), (Requests{{"rus", "RUS"}}));
    EXPECT_EQ(m_provider.supportedLocales().size(), 6u);
    // The single setting 42 feeds three outputs: the market (2, Russia), the system language
    // attribute and the broadcast to the clients, the last two carrying the code itself.
    EXPECT_EQ(m_provider.hooksStartingWith("market"), Hooks{"market 2"});
    EXPECT_EQ(m_provider.hooksStartingWith("language"), Hooks{"language 42"});
    EXPECT_EQ(m_provider.hooksStartingWith("broadcast"), Hooks{"broadcast 42"});
    EXPECT_EQ(m_provider.marketValue(), 2);
    EXPECT_EQ(m_provider.systemLanguageValue(), 42);
    EXPECT_EQ(static_cast<int>(m_provider.configurationInfos().hmiLanguageCode), 42);
    EXPECT_TRUE(m_log.has(LEVEL_DEBUG, "NotifyMarket: Russia"));
    EXPECT_TRUE(m_log.has(LEVEL_DEBUG, "default send a broadcast to HMI current "
                                       "m_configurationInfos.m_hmiLanguageCode is 42"));
    // The log prints the country before the language, the reverse of the pair order in Locale. The
    // engine therefore starts with eng_USA, which differs from rus_RUS and makes the switch
    // necessary.
    EXPECT_TRUE(m_log.has(LEVEL_DEBUG, "onGetLocale: [USA,eng]"));

    // The engine confirms the switch; the provider reads the locale back and announces it.
    ASSERT_TRUE(drainUntil([&] { return m_provider.getLocale().first == "rus"; }));
    EXPECT_EQ(m_provider.getLocale(), (BLConfigurationProviderImpl::Locale{"rus", "RUS"}));
    EXPECT_TRUE(m_log.has(LEVEL_DEBUG, "onSetLocale"));
    // Property 0 comes twice: once for the engine's initial eng_USA and once for rus_RUS, read
    // back after the switch was confirmed.
    EXPECT_EQ(observer.ids(), (std::vector<int>{0, 0}));
    // The observer is a local of the test while the provider belongs to the fixture, so it is
    // taken off the provider before it goes out of scope.
    m_provider.deregisterObserver(&observer);
}

// Market and language have separate defaults. Language 0 is not in the locale table, so eng_USA is
// requested although the market is Vietnam and vie_VNM is supported.
TEST_F(ConfigurationTest, WithoutCountryOrFileTheLanguageIsZeroAndTheMarketVietnam) {
    m_provider.onGetSupportedLocales(nullptr, {{"eng", "USA"}, {"vie", "VNM"}});
    EXPECT_EQ(static_cast<int>(m_provider.configurationInfos().hmiLanguageCode), 0);
    EXPECT_TRUE(m_log.has(LEVEL_DEBUG, "0 not found, using default eng_USA"));
    EXPECT_TRUE(m_log.has(LEVEL_DEBUG, "NotifyMarket: Vietnam"));
    // Comparing the whole hook list also fixes the order: market first, then the language
    // attribute, then the broadcast.
    EXPECT_EQ(m_provider.m_hooks, (Hooks{"market 1", "language 0", "broadcast 0"}));
    EXPECT_EQ(configurationRequests("SetLocale"), (Requests{{"eng", "USA"}}));
}

TEST_F(ConfigurationTest, ASavedLanguageCodeWinsOverTheCountry) {
    // The file and the country disagree on purpose. The file decides the language (54, so
    // vie_VNM), while the market still follows country 42 and stays 2. The line feed ends the
    // number when the file is read.
    m_directory.write("languageCode.txt", "54\n");
    loadConfiguration("[IVI]\nnavi_country_location = 42\n");
    m_provider.onGetSupportedLocales(nullptr, {{"rus", "RUS"}, {"vie", "VNM"}});
    EXPECT_EQ(m_provider.m_hooks, (Hooks{"market 2", "language 54", "broadcast 54"}));
    EXPECT_EQ(configurationRequests("SetLocale"), (Requests{{"vie", "VNM"}}));
    EXPECT_TRUE(m_log.has(LEVEL_DEBUG, "saved send a broadcast to HMI current "
                                       "m_configurationInfos.m_hmiLanguageCode is 54"));
}

TEST_F(ConfigurationTest, MiddlewareLanguageIsSavedAndHoldsOverLaterSessions) {
    // code is the language code that the middleware value turns into, file the exact content saved
    // for it, and unknown whether the value has to be logged as not known.
    struct Case {
        uint32_t middleware;
        int32_t code;
        const char* file;
        Requests setLocale;
        bool unknown;
    };
    // Values 1 and 9 both end as code 54 with the same file and request; the log line alone shows
    // that 9 was taken as Vietnamese for want of a better match.
    const Case cases[] = {
        {0, 15, "15\n", {{"eng", "USA"}}, false},
        {1, 54, "54\n", {{"vie", "VNM"}}, false},
        {2, 42, "42\n", {{"rus", "RUS"}}, false},
        {9, 54, "54\n", {{"vie", "VNM"}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.middleware);
        // One capture per case, so that the lines looked for below come from this case and not
        // from an earlier one.
        qztest::LogCapture log;
        RecordingProvider provider;
        provider.holdEngineServices(m_configuration, m_mpd);
        // The supported list of an earlier session, current locale unknown.
        provider.onGetSupportedLocales(nullptr, {{"eng", "USA"}, {"rus", "RUS"}, {"vie", "VNM"}});
        // From the second case on, the file written by the previous case is still in the
        // directory, so the list above has already chosen a language from it. Journal and hooks
        // are emptied to leave just the effects of the middleware call.
        clearJournal();
        provider.m_hooks.clear();

        provider.onSetSystemLanguage(c.middleware);
        const std::string code = std::to_string(c.code);
        // No market entry is expected: a language from the middleware leaves the market alone.
        EXPECT_EQ(provider.m_hooks, (Hooks{"language " + code, "broadcast " + code}));
        // All codes here have two digits, so the three bytes written are the digits and a line
        // feed. A code below 10 would have a zero byte in the second place.
        EXPECT_EQ(qztest::readFile(m_directory.file("languageCode.txt")), c.file);
        EXPECT_EQ(configurationRequests("SetLocale"), c.setLocale);
        EXPECT_TRUE(provider.languageFromMiddleware());
        EXPECT_EQ(log.contains(LEVEL_DEBUG, "is not known, taken as Vietnamese"), c.unknown);
        EXPECT_TRUE(log.has(LEVEL_DEBUG,
                            "Mid send a broadcast to HMI current "
                            "m_configurationInfos.m_hmiLanguageCode is " + code));

        // A later session pushes the market again but keeps the middleware's language.
        provider.m_hooks.clear();
        // The new list holds eng_USA alone, yet the code must stay as the middleware set it, for
        // example 54. The hooks show neither a new language nor a new broadcast.
        provider.onGetSupportedLocales(nullptr, {{"eng", "USA"}});
        EXPECT_EQ(provider.m_hooks, Hooks{"market 1"});
        EXPECT_EQ(provider.systemLanguageValue(), c.code);
        EXPECT_EQ(static_cast<int>(provider.configurationInfos().hmiLanguageCode), c.code);
    }
}

TEST_F(ConfigurationTest, DistanceUnitChoosesEngineEntryAndUnitSystem) {
    // before is the unit set during preparation, unit the one under test. engine holds the entries
    // sent for it, notified the property ids in order, and unitSystem the system in force
    // afterwards.
    struct Case {
        int32_t before;
        int32_t unit;
        Requests engine;
        std::vector<int> notified;
        int32_t unitSystem;
    };
    // Property 3 follows 4 when the unit also changes the unit system. From 0 to 3 the system goes
    // from 0 to 1, giving 4, 3; from 0 to 1 it stays 0, giving 4 alone. Unit 7 has no engine
    // entry, but it is still stored and announced, and the system stays as it was. The pairs 3 to
    // 3 and 0 to 0 change nothing and must stay silent.
    const Case cases[] = {
        {0, 3, {{"49=54"}}, {4, 3}, 1},
        {0, 7, {}, {4}, 0},
        {0, 1, {{"49=52"}}, {4}, 0},
        {0, 2, {{"49=51"}}, {4, 3}, 1},
        {0, 4, {{"49=53"}}, {4, 3}, 1},
        {3, 3, {}, {}, 1},
        {2, 0, {{"49=50"}}, {4, 3}, 0},
        {0, 0, {}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.before) + " -> " + std::to_string(c.unit));
        RecordingProvider provider;
        // Set before the engine services are held, so the preparation sends no request to the
        // engine.
        provider.setDistanceUnit(c.before);
        provider.holdEngineServices(m_configuration, m_mpd);
        clearJournal();
        RecordingObserver observer;
        // Both properties are watched, so the expected ids show their order as well as a missing
        // or surplus announcement.
        provider.registerObserver(&observer, {bl::mgr::CONFIGURATION_PROPERTY_DISTANCE_UNIT,
                                              bl::mgr::CONFIGURATION_PROPERTY_DISTANCE_UNIT_SYSTEM});
        observer.m_ids.clear();  // announcements of the set-up
        provider.m_hooks.clear();

        provider.setDistanceUnit(c.unit);
        EXPECT_EQ(configurationRequests("SetConfiguration"), c.engine);
        EXPECT_EQ(observer.ids(), c.notified);
        EXPECT_EQ(static_cast<int32_t>(provider.getDistanceUnitSystem()), c.unitSystem);
        // The subscribers of the unit attribute hear of a change and of nothing else, so the
        // expected hook list is empty for equal units.
        const bool changed = c.before != c.unit;
        EXPECT_EQ(provider.m_hooks, changed ? Hooks{"unit " + std::to_string(c.unit)} : Hooks{});
        // In the case 0 to 0 the comparison would not hold: the attribute starts at
        // INITIAL_DISTANCE_UNIT, which is 1, while the unit of the configuration record starts at
        // 0, and an unchanged unit is not delivered.
        if (changed) {
            EXPECT_EQ(provider.distanceUnitValue(), static_cast<uint32_t>(c.unit));
        }
        provider.deregisterObserver(&observer);
    }
}

TEST_F(ConfigurationTest, SettersAnnounceOnlyChangesAndTheTimeOffsetReachesTheEngine) {
    struct Case {
        const char* name;
        // std::function accepts a pointer to a member function and takes the object as its first
        // argument, so the setters go into the table without wrappers. The getters need lambdas
        // because they return different enumeration types that have to be cast to int32_t.
        std::function<void(BLConfigurationProviderImpl&, int32_t)> set;
        std::function<int32_t(BLConfigurationProviderImpl&)> get;
        int property;
    };
    const Case cases[] = {
        {"light mode", &BLConfigurationProviderImpl::setLightMode,
         [](auto& p) { return static_cast<int32_t>(p.getLightMode()); }, 1},
        {"display time offset", &BLConfigurationProviderImpl::setDisplayTimeOffset,
         [](auto& p) { return p.getDisplayTimeOffset(); }, 2},
        {"distance unit system", &BLConfigurationProviderImpl::setDistanceUnitSystem,
         [](auto& p) { return static_cast<int32_t>(p.getDistanceUnitSystem()); }, 3},
        {"date format", &BLConfigurationProviderImpl::setDateFormat,
         [](auto& p) { return static_cast<int32_t>(p.getDateFormat()); }, 5},
        {"time format", &BLConfigurationProviderImpl::setTimeFormat,
         [](auto& p) { return static_cast<int32_t>(p.getTimeFormat()); }, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingObserver observer;
        // Watching all properties also catches a setter that announces a property other than its
        // own.
        m_provider.registerObserver(&observer, allProperties());
        // The provider is shared by the cases, and registering can report properties announced
        // earlier; those ids do not belong to this case.
        observer.m_ids.clear();

        c.set(m_provider, 0);  // the value it already has
        EXPECT_TRUE(observer.m_ids.empty());
        c.set(m_provider, 1);
        // The second call with 1 must add nothing, so exactly one id is expected below.
        c.set(m_provider, 1);
        EXPECT_EQ(c.get(m_provider), 1);
        EXPECT_EQ(observer.ids(), std::vector<int>{c.property});
        m_provider.deregisterObserver(&observer);
    }
    // The offset setter ran with 0, 1 and 1, but one request goes out: 0 was the value already
    // held and the second 1 was no change.
    EXPECT_EQ(configurationRequests("SetDisplayTimeOffset"), (Requests{{"1"}}));
}

TEST_F(ConfigurationTest, EngineRequestsWithoutTheServiceAreSkippedWithALine) {
    RecordingProvider provider;  // no engine services held
    provider.setDisplayTimeOffset(60);
    provider.setDistanceUnit(3);
    // Without the service the request is dropped, not the value: offset 60 is kept, and unit 3
    // still switches the unit system to 1.
    EXPECT_EQ(provider.getDisplayTimeOffset(), 60);
    EXPECT_EQ(static_cast<int>(provider.getDistanceUnitSystem()), 1);
    EXPECT_TRUE(m_log.has(LEVEL_DEBUG, "display time offset 60 not sent: no engine configuration "
                                       "service"));
    EXPECT_TRUE(m_log.has(LEVEL_DEBUG, "distance unit 3 not sent: no engine configuration service"));
    EXPECT_TRUE(configurationRequests("SetDisplayTimeOffset").empty());
    EXPECT_TRUE(configurationRequests("SetConfiguration").empty());
}

TEST_F(ConfigurationTest, AppliedConfigurationAnnouncesChangedFieldsThenTheRecord) {
    RecordingObserver observer;
    m_provider.registerObserver(&observer, allProperties());

    // Date format and unit system keep their defaults, so properties 5 and 3 must be missing from
    // the announcements, even though the unit becomes MILES.
    BLConfigurationProviderImpl::ConfigurationInfos infos;
    infos.userProfile = qz::iface::mgr::com::quellor::navigation::CommonTypes::UserProfile::
        USER_PROFILE__2;
    infos.lightMode = infos::LightMode::NIGHT;
    infos.displayTimeOffset = 120;
    infos.timeFormat = infos::TimeFormat::_24HOUR;
    infos.distanceUnit = qz::iface::mgr::com::quellor::navigation::InfoTypes::DistanceUnit::MILES;
    infos.genericConfiguration = {{"k", "v"}};
    m_provider.pendingConfigurationInfos() = infos;
    // The expected order is the changed fields 1, 2 and 6, then the record as 7, and last the unit
    // as 4. The user profile causes no announcement of property 10 here; it shows up as a request
    // to the persistency client instead.
    m_provider.applyConfiguration();

    // The unit and offset of the record also reach the engine and the unit's subscribers.
    EXPECT_EQ(observer.ids(), (std::vector<int>{1, 2, 6, 7, 4}));
    EXPECT_EQ(m_provider.m_hooks, (Hooks{"persistency user 2", "unit 2"}));
    EXPECT_EQ(configurationRequests("SetDisplayTimeOffset"), (Requests{{"120"}}));
    EXPECT_EQ(configurationRequests("SetConfiguration"), (Requests{{"49=51"}}));
    EXPECT_EQ(m_provider.getUserProfile(), 2);
    EXPECT_EQ(m_provider.getGenericConfiguration().size(), 1u);
    // The input 50000 is printed as 500, so the argument counts hundredths of the unit shown.
    EXPECT_EQ(m_provider.formatDistance(50000.0), "500m");

    // The same record again: only the record itself is announced.
    observer.m_ids.clear();
    clearJournal();
    // Property 7 reports that a record was applied, not that it differs, so it comes again while
    // the engine gets no request.
    m_provider.applyConfigurationInfos(infos);
    EXPECT_EQ(observer.ids(), std::vector<int>{7});
    EXPECT_TRUE(configurationRequests("SetDisplayTimeOffset").empty());
    EXPECT_TRUE(configurationRequests("SetConfiguration").empty());

    // Without a PersistencyControl client the profile is not sent.
    m_provider.m_persistencyHeld = false;
    m_provider.m_hooks.clear();
    // A default record takes each field set above back to its initial value, so the same fields
    // count as changed once more.
    m_provider.applyConfigurationInfos(BLConfigurationProviderImpl::ConfigurationInfos());
    EXPECT_EQ(m_provider.m_hooks, Hooks{"unit 0"});
    // The ids were not cleared after the previous step: the leading 7 belongs to the repeated
    // record, the other five to this one.
    EXPECT_EQ(observer.ids(), (std::vector<int>{7, 1, 2, 6, 7, 4}));
    m_provider.deregisterObserver(&observer);
}

TEST_F(ConfigurationTest, APendingUserProfileIsAnnouncedButCountsOnlyOnceApplied) {
    RecordingObserver observer;
    m_provider.registerObserver(&observer, allProperties());
    // Observers get property 10 at once, but one that reads getUserProfile in its onUpdate still
    // sees the old profile, here 0, until the pending record is applied.
    m_provider.setPendingUserProfile(3);
    EXPECT_EQ(observer.ids(), std::vector<int>{10});
    EXPECT_EQ(m_provider.getUserProfile(), 0);
    m_provider.applyConfiguration();
    EXPECT_EQ(m_provider.getUserProfile(), 3);
    // The single entry, checked at the end, also shows that setting the pending profile alone sent
    // nothing to the persistency client.
    EXPECT_EQ(m_provider.m_hooks, Hooks{"persistency user 3"});
    m_provider.deregisterObserver(&observer);
}

TEST_F(ConfigurationTest, VehicleTypesFollowTheConfiguredOverrides) {
    // given is the value passed to the setter, stored the value the getter returns afterwards, and
    // forcedLine the line logged for an override, or null where none applies.
    struct Case {
        const char* ini;
        bool fuel;
        int32_t given;
        int32_t stored;
        const char* forcedLine;
    };
    // Fuel overrides 1 and 2 are stored as they are. Mode overrides are translated: 1 stays 1, 2
    // becomes 6 and 3 becomes 7. Fuel 3 and mode 4 are no overrides, so the given value is kept.
    const Case cases[] = {
        {"lifecycle_vehicle_fuel_type = 1", true, 7, 1, "setVehicleFuelType forcing vehicle fuel type: 1"},
        {"lifecycle_vehicle_fuel_type = 2", true, 7, 2, "setVehicleFuelType forcing vehicle fuel type: 2"},
        {"lifecycle_vehicle_fuel_type = 3", true, 7, 7, nullptr},
        {"", true, 5, 5, nullptr},
        {"lifecycle_vehicle_mode_type = 1", false, 7, 1, "setVehicleModeType forcing vehicle mode type: 1"},
        {"lifecycle_vehicle_mode_type = 2", false, 1, 6, "setVehicleModeType forcing vehicle mode type: 6"},
        {"lifecycle_vehicle_mode_type = 3", false, 1, 7, "setVehicleModeType forcing vehicle mode type: 7"},
        {"lifecycle_vehicle_mode_type = 4", false, 3, 3, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ini);
        loadConfiguration(std::string("[IVI]\n") + c.ini + "\n");
        qztest::LogCapture log;
        RecordingProvider provider;
        RecordingObserver observer;
        provider.registerObserver(&observer, allProperties());
        const int property = c.fuel ? 8 : 9;
        auto set = [&](int32_t v) {
            c.fuel ? provider.setVehicleFuelType(v) : provider.setVehicleModeType(v);
        };
        set(c.given);
        set(c.given);  // no change the second time
        // The getter runs before the ids are checked, so the single id covers it too. With fuel
        // override 1, both calls with 7 end as 1; neither the second call nor the read may
        // announce the type again.
        EXPECT_EQ(c.fuel ? provider.getVehicleFuelType() : provider.getVehicleModeType(),
                  c.stored);
        EXPECT_EQ(observer.ids(), std::vector<int>{property});
        if (c.forcedLine != nullptr) {
            EXPECT_TRUE(log.has(LEVEL_DEBUG, c.forcedLine));
        }
        provider.deregisterObserver(&observer);
    }
}

TEST_F(ConfigurationTest, AForcedVehicleTypeIsStoredAndAnnouncedOnTheFirstRead) {
    loadConfiguration("[IVI]\nlifecycle_vehicle_mode_type = 2\nlifecycle_vehicle_fuel_type = 2\n");
    RecordingObserver observer;
    m_provider.registerObserver(&observer, allProperties());
    // No setter has run: the read itself stores 6 for override 2 and announces it. The second read
    // finds the value in place and stays silent.
    EXPECT_EQ(m_provider.getVehicleModeType(), 6);
    EXPECT_EQ(m_provider.getVehicleModeType(), 6);
    EXPECT_EQ(m_provider.getVehicleFuelType(), 2);
    // The ids follow the order of the reads, mode before fuel, with one entry for each type
    // although the mode was read twice.
    EXPECT_EQ(observer.ids(), (std::vector<int>{9, 8}));

    // Without an override the getter only reads.
    loadConfiguration("");
    // A new provider is needed, because the first one has already stored the forced types.
    RecordingProvider plain;
    RecordingObserver plainObserver;
    plain.registerObserver(&plainObserver, allProperties());
    EXPECT_EQ(plain.getVehicleModeType(), 0);
    EXPECT_TRUE(plainObserver.m_ids.empty());
    plain.deregisterObserver(&plainObserver);
    m_provider.deregisterObserver(&observer);
}

TEST_F(ConfigurationTest, AnObserverRegisteredAfterTheLocaleReplyIsToldAtOnce) {
    RecordingObserver early;
    m_provider.registerObserver(&early, {bl::mgr::CONFIGURATION_PROPERTY_LOCALE});
    // Before the engine's reply there is no locale to report, so registering alone tells the
    // observer nothing.
    EXPECT_TRUE(early.m_ids.empty());
    m_provider.onGetLocale(nullptr, {"jpn", "JPN"});
    RecordingObserver late;
    m_provider.registerObserver(&late, {bl::mgr::CONFIGURATION_PROPERTY_LOCALE});
    // Both observers end with one id, reached in different ways: the early one through the reply,
    // the late one during its own registration.
    EXPECT_EQ(early.ids(), std::vector<int>{0});
    EXPECT_EQ(late.ids(), std::vector<int>{0});
    m_provider.deregisterObserver(&early);
    m_provider.deregisterObserver(&late);
}

// The handlers are called directly with null tickets, as no request was made. A failed supported
// list must not lead to a choice of market or language, so the hook list has to stay empty, and
// the locale keeps its empty texts.
TEST_F(ConfigurationTest, EngineErrorRepliesAreLoggedOnly) {
    m_provider.onGetLocaleError(nullptr);
    m_provider.onGetLocaleNotProcessed(nullptr);
    m_provider.onGetSupportedLocalesError(nullptr);
    m_provider.onGetSupportedLocalesNotProcessed(nullptr);
    m_provider.onSetLocaleError(nullptr);
    for (const char* line : {"onGetLocaleError", "onGetLocaleNotProcessed",
                             "onGetSupportedLocalesError", "onGetSupportedLocalesNotProcessed",
                             "onSetLocaleError"}) {
        EXPECT_TRUE(m_log.has(LEVEL_DEBUG, line)) << line;
    }
    EXPECT_TRUE(m_provider.getLocale().first.empty());
    EXPECT_TRUE(m_provider.m_hooks.empty());
}

}  // namespace
}  // namespace lcconfigtest
