#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "TreatmentKb.h"
#include "common/HelpDlg.h"
#include "engine/Engine.h"
#include "engine/InterpreterView.h"
#include "kb/Cp1256.h"
#include "kb/Value.h"
#include "kb/ValueList.h"
#include "platform/Dialog.h"
#include "platform/script/ScriptBackend.h"
#include "treatment/AlternativesDlg.h"
#include "treatment/DiseaseSelectDlg.h"
#include "treatment/TreatmentDlg.h"

namespace TreatmentTest {

inline constexpr int IDD_DISEASE_SELECT = CDiseaseSelectDlg::IDD;
inline constexpr int IDD_ALTERNATIVES = CAlternativesDlg::IDD;
inline constexpr int IDD_TREATMENT = CTreatmentDlg::IDD;
inline constexpr int IDD_HELP = CHelpDlg::IDD;

inline std::string Ar(const char* pszUtf8) {
    return Cp1256::FromUtf8(pszUtf8);
}

inline std::vector<std::string> Ar(std::initializer_list<const char*> listUtf8) {
    std::vector<std::string> list;
    for (const char* psz : listUtf8) list.push_back(Ar(psz));
    return list;
}

// In the list's own order; use Sorted to compare with an order of one's own.
inline std::vector<std::string> Sorted(std::vector<std::string> list) {
    std::sort(list.begin(), list.end());
    return list;
}

inline std::vector<std::string> Items(CDialog& dlg, int nList) {
    return Sorted(dlg.GetListBox(nList).GetItems());
}

// Selects the item with this caption as the user would; fails the test when
// the list does not hold it.
inline void Select(CDialog& dlg, int nList, const char* pszUtf8) {
    CListBox& list = dlg.GetListBox(nList);
    const int nIndex = list.FindStringExact(-1, Ar(pszUtf8));
    ASSERT_NE(nIndex, LB_ERR) << "list " << nList << " lacks " << pszUtf8;
    ASSERT_TRUE(list.UserSelect(nIndex));
}

inline void Click(CDialog& dlg, int nButton) {
    ASSERT_TRUE(dlg.GetButton(nButton).UserClick()) << "button " << nButton;
}

// The knowledge base of TreatmentKb.h with a view to evaluate on, over the
// script backend.
class CTreatmentFixture : public ::testing::Test {
  protected:
    CTreatmentFixture() : m_pDoc(TreatmentKb::Load()) {
        m_pDoc->SetPathName("/crops/kb/Fulbex.KB");
        m_pDoc->AddView(&m_view);
    }

    ~CTreatmentFixture() override {
        EXPECT_EQ(m_backend.PendingCount(), 0) << "an expected dialog did not open";
    }

    // The slot's values in slot order; nullopt when the slot is absent.
    std::optional<std::vector<std::string>> Slot(const std::string& strKey) const {
        const CValueList* pSlot = FindSlot(*m_pDoc, strKey);
        if (pSlot == nullptr) {
            return std::nullopt;
        }
        std::vector<std::string> list;
        for (std::size_t n = 0; n < pSlot->GetSize(); ++n) {
            list.push_back(pSlot->GetValue(n)->GetText());
        }
        return list;
    }

    // Opens the disease selection screen; `script` acts on it.
    void RunDiseaseSelect(CScriptBackend::CScript script) {
        m_backend.Expect(IDD_DISEASE_SELECT, std::move(script));
        CDiseaseSelectDlg dlg;
        dlg.m_pDoc = m_pDoc.get();
        dlg.DoModal();
    }

    // On the disease selection screen: chooses each disease from the full list.
    static void Choose(CDialog& dlg, std::initializer_list<const char*> listDiseases) {
        for (const char* pszDisease : listDiseases) {
            Select(dlg, 1125, pszDisease);
            Click(dlg, 1126);
        }
    }

    // Sets working memory as the treatment button leaves it for these
    // diseases, without the disease selection screen.
    void Confirm(std::initializer_list<const char*> listDiseases) {
        m_pDoc->NewWorkingMemory();
        m_pDoc->BuildCaptionIndex();
        for (const char* pszDisease : listDiseases) {
            AssignValue(*m_pDoc, "disorders", "confirmed", Ar(pszDisease));
        }
        RunInference(*m_pDoc, "Treated_By");
        RunInference(*m_pDoc, "Treat");
        RunInference(*m_pDoc, "Recommend");
    }

    CScriptBackend m_backend;
    CBackendScope m_scope{m_backend};
    std::unique_ptr<CZenkorDoc> m_pDoc;
    CInterpreterView m_view;
};

}  // namespace TreatmentTest
