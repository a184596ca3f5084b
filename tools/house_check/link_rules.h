#pragma once
// The house rule at link time: a layer's library may need a definition
// only from its own layer or a lower one. A function declared in a low
// layer and defined only above it (found by the linker, seen by no
// include) breaks the layers as an upward include does.
#include <string>
#include <vector>

namespace house {

struct LayerLibrary {
    int rank = 0;          // the layer's place, bottom 0
    std::string archive;   // the library's static archive
};

struct LinkViolation {
    std::string user;      // the archive that needs the definition
    std::string provider;  // the archive above it that has it
    std::string symbol;
};

// The definitions each library needs from a library of a higher rank,
// read with `nm`. Weak definitions (inline functions, templates) are
// everyone's and count for no library.
std::vector<LinkViolation> checkLinks(const std::string& nm, const std::vector<LayerLibrary>& libraries);

}  // namespace house
