#pragma once
// Builds FTL models out of boxes and quads: the sample game's characters and props.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "render3d/ftl_format.h"

namespace dodari::sample {

class MeshBuilder {
public:
    MeshBuilder();

    // Index of the texture with that archive path, added on first use.
    int texture(const std::string& path);
    // A vertex no face uses: a joint that a group turns about or a named point marks.
    int point(const TVector3& position);
    // A box between two corners: 8 vertices, two triangles per side, each side mapped on the
    // whole texture. The bottom side (largest y: y grows downwards) gets bottomTexture, which may
    // be -1 (untextured). Returns the vertex indices.
    std::vector<int> box(const TVector3& min, const TVector3& max, int texture, int bottomTexture);
    // A flat quad through four corners in order, with one transparency value on both triangles.
    std::vector<int> quad(const std::array<TVector3, 4>& corners, int texture, float transparency);

    void group(const std::string& name, int origin, const std::vector<int>& indices);
    void namedPoint(const std::string& name, int vertex);
    void selection(const std::string& name, const std::vector<int>& indices);

    // Moves every vertex by d (a model built in place, then shifted).
    void shift(const TVector3& d);

    const TFtlModel& model() const { return model_; }
    std::vector<std::uint8_t> bytes() const;

private:
    int vertex(const TVector3& position, const TVector3& normal);
    void triangle(int a, int b, int c, int texture, const std::array<float, 3>& u, const std::array<float, 3>& v,
                  float transparency);
    void quadFaces(int a, int b, int c, int d, int texture, float transparency);

    TFtlModel model_;
};

// Concatenates index lists.
std::vector<int> join(std::initializer_list<std::vector<int>> lists);

} // namespace dodari::sample
