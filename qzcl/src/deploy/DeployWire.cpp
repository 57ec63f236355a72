/*
 * Connects the managers of a deployment with the resources they ask for, and holds the jobs that
 * the agents run at start and finish. wire() first collects what all managers provide, then goes
 * through each manager's desires, resolves them from agents, script parameters, the deployment
 * itself or other managers, and lets the manager connect. Provider and consumer meet by text:
 * qualify() turns both sides' names into qualified names through their role entries, and equal
 * names match. The jobs in detail set the booted and finished flags that the stop waits for.
 */
#include "DeployInternal.h"

#include "application/Common.h"
#include "core/Thread.h"

#include <cctype>
#include <chrono>
#include <stdexcept>

namespace qz {
namespace app {
namespace deploy {

// Compiles each pattern once. A pattern that does not compile is stored as a null entry, so later
// uses throw the same kind of error without another attempt. The reference points into the cache
// and is valid as long as its entry.
const boost::regex& Deploy::RegexCache::get(const std::string& pattern) {
    auto it = m_Compiled.find(pattern);
    if (it == m_Compiled.end()) {
        std::shared_ptr<const boost::regex> compiled;
        try {
            compiled = std::make_shared<const boost::regex>(pattern, boost::regex::perl);
        } catch (const boost::regex_error&) {
        }
        it = m_Compiled.emplace(pattern, compiled).first;
    }
    if (!it->second) throw boost::regex_error(boost::regex_constants::error_bad_pattern);
    return *it->second;
}

// Builds the name under which a resource is offered or wanted. The first entry whose pattern
// matches decides; without a match the result is the name plus "#" and the taste, if there is one.
std::string Deploy::qualify(const std::string& name, const std::string& taste,
                            const std::vector<RoleEntry>& entries) {
    const std::string plain = taste.empty() ? name : name + "#" + taste;
    if (entries.empty()) return plain;

    // Platforms spell type names with a "class " prefix or with length digits in front; roles
    // are written against the bare name.
    std::string subject = plain;
    // Only the text used for matching is shortened: "class Foo" and "3Foo" are both matched as
    // "Foo", while the result keeps the name as it was passed in.
    if (subject.compare(0, 6, "class ") == 0) {
        subject.erase(0, 6);
    } else {
        std::size_t digits = 0;
        // The cast is needed because isdigit is undefined for negative char values.
        while (digits < subject.size() && std::isdigit(static_cast<unsigned char>(subject[digits])))
            ++digits;
        subject.erase(0, digits);
    }

    for (const RoleEntry& entry : entries) {
        bool match = false;
        try {
            // The pattern must cover the whole subject, taste included: "Foo" does not match
            // "Foo#a", "Foo.*" does.
            match = boost::regex_match(subject, m_Regexes->get(entry.m_Pattern));
        } catch (const std::exception&) {
            m_Log.error("exception searching '%s' with regex '%s' ", subject.c_str(),
                        entry.m_Pattern.c_str());
            // A bad pattern costs only its own entry; the later ones are still tried.
            continue;
        }
        if (!match) continue;
        std::string qualified = entry.m_RoleName.empty() ? std::string() : entry.m_RoleName + "::";
        qualified += name;
        // An entry's taste replaces the resource's and is appended as written, so it has to bring
        // its own "#". One that starts with "# " removes the taste. For name "Foo", taste "b" and
        // role "R": entry taste "#x" gives "R::Foo#x", "# " gives "R::Foo", and an empty one keeps
        // "R::Foo#b".
        if (!entry.m_Taste.empty()) {
            if (entry.m_Taste.compare(0, 2, "# ") != 0) qualified += entry.m_Taste;
        } else if (!taste.empty()) {
            qualified += "#" + taste;
        }
        return qualified;
    }
    return plain;
}

// Own records come before those of the parent chain, so in wire() a provider of this deployment
// wins over an inherited one. The pointers refer to the stored records, which must stay in place
// while the list is used.
void Deploy::candidates(std::vector<const DeployInfo*>& out) const {
    for (const DeployInfo& record : m_Instances) out.push_back(&record);
    if (m_Parent) m_Parent->candidates(out);
}

// Returns false when at least one manager could not connect, but still goes through all of them so
// that the log shows every problem. An unresolved desire alone does not fail the wiring; the
// manager's connectResources() decides.
bool Deploy::wire() {
    bool result = true;

    // A pass of its own: everything has to be provided before the first desire is looked up, or a
    // manager could not use one that stands later in the script.
    for (DeployInfo& record : m_Instances) {
        if (!record.m_Manager) continue;
        try {
            record.m_Manager->provideResources(record.m_Provided);
        } catch (...) {
            m_Log.error("provide resources of %s failed", record.description(true).c_str());
        }
    }

    std::vector<const DeployInfo*> candidateList;
    candidates(candidateList);
    const std::string deployName = name();
    double total = 0;

    for (DeployInfo& record : m_Instances) {
        const auto begin = std::chrono::steady_clock::now();
        const std::string detailed = record.description(true);
        if (record.m_Manager) {
            try {
                record.m_Manager->declareResources(record.m_Desires);
            } catch (...) {
                // Desires declared before the exception are still served below.
                m_Log.error("declare resources of %s failed", detailed.c_str());
            }
            for (const auto& desire : record.m_Desires) {
                if (!desire) continue;
                const std::string kind = desire->kindText();
                if (auto* agentNature = dynamic_cast<manager::Desire::AgentNature*>(desire.get())) {
                    const core::Agent agent = m_Agents->getAgent(
                        desire->name(), m_Settings.m_WorkerAgentTimeout, agentNature->threadCount());
                    // Each entry added to m_Resolved here and below gets its origin in m_Sources
                    // at the same position, so the two must be extended together.
                    record.m_Resolved.emplace_back(
                        desire->name(), std::make_shared<manager::AgentConjunction>(desire->name(), agent));
                    record.m_Sources.push_back("AgentProvider");
                    continue;
                }
                if (dynamic_cast<manager::Desire::StringNature*>(desire.get())) {
                    bool found = false;
                    std::string value;
                    // "Alias" is answered by the record's alias, even an empty one; a script
                    // parameter of that name is not consulted.
                    if (desire->name() == "Alias") {
                        value = record.m_Alias;
                        found = true;
                    } else {
                        auto it = record.m_Parameters.find(desire->name());
                        if (it != record.m_Parameters.end()) {
                            value = it->second;
                            found = true;
                        }
                    }
                    if (found) {
                        record.m_Resolved.emplace_back(
                            desire->name(), std::make_shared<manager::StringConjunction>(desire->name(), value));
                        record.m_Sources.push_back("Deployment");
                    } else {
                        record.m_Unresolved.push_back(desire);
                        if (desire->isRequired() && !desire->isAbsenceExpected())
                            m_Log.error("Desired '%s' %s '%s' not available", detailed.c_str(),
                                        kind.c_str(), desire->name().c_str());
                        else
                            m_Log.warn("Desired '%s' %s '%s' not available", detailed.c_str(),
                                       kind.c_str(), desire->name().c_str());
                    }
                    continue;
                }
                // The deployment offers itself under its plain name, ahead of any role or
                // provider. The conjunction does not own it.
                if (desire->name() == deployName) {
                    record.m_Resolved.emplace_back(deployName,
                                                   manager::PointerConjunction<Deploy>::unowned(
                                                       this, std::string(), deployName));
                    record.m_Sources.push_back(deployName);
                    continue;
                }

                // The consumer's side goes through its import roles, the provider's below through
                // its export roles. If both map "Foo" to role "left", both become "left::Foo" and
                // match.
                const std::string wanted = qualify(desire->name(), desire->taste(), record.m_Imports);
                desire->setQualifiedName(wanted);
                std::vector<std::pair<const DeployInfo*, const manager::ConjunctionList::value_type*>> matches;
                for (const DeployInfo* candidate : candidateList) {
                    // Compares names rather than records: this keeps a manager from being served
                    // by itself, and also passes over a parent's record of the same name.
                    if (candidate->m_Name == record.m_Name) continue;
                    for (const auto& entry : candidate->m_Provided) {
                        if (!entry.second) continue;
                        // Each resource is qualified once, by the first desire that looks at it;
                        // an alias its publisher set itself is used as it is.
                        if (entry.second->alias().empty())
                            entry.second->setAlias(
                                qualify(entry.first, entry.second->taste(), candidate->m_Exports));
                        if (entry.second->alias() == wanted) matches.emplace_back(candidate, &entry);
                    }
                }
                if (matches.empty()) {
                    record.m_Unresolved.push_back(desire);
                    if (desire->isRequired() && !desire->isAbsenceExpected())
                        m_Log.error("Desired '%s' %s '%s' not available", detailed.c_str(), kind.c_str(),
                                    wanted.c_str());
                    else
                        m_Log.warn("Desired '%s' %s '%s' not available", detailed.c_str(), kind.c_str(),
                                   wanted.c_str());
                    continue;
                }
                // Copies the entry, so consumer and provider share one resource object.
                record.m_Resolved.push_back(*matches.front().second);
                record.m_Sources.push_back(matches.front().first->description(false));
                if (matches.size() > 1) {
                    // Served by the first match in script order; the start goes on, and the
                    // deployment record counts every match.
                    for (const auto& match : matches) {
                        ++record.m_Ambiguous;
                        m_Log.error("Desired '%s' %s '%s' ambiguous '%s'", detailed.c_str(), kind.c_str(),
                                    wanted.c_str(), match.first->description(true).c_str());
                    }
                }
            }

            // Stays false when connectResources() throws, so an exception counts like a refusal.
            bool wired = false;
            try {
                wired = record.m_Manager->connectResources(record);
            } catch (...) {
                m_Log.error("connect resources of %s failed", detailed.c_str());
            }
            record.m_Wired = wired;
            if (!wired) {
                m_Log.error("assign incomplete: %s", detailed.c_str());
                result = false;
            }
        }
        // Covers declaring, resolving and connecting of this record; the providing pass above is
        // not in it.
        record.m_WireTimeMs =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
        m_Log.debug("%s took %lf ms to wire", detailed.c_str(), record.m_WireTimeMs);
        total += record.m_WireTimeMs;
    }

    // Records without a manager count too, so they lower the average; an empty deployment reports
    // 0 instead of dividing by zero.
    const int count = static_cast<int>(m_Instances.size());
    m_Log.debug("%d instances took %lf ms to wire, %lf ms on average.", count, total,
                count ? total / count : 0.0);
    return result;
}

namespace detail {

// Sleeps on the thread that runs the job. A discarded job or a delay of 0 returns at once without
// logging.
void StartupDelay::operator()(bool run) const {
    if (!run || m_Milliseconds == 0) return;
    m_Log.verbose("%s StartupDelay %d", m_Agent.c_str(), static_cast<int>(m_Milliseconds));
    core::thread::sleepMs(m_Milliseconds);
    m_Log.debug("%s StartupDelay %d over", m_Agent.c_str(), static_cast<int>(m_Milliseconds));
}

void CallStart::operator()(bool run) const {
    if (!run) return;
    try {
        m_Manager->start();
    } catch (const std::exception& e) {
        m_Log.error("start of %s failed: %s", m_Name.c_str(), e.what());
    } catch (...) {
        m_Log.error("start of %s failed", m_Name.c_str());
    }
    // Set after a failed start as well: finish() waits for this flag and would otherwise run into
    // its time-out. A discarded job leaves it unset.
    m_Manager->setBooted(true);
}

void CallFinish::operator()(bool run) const {
    if (!run) return;
    try {
        m_Manager->finish();
    } catch (const std::exception& e) {
        m_Log.error("finish of %s failed: %s", m_Name.c_str(), e.what());
    } catch (...) {
        m_Log.error("finish of %s failed", m_Name.c_str());
    }
    // Set even if finish() threw, because drain() asks no manager whether it is drained until all
    // have this flag.
    m_Manager->setFinished(true);
}

void LogDeploy::operator()(bool run) const {
    if (run) m_Deploy->logDeploy(m_Result, m_Records, m_FileName);
}

}  // namespace detail
}  // namespace deploy
}  // namespace app
}  // namespace qz
