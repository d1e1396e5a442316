#pragma once
// Names and script paths of a level's placed objects, derived from their object paths.
#include <cstdint>
#include <string>

namespace dodari {

// The object path upper-cased, reduced to its file name without extension, "_", and the last four
// characters of "0000" + the instance number: "...\human_base.teo", 182 -> "HUMAN_BASE_0182".
std::string LevelObjectName(const std::string& objectPath, std::int32_t instance);

// The instance script: the object's folder (from its first "GRAPH\" on), the object name as a
// folder, and the object's file name with ".ASL":
// "C:\GAME\GRAPH\OBJ3D\NPC\HUMAN_BASE\HUMAN_BASE.TEO" -> "GRAPH\OBJ3D\NPC\HUMAN_BASE\HUMAN_BASE_0182\HUMAN_BASE.ASL".
std::string LevelInstanceScriptPath(const std::string& objectPath, const std::string& objectName);

// The same path without its last folder (the instance folder): the class script.
std::string LevelClassScriptPath(const std::string& instanceScriptPath);

} // namespace dodari
