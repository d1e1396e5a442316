#pragma once
#include <stdexcept>
#include <string>

namespace dodari {

// A script could not be loaded or edited; the message names the script and the problem.
class ScriptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace dodari
