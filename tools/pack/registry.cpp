/*
 * Keeps makers and names in maps that registration constructors fill and the find functions read.
 * A second maker for the same key ends the process, so the result never depends on which file is
 * initialised first. Looking up an absent key gives nullptr and adds no entry.
 */
#include "tools/pack/registry.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <utility>

namespace pack {
namespace {

// Function-local statics: registrations run during static initialisation of other files.
std::map<std::pair<int, int>, ResourceMaker>& resourceMakers() {
    static std::map<std::pair<int, int>, ResourceMaker> makers;
    return makers;
}
std::map<std::pair<int, int>, const char*>& resourceNames() {
    static std::map<std::pair<int, int>, const char*> names;
    return names;
}
std::map<int, ResourceMaker>& moduleMakers() {
    static std::map<int, ResourceMaker> makers;
    return makers;
}

}  // namespace

ResourceRegistration::ResourceRegistration(PackId pack, int index, const char* name, ResourceMaker make) {
    // emplace leaves an existing entry alone and reports false, so a second maker for part one's
    // index 2 is caught here instead of being silently dropped.
    auto [it, inserted] = resourceMakers().emplace(std::pair{static_cast<int>(pack), index}, make);
    if (!inserted) {
        std::fprintf(stderr, "kalmora-pack: two generators for pack %d resource %d (%s)\n",
                     static_cast<int>(pack), index, name);
        std::abort();
    }
    // Reached only for a new key, so both maps hold the same slots. Only the pointer is kept: the
    // text must outlive the map, as a string literal does.
    resourceNames()[{static_cast<int>(pack), index}] = name;
}

ModuleRegistration::ModuleRegistration(PackId pack, ResourceMaker make) {
    if (!moduleMakers().emplace(static_cast<int>(pack), make).second) {
        std::fprintf(stderr, "kalmora-pack: two music modules for pack %d\n", static_cast<int>(pack));
        std::abort();
    }
}

ResourceMaker findResourceMaker(PackId pack, int index) {
    auto it = resourceMakers().find({static_cast<int>(pack), index});
    return it == resourceMakers().end() ? nullptr : it->second;
}

ResourceMaker findModuleMaker(PackId pack) {
    auto it = moduleMakers().find(static_cast<int>(pack));
    return it == moduleMakers().end() ? nullptr : it->second;
}

const char* findResourceName(PackId pack, int index) {
    auto it = resourceNames().find({static_cast<int>(pack), index});
    return it == resourceNames().end() ? nullptr : it->second;
}

}  // namespace pack
