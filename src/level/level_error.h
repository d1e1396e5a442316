#pragma once
// A level could not be loaded. The message names the file (its catalogue path) and the problem.
#include <stdexcept>
#include <string>

namespace dodari {

class LevelError : public std::runtime_error {
public:
    explicit LevelError(const std::string& message) : std::runtime_error(message) {}
    LevelError(const std::string& file, const std::string& problem) : std::runtime_error(file + ": " + problem) {}
};

} // namespace dodari
