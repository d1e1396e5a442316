#pragma once
// Points and directions in model, level and view space. Plain single-precision values; every
// operation returns a fresh value, so no result can alias an operand.
namespace dodari {

struct TVector3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    friend bool operator==(const TVector3&, const TVector3&) = default;
};

float VecLength(float x, float y, float z);
float VecLength(const TVector3& a);
TVector3 VecCross(const TVector3& a, const TVector3& b);
TVector3 VecScale(const TVector3& a, float s);
// The vector from a to b (b - a). Mind the order: VecSub(a, b) is the opposite.
TVector3 VecDelta(const TVector3& a, const TVector3& b);
TVector3 VecSub(const TVector3& a, const TVector3& b);
TVector3 VecAdd(const TVector3& a, const TVector3& b);
TVector3 VecNegate(const TVector3& a);
float VecDot(const TVector3& a, const TVector3& b);
// a / |a|; the zero vector stays zero instead of turning into NaNs.
TVector3 VecNormalize(const TVector3& a);
bool VecIsZero(const TVector3& a);

} // namespace dodari
