#pragma once

#include <string>

// Checks a shared object's file before the loader maps it: every segment
// its program headers ask to be loaded must lie within the file. The loader
// maps a segment that reaches past the end of a truncated file all the
// same, and the process then dies of a bus error on its first touch; this
// check turns that into a reason the app can show.
class ElfSegments {
public:
    // Empty if the file's loadable segments lie within it, or if it is no
    // ELF file this can read (the loader then gives its own reason); else
    // what is wrong, naming the path.
    static std::string damage(const std::string& path);
};
