#include "ConfigLog.h"
#include "ConfigTestSupport.h"
#include "config/ConfigurationImpl.h"
#include "config/SecretSettings.h"

#include "qztest/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>
#include <vector>

namespace qz {
namespace base {
namespace config {
namespace {

using test::Arguments;
using test::LogCapture;
using test::elementsOf;
using Elements = std::vector<std::string>;

TEST(ConfigCommandLine, OptionsAddressSectionsAppendAndDefaultToTrue) {
    LogCapture log;
    ConfigurationImpl configuration;
    Arguments args({"prog", "--a.b=1", "x", "--c", "--d+=2", "--d+=3"});
    configuration.parseCommandLine(args.argc(), args.argv());

    EXPECT_EQ(Elements{"1"}, elementsOf(configuration, "a", "b"));
    EXPECT_EQ(Elements{"true"}, elementsOf(configuration, "main", "c"));
    EXPECT_EQ((Elements{"2", "3"}), elementsOf(configuration, "main", "d"));
    EXPECT_EQ(1u, log.count(detail::LOG_WARN, "skipping invalid command line option: 'x'"))
        << log.all();
    EXPECT_EQ(1u, log.count(detail::LOG_WARN)) << log.all();
}

struct OptionCase {
    const char* name;
    std::vector<std::string> arguments;
    std::string section;
    std::string key;
    Elements expected;
};

TEST(ConfigCommandLine, EachOptionFormStoresItsValue) {
    ::setenv("QZ_CONFIG_TEST_VAR", "/opt/qz", 1);
    const OptionCase cases[] = {
        {"later plain option wins", {"p", "--k=1", "--k=2"}, "main", "k", {"2"}},
        {"question mark is ordinary", {"p", "--k?=1"}, "main", "k?", {"1"}},
        {"conditional form does not exist", {"p", "--k=?x"}, "main", "k", {"?x"}},
        {"value keeps trailing blanks", {"p", "--k=v  "}, "main", "k", {"v  "}},
        {"value loses leading blanks", {"p", "--k=  v"}, "main", "k", {"v"}},
        {"value split at first equals", {"p", "--k=a=b"}, "main", "k", {"a=b"}},
        {"empty value", {"p", "--k="}, "main", "k", {""}},
        {"empty argument ignored", {"p", "", "--k=1"}, "main", "k", {"1"}},
        {"single dash skipped", {"p", "-k=1"}, "main", "k", {"<missing>"}},
        {"dotted section", {"p", "--x.y.z=1"}, "x.y", "z", {"1"}},
        {"environment expanded", {"p", "--k=%QZ_CONFIG_TEST_VAR%/x"}, "main", "k", {"/opt/qz/x"}},
        {"reference to earlier option", {"p", "--net.port=80", "--k=${net.port}"}, "main", "k",
         {"80"}},
        {"unresolved reference stored anyway", {"p", "--k=${net.none}"}, "main", "k", {""}},
        {"append then plain", {"p", "--k+=1", "--k+=2", "--k=3"}, "main", "k", {"3"}},
        {"section names ignore case", {"p", "--NET.port=1", "--net.host=h"}, "Net", "port", {"1"}},
    };
    for (const OptionCase& c : cases) {
        SCOPED_TRACE(c.name);
        ConfigurationImpl configuration;
        Arguments args(c.arguments);
        configuration.parseCommandLine(args.argc(), args.argv());
        EXPECT_EQ(c.expected, elementsOf(configuration, c.section, c.key));
    }
    ::unsetenv("QZ_CONFIG_TEST_VAR");
}

// The values of secret settings never reach a log line, in any form of argument; the store
// keeps them.
TEST(ConfigCommandLine, SecretValuesNeverReachTheLog) {
    struct MaskCase {
        std::vector<std::string> arguments;
        std::vector<std::string> shown;
    };
    const MaskCase cases[] = {
        {{"--https.proxy_password=pw1", "--https.proxy=host:8080"},
         {"--https.proxy_password=***", "--https.proxy=host:8080"}},
        {{"--TPEG.tpeg_appcode+=pw2", "--TPEG.tpeg_appid=pw3", "--TPEG.tpeg_proxy_name=pw4"},
         {"--TPEG.tpeg_appcode+=***", "--TPEG.tpeg_appid=***", "--TPEG.tpeg_proxy_name=***"}},
        {{"--vorel.dbupdate_incremental_key=pw5", "--vorel.dbupdate_export_public_key=pub.pem"},
         {"--vorel.dbupdate_incremental_key=***", "--vorel.dbupdate_export_public_key=pub.pem"}},
        {{"--NaviCloud.Bearer_Token=pw6", "-api_key=pw7", "--secret?=pw8"},
         {"--NaviCloud.Bearer_Token=***", "-api_key=***", "--secret?=***"}},
        // A value given apart from its key, and a key without one before an option.
        {{"--https.proxy_password", "pw9", "--token", "--k=v"},
         {"--https.proxy_password", "***", "--token", "--k=v"}},
        // Arguments handed on to another program, as values of a setting.
        {{"--IVI.dbupdates_arguments+=--vorel.dbupdate_incremental_passwd=pw3",
          "--IVI.pos_arguments+=--first", "--IVI.pos_arguments+=-x=--appid=pw4"},
         {"--IVI.dbupdates_arguments+=--vorel.dbupdate_incremental_passwd=***",
          "--IVI.pos_arguments+=--first", "--IVI.pos_arguments+=-x=--appid=***"}},
        // A list's secret option with its value as the next element of the same list, another
        // list between them; an option named like a secret that has a value of its own.
        {{"--IVI.pos_arguments+=--proxy-password", "--other.list+=kept",
          "--IVI.pos_arguments+=pw5", "--IVI.pos_arguments+=--next"},
         {"--IVI.pos_arguments+=--proxy-password", "--other.list+=kept",
          "--IVI.pos_arguments+=***", "--IVI.pos_arguments+=--next"}},
        {{"--IVI.pos_arguments+=-token", "--IVI.pos_arguments+=--token=pw6",
          "--IVI.pos_arguments+=--plain"},
         {"--IVI.pos_arguments+=-token", "--IVI.pos_arguments+=***",
          "--IVI.pos_arguments+=--plain"}},
        // The user information of URLs, in a value, a list element and a bare argument.
        {{"--NaviCloud.profile_service_url=https://user:pw7@host:8443/p?q=1",
          "--IVI.pos_arguments+=--url=ftp://pw8@h", "http://u:pw9@h2", "--plain=http://host/@x"},
         {"--NaviCloud.profile_service_url=https://***@host:8443/p?q=1",
          "--IVI.pos_arguments+=--url=ftp://***@h", "http://***@h2", "--plain=http://host/@x"}},
    };
    for (const MaskCase& c : cases) {
        EXPECT_EQ(c.shown, maskedArguments(c.arguments));

        LogCapture log;
        ConfigurationImpl configuration;
        std::vector<std::string> twice{"prog"};
        for (int round = 0; round < 2; ++round)
            twice.insert(twice.end(), c.arguments.begin(), c.arguments.end());
        Arguments args(twice);
        configuration.parseCommandLine(args.argc(), args.argv());
        configuration.dump(true);
        const std::string logged = log.all();
        for (int n = 1; n <= 9; ++n)
            EXPECT_EQ(logged.find("pw" + std::to_string(n)), std::string::npos) << logged;
    }
    ConfigurationImpl configuration;
    Arguments args({"prog", "--https.proxy_password=pw1"});
    configuration.parseCommandLine(args.argc(), args.argv());
    EXPECT_EQ(Elements{"pw1"}, elementsOf(configuration, "https", "proxy_password"));
}

// Every form a secret takes in a text, masked by the one rule every log line of arguments and
// configuration uses; what only looks like one is kept.
TEST(ConfigCommandLine, EveryFormOfASecretInATextIsMasked) {
    struct Case {
        const char* form;
        std::string text;
        std::string shown;
    };
    const Case cases[] = {
        {"URL user", "https://user:pw1@host:8443/p", "https://***@host:8443/p"},
        {"user without a scheme", "u:pw2@proxy:3128", "***@proxy:3128"},
        {"user without a scheme, in an argument list", "--a=1 --proxy=u:pw3@proxy:3128 -v",
         "--a=1 --proxy=***@proxy:3128 -v"},
        {"user with '@' in the password", "u:p@pw4@proxy", "***@proxy"},
        {"access_token", "https://h/p?access_token=pw5&x=1", "https://h/p?access_token=***&x=1"},
        {"token after another parameter", "/p?a=1&token=pw6#f", "/p?a=1&token=***#f"},
        {"key", "h/p?KEY=pw7", "h/p?KEY=***"},
        {"password, quoted", "'http://h/?password=pw8' next", "'http://h/?password=***' next"},
        {"all at once", "u:pw9@h http://x:pw9@h?token=pw9&key=pw9",
         "***@h http://***@h?token=***&key=***"},
        {"an e-mail address", "mail user@example.org", "mail user@example.org"},
        {"'@' in a URL's path", "http://host/@x:y", "http://host/@x:y"},
        {"parameters by the key rule", "/p?monkey=1&keys=2&tokens_left=3", "/p?monkey=1&keys=2&tokens_left=***"},
        {"host and port", "host:8080", "host:8080"},
        {"password holding '=' (base64)", "u:cGFzcw==@proxy:3128", "***@proxy:3128"},
        {"password holding ';', in an option", "--proxy=u:pw;x@proxy -v", "--proxy=***@proxy -v"},
        {"password holding '\"'", "\"u:pw\"x@proxy\"", "\"***@proxy\""},
        {"password holding '/'", "u:pw/x@proxy https://u:pw/x@host/p", "***@proxy https://***@host/p"},
        {"a port, then '@' in the path", "http://host:8080/@x:y", "http://host:8080/@x:y"},
        {"access_token in a fragment", "https://h/cb#access_token=pw&type=bearer",
         "https://h/cb#access_token=***&type=bearer"},
        {"token after ';'", "/p;token=pw;v=1", "/p;token=***;v=1"},
        {"Bearer", "--auth=Bearer pw.x-y 'Authorization: Bearer pw'",
         "--auth=Bearer *** 'Authorization: Bearer ***'"},
        {"a password option, its value apart", "prog -p pw --password pw --next -v x",
         "prog -p *** --password *** --next -v x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        EXPECT_EQ(c.shown, qz::base::config::maskedUrls(c.text));
    }
    // The same rule in arguments and settings' values.
    EXPECT_EQ((Elements{"--IVI.pos_arguments+=--proxy=***@proxy:3128", "--u=h/?token=***"}),
              maskedArguments({"--IVI.pos_arguments+=--proxy=u:pw1@proxy:3128", "--u=h/?token=pw2"}));
    EXPECT_EQ("***@proxy:3128", qz::base::config::maskedValue("proxy", "u:pw1@proxy:3128"));
    EXPECT_EQ((Elements{"--auth=Bearer ***", "-p", "***", "--IVI.pos_arguments+=-p",
                        "--IVI.pos_arguments+=***"}),
              maskedArguments({"--auth=Bearer pw3", "-p", "pw4", "--IVI.pos_arguments+=-p",
                               "--IVI.pos_arguments+=pw5"}));
}

TEST(ConfigCommandLine, NullOrEmptyArgumentVectorsAreHarmless) {
    ConfigurationImpl configuration;
    configuration.parseCommandLine(0, nullptr);
    char program[] = "prog";
    char* withNull[] = {program, nullptr, nullptr};
    configuration.parseCommandLine(3, withNull);
    EXPECT_EQ(1u, configuration.sectionCount());
}

TEST(ConfigCommandLine, FilesLoadAtTheirPositionSoLaterOptionsOverrideThem) {
    qztest::TempDir dir;
    dir.write("a.ini", "k = file\nfrom_a = 1\n");
    dir.write("b.ini", "from_b = 1\n");
    dir.write("c.ini", "from_c = 1\n");
    dir.write("d.ini", "from_d = 1\n");
    dir.write("e.bin", test::scramble("from_e = 1\n"));
    ConfigurationImpl configuration;
    Arguments args({"prog", "--k=before", "--config+=" + dir.file("a.ini"), "--after=1",
                    "--config=" + dir.file("b.ini"), "--include=" + dir.file("c.ini"),
                    "--main.config=" + dir.file("d.ini"), "--bincfg=" + dir.file("e.bin")});
    configuration.parseCommandLine(args.argc(), args.argv());
    EXPECT_EQ(Elements{"file"}, elementsOf(configuration, "main", "k"));
    for (const char* key : {"from_a", "from_b", "from_c", "from_d", "from_e", "after"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(Elements{"1"}, elementsOf(configuration, "main", key));
    }

    ConfigurationImpl overridden;
    Arguments later({"prog", "--config+=" + dir.file("a.ini"), "--k=after"});
    overridden.parseCommandLine(later.argc(), later.argv());
    EXPECT_EQ(Elements{"after"}, elementsOf(overridden, "main", "k"));
}

TEST(ConfigCommandLine, RelativeConfigOptionIsRelativeToTheWorkingDirectory) {
    qztest::TempDir dir;
    dir.write("rel.ini", "relative = yes\nconfig = sub/next.ini\n");
    dir.write("sub/next.ini", "next = yes\ninclude = ../last.ini\n");
    dir.write("last.ini", "last = yes\n");
    char previous[4096];
    ASSERT_NE(nullptr, ::getcwd(previous, sizeof(previous)));
    ASSERT_EQ(0, ::chdir(dir.path().c_str()));
    ConfigurationImpl configuration;
    Arguments args({"prog", "--config+=rel.ini"});
    configuration.parseCommandLine(args.argc(), args.argv());
    ASSERT_EQ(0, ::chdir(previous));
    EXPECT_EQ(Elements{"yes"}, elementsOf(configuration, "main", "relative"));
    EXPECT_EQ(Elements{"yes"}, elementsOf(configuration, "main", "next"));
    EXPECT_EQ(Elements{"yes"}, elementsOf(configuration, "main", "last"));
}

}  // namespace
}  // namespace config
}  // namespace base
}  // namespace qz
