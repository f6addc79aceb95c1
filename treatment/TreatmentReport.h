#pragma once

#include <string>
#include <vector>

class CZenkorDoc;
struct CDateTime;

// What the printed treatment programme holds, gathered from working memory
// and the knowledge base. Every text is Windows-1256, as the knowledge base
// spells it; empty fields are not printed.
struct CTreatmentReport {
    struct CSymptom {
        std::string strElement;   // the element's caption
        std::string strProperty;  // the property's caption
        std::string strValue;
    };
    struct CMaterial {
        std::string strName;
        std::string strConcentration;
        std::string strMethod;
        std::vector<std::string> listPests;  // the confirmed pests it treats
    };
    struct CAdvice {
        std::string strText;
        std::vector<std::string> listPests;  // the confirmed pests it concerns
    };

    std::string strTitle;
    std::string strDate;  // today, day/month/year
    std::string strSowingDate;
    std::string strPlantAge;  // whole days
    std::vector<CSymptom> listSymptoms;
    std::vector<std::string> listConfirmed;
    std::vector<CMaterial> listMaterials;
    std::vector<CAdvice> listAdvice;
    std::string strNotice;
};

// The report for the materials and advice the programme screen lists, in
// that order (a material listed twice is printed once). The symptoms are what
// the grower recorded: the slots of the knowledge base's properties that no
// rule concludes, holding the property's allowed values. Each advice's pests
// come from "IsRecommendedWhen", run once per advice as selecting it does;
// the two advice slots are put back as they were afterwards, so building the
// report leaves working memory as the screen had it.
CTreatmentReport BuildTreatmentReport(CZenkorDoc& doc,
                                      const std::vector<std::string>& listMaterials,
                                      const std::vector<std::string>& listAdvice,
                                      const CDateTime& today);

// The report as one right-to-left HTML page (Windows-1256), every text of the
// knowledge base escaped.
std::string TreatmentReportHtml(const CTreatmentReport& report);
