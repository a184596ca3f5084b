/*
 * Runs nm over each layer's archive and reports the symbols a library takes from one of higher
 * rank. checkLinks reads all the archives first, so that a provider is known wherever it stands in
 * the list, and then compares the ranks for each needed symbol. A failing nm ends the check with
 * an exception.
 */
#include "link_rules.h"

#include <cstdio>
#include <map>
#include <set>
#include <stdexcept>

namespace house {

namespace {

struct Symbols {
    std::set<std::string> defined;  // strong definitions only
    std::set<std::string> needed;
};

// "name TYPE value size" lines of `nm -P`; a line ending in ':' names a
// member of the archive.
Symbols readSymbols(const std::string& nm, const std::string& archive) {
    const std::string command = "'" + nm + "' -P -g '" + archive + "' 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) throw std::runtime_error("cannot run " + nm);
    Symbols symbols;
    char line[8192];
    while (std::fgets(line, sizeof line, pipe)) {
        std::string text = line;
        const std::size_t blank = text.find(' ');
        if (blank == std::string::npos || blank + 1 >= text.size()) continue;
        const std::string name = text.substr(0, blank);
        const char type = text[blank + 1];
        if (type == 'U') symbols.needed.insert(name);
        else if (type == 'T' || type == 'D' || type == 'B' || type == 'R') symbols.defined.insert(name);
    }
    // nm's own messages are discarded, so its exit status is what tells an unreadable archive from
    // one without symbols.
    if (::pclose(pipe) != 0) throw std::runtime_error(nm + " cannot read " + archive);
    return symbols;
}

}  // namespace

std::vector<LinkViolation> checkLinks(const std::string& nm, const std::vector<LayerLibrary>& libraries) {
    std::vector<Symbols> symbols;
    std::map<std::string, std::size_t> definedIn;
    for (std::size_t at = 0; at < libraries.size(); ++at) {
        symbols.push_back(readSymbols(nm, libraries[at].archive));
        for (const std::string& name : symbols.back().defined) definedIn.emplace(name, at);
    }
    std::vector<LinkViolation> violations;
    for (std::size_t at = 0; at < libraries.size(); ++at) {
        for (const std::string& name : symbols[at].needed) {
            // One object file of the archive needs what another one in it defines.
            if (symbols[at].defined.count(name)) continue;
            const auto provider = definedIn.find(name);
            // Passes over symbols that no listed library defines, such as the C library's, and
            // those from an equal or lower rank.
            if (provider == definedIn.end() || libraries[provider->second].rank <= libraries[at].rank) continue;
            violations.push_back({libraries[at].archive, libraries[provider->second].archive, name});
        }
    }
    return violations;
}

}  // namespace house
