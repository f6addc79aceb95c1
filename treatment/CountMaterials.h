#pragma once

#include <cstddef>
#include <string_view>

class CZenkorDoc;

// The number of materials in the "Treated_By" slot of the disease with this
// caption; 0 when the caption or the slot is missing. A disease with exactly
// one material needs no choice: that material goes into
// "Pesticide-PesticiedsName" unless the slot already holds it, so refilling a
// list of diseases never adds it twice.
std::size_t CountMaterials(CZenkorDoc& doc, std::string_view strDiseaseCaption);
