#include "DeployInternal.h"
#include "JsonRead.h"

#include "application/Common.h"
#include "application/IManagerFactory.h"
#include "strings/StringUtils.h"
#include "strings/JsonText.h"

#include <boost/format.hpp>

#include <json/json.h>

#include <memory>
#include <sstream>

namespace qz {
namespace app {
namespace deploy {

namespace {

std::string describeDesires(const manager::DesireList& desires) {
    if (desires.empty()) return std::string();
    std::ostringstream text;
    text << " \ndesire(" << desires.size() << "):{";
    std::size_t j = 0;
    for (const auto& desire : desires) {
        if (!desire) continue;
        if (j) text << ", ";
        text << ++j << ":" << desire->kindText() << " \"" << desire->name();
        if (!desire->taste().empty()) text << "#" << desire->taste();
        text << "\"";
    }
    text << "}";
    return text.str();
}

std::string describePublications(const manager::ConjunctionList& resources) {
    if (resources.empty()) return std::string();
    std::ostringstream text;
    text << " \npublish(" << resources.size() << "):{";
    std::size_t j = 0;
    for (const auto& entry : resources) {
        if (!entry.second) continue;
        if (j) text << ", ";
        text << ++j << ":" << entry.second->kindText() << " \"" << entry.second->name();
        if (!entry.second->taste().empty()) text << "#" << entry.second->taste();
        text << "\"";
    }
    text << "}";
    return text.str();
}

}  // namespace

std::string Deploy::runCommand(const std::string& text) {
    Json::Value document;
    std::string error;
    const bool parsed = qz::base::strings::readJson(Json::CharReaderBuilder(), text, document);
    // The protocol works on an object root; whatever else was read (a broken-off array, a
    // number) gives way to an object that holds only the answer.
    if (!document.isObject()) document = Json::Value(Json::objectValue);

    if (!parsed) {
        error = "wrong json";
    } else {
        const Json::Value* command = json::member(document, "Command");
        const Json::Value* params = json::member(document, "Params");
        if (!command || !command->isString()) {
            error = "\"Command\" does not denote a string";
        } else if (!params || !params->isObject()) {
            error = "\"Params\" does not denote an object";
        } else {
            std::string agent;
            unsigned time = 0;
            json::readString(*params, "Agent", agent);
            json::readUnsigned(*params, "Time", time);
            const std::string word = base::strings::toLower(command->asString());
            if (word == "agentlogthreshold") {
                if (!m_Agents->setLogThresholdTime(agent, time, false)) error = "failure";
            } else if (word == "watchdogtimeout") {
                if (!m_Agents->setTimeout(agent, time, false)) error = "failure";
            } else {
                error = (boost::format("unknown command '%s'") % command->asString()).str() + "\n";
            }
        }
    }

    Json::Value result(Json::objectValue);
    result["Success"] = error.empty();
    result["Error"] = error;
    document["Result"] = result;
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "\t";
    return Json::writeString(writer, document) + "\n";
}

void Deploy::informationDump(bool instantiate) {
    const base::log::ContextStandard log(typeid(Deploy), "InformationDump");
    const manager::FactoryList& registry = manager::factoryRegistry();
    const int count = static_cast<int>(registry.size());
    log.debug("manager factories in current binary:%d", count);
    int i = 0;
    for (const auto& factory : registry) {
        ++i;
        if (!factory) continue;
        const std::string name = factory->getName();
        const bool internal = factory->isInternal();
        const char* kind = internal ? "simple" : "full";
        // The instance of a full factory gets a model of its own; it must outlive the instance.
        core::memory::DefaultModel model;
        std::shared_ptr<manager::Common> instance;
        bool asked = false;
        std::string desires, publications;
        try {
            if (internal) {
                if (instantiate && name != "LogFactories") {
                    asked = true;
                    instance = factory->createShared();
                }
            } else {
                asked = true;
                instance = factory->create(core::ResourcesBinder(&model, core::Agent()));
            }
            if (instance) {
                manager::DesireList desireList;
                manager::ConjunctionList resources;
                instance->declareResources(desireList);
                instance->provideResources(resources);
                desires = describeDesires(desireList);
                publications = describePublications(resources);
            }
        } catch (...) {
            instance.reset();
        }
        if (!asked || instance)
            log.debug("%s instance[%d/%d] \"%s\"%s%s", kind, i, count, name.c_str(), desires.c_str(),
                      publications.c_str());
        if (asked && !instance)
            log.error("%s instance[%d/%d] \"%s\" creation failed", kind, i, count, name.c_str());
        instance.reset();
    }
}

}  // namespace deploy
}  // namespace app
}  // namespace qz
