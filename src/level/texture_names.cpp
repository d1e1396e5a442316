/*
 * Gives each distinct provider key a number from 1 upward, returning the earlier number for a
 * repeated key. Blank paths, and with a catalogue any key it lacks, give 0 and use up no number.
 */
#include "level/texture_names.h"

#include "archive/catalogue.h"
#include "render3d/tex_provider.h"

namespace dodari {

std::uint32_t TTextureNames::GetTexture(const std::string& path)
{
    if (path.find_first_not_of(" \t") == std::string::npos)
        return 0;
    const std::string key = TTexProvider::TextureKey(path);
    if (auto it = names_.find(key); it != names_.end())
        return it->second;
    if (catalogue_ && !catalogue_->FindNodeByPath(key))
        return 0;
    const auto name = static_cast<std::uint32_t>(names_.size() + 1);
    names_.emplace(key, name);
    return name;
}

} // namespace dodari
