#pragma once
// What `dodari-pak info` prints for FTL models and TEA animations.
#include <cstdint>
#include <span>
#include <string>

namespace dodari {

// True for the entries printModelInfo describes (".FTL", ".TEA", any case).
bool isModelInfoEntry(const std::string& path);

// Prints the facts of an FTL or TEA entry to standard output: the JSON object of the export
// library's model_info.h with `json`, else readable lines. Problems the reader met go to standard
// error. Returns the exit code: 0, or 1 when the entry is not a model or animation.
int printModelInfo(std::span<const std::uint8_t> bytes, const std::string& path, bool json);

} // namespace dodari
