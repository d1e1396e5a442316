/*
 * Gives the fixed-size, NUL-padded name fields of the FTL records string access through
 * FixedFieldText and SetFixedFieldText, which always work over the whole stored array. Each setter
 * returns what SetFixedFieldText reports. NewFtlModel gives a model that differs from a default
 * TFtlModel only in its identity bytes and geometry offset.
 */
#include "render3d/ftl_format.h"

#include "render3d/text_util.h"

namespace dodari {

std::string TFtlTextureName::Text() const { return FixedFieldText(field.data(), field.size()); }
bool TFtlTextureName::SetText(const std::string& text) { return SetFixedFieldText(field.data(), field.size(), text); }

std::string TFtlGroup::Name() const { return FixedFieldText(name.data(), name.size()); }
bool TFtlGroup::SetName(const std::string& text) { return SetFixedFieldText(name.data(), name.size(), text); }

std::string TFtlNamedPoint::Name() const { return FixedFieldText(name.data(), name.size()); }
bool TFtlNamedPoint::SetName(const std::string& text) { return SetFixedFieldText(name.data(), name.size(), text); }

std::string TFtlSelection::Name() const { return FixedFieldText(name.data(), name.size()); }
bool TFtlSelection::SetName(const std::string& text) { return SetFixedFieldText(name.data(), name.size(), text); }

// Only the first three of the eight header bytes are checked; the other five may hold anything.
bool TFtlModel::HasIdentity() const
{
    return primaryHeader[0] == 'F' && primaryHeader[1] == 'T' && primaryHeader[2] == 'L';
}

// A default TFtlModel has geometryOffset -1, meaning no geometry. Setting 544 puts an empty
// geometry section straight after the header, so WriteFtl adds no padding.
TFtlModel NewFtlModel()
{
    TFtlModel m;
    m.primaryHeader[0] = 'F';
    m.primaryHeader[1] = 'T';
    m.primaryHeader[2] = 'L';
    m.geometryOffset = FtlFirstGeometryOffset;
    return m;
}

} // namespace dodari
