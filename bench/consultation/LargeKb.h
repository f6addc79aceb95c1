#pragma once

#include <string>

class CZenkorDoc;

// A generated knowledge base shaped like the sample one, nScale times its size
// (100: about 2,500 pests, 1,000 observed elements with 1,500 properties and
// 7,500 phenomena, 5,000 "pridect" and 5,000 "Confirm" rules, a picture per
// pest, 700 classifications of the pests under "disorders", and the treatment
// vocabulary: 2,000 materials with their concentration and method, "Treated_By",
// "Treat" and "Recommend" rules, and 2,600 pieces of advice with their
// "IsRecommendedWhen" rules). Built in `doc` (whose path name is left alone) with Arabic
// captions and values, every symptom property "Multi-Value" with the source
// "User", and the age rule of the sample ("CalculateAge" asks for the sowing
// date).
void BuildLargeKb(CZenkorDoc& doc, int nScale = 100);

// Names of the generated items, for benchmarks that pick a symptom or a pest.
namespace LargeKb {

std::string ElementCaption(int nElement);  // Windows-1256
std::string PropertyCaption(int nElement, int nProperty);
std::string Phenomenon(int nElement, int nProperty, int nValue);
std::string PestCaption(int nPest);

}  // namespace LargeKb
