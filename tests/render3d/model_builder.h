#pragma once
// Small FTL models built in code for the render3d tests.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "render3d/ftl_format.h"
#include "render3d/t3d_object.h"

namespace dodari::test {

TFtlVertex Vertex(float x, float y, float z, TVector3 normal = {0.0f, 0.0f, -1.0f});
TFtlFace Face(std::uint16_t a, std::uint16_t b, std::uint16_t c, std::int16_t texture = 0, float transval = 0.0f);
TFtlTextureName Texture(const std::string& path);
TFtlGroup Group(const std::string& name, std::int32_t origin, std::vector<std::int32_t> indices);
TFtlNamedPoint NamedPoint(const std::string& name, std::int32_t vertex);
TFtlSelection Selection(const std::string& name, std::vector<std::int32_t> indices);

// Fills every unexamined byte of the model with a recognisable pattern.
void FillUnexamined(TFtlModel& model, std::uint8_t seed);

// Writes the model and loads it into object (LoadFromStream + Prepare).
void LoadModel(T3DObject& object, const TFtlModel& model,
               const std::string& path = "GRAPH\\obj3d\\interactive\\test\\test.ftl");

} // namespace dodari::test
