#pragma once

// A small knowledge base whose rules make each behaviour of the diagnosis
// screen visible, opened from its stored bytes, with a view that asks through
// the real prompt dialogs and a fixed clock (31/10/2026 at noon).
//
//   elements (source "User"):  الأوراق  leaves: spots (Multi-Value), colour (string:
//                                       single-valued, and never asked for by a rule)
//                              الطقس    weather: state (Multi-Value)
//                              القرون   pods: symptoms (Multi-Value)
//   not offered:               الجذور   roots: look (no "User" source)
//   pests:  الصدأ Rust   predicted by a spot "بثرات" (a multi-valued symptom),
//                        confirmed by "بثرات" and the weather "رطب";
//           اللفحة Blight predicted by the colour "أصفر",
//                        confirmed by "أصفر" and the spot "بقع بنية";
//           العفن Mold   predicted by the pods "بقع غائرة",
//                        confirmed by "بقع غائرة" and the weather "جاف".
//   "CalculateAge" asks for the sowing date and computes ("plant", "age").
//   Treatment: Rust is treated by الكبريت (Sulfur), Mold by النحاس (Copper);
//   "Recommend" gives one advice per confirmed pest.
//   Pictures: Rust has "Rust 1.GIF" and "Rust 2.GIF" (the second one is a
//   young-plant picture), Mold only "Mold 1.GIF", Blight none.

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "KbFixture.h"
#include "common/DialogPromptPort.h"
#include "diagnosis/DiagnosisDlg.h"
#include "engine/Clock.h"
#include "engine/InterpreterView.h"
#include "platform/script/ScriptBackend.h"

// Windows-1256 from UTF-8 source text.
std::string Ar(std::string_view strUtf8);

class CDiagnosisFixture {
  public:
    CDiagnosisFixture();
    ~CDiagnosisFixture();

    // The knowledge base as built; tests may add to it before Load().
    Fixture::CKbBuilder& Kb() { return m_kb; }
    // Stores and reopens the knowledge base as "Fulbex.KB" of the temporary folder.
    CZenkorDoc& Load();
    CZenkorDoc& Doc() { return *m_pDoc; }

    // Queues the sowing-date prompt's answer ("D/M/YYYY"); empty: the grower
    // closes the prompt without a date.
    void ExpectSowingDate(const std::string& strDate);
    // The date that makes the plant nAge days old on the fixed day.
    static std::string SownDaysAgo(int nAge);

    // Runs the screen with `script`, after a sowing-date prompt answered with
    // strDate (see ExpectSowingDate). Fails when an expected dialog did not
    // open, unless told that some may stay.
    enum class EPending { MustOpen, MayStay };
    void RunScreen(const std::string& strDate, std::function<void(CDiagnosisDlg&)> script,
                   EPending nPending = EPending::MustOpen);

    // Values of a working-memory slot; nothing when the slot is absent.
    std::optional<std::vector<std::string>> Slot(std::string_view strKey) const;

    CScriptBackend m_backend;
    CBackendScope m_scope{m_backend};
    Fixture::CTempDir m_dir;

  private:
    void Build();

    Fixture::CKbBuilder m_kb;
    std::unique_ptr<CZenkorDoc> m_pDoc;
    CInterpreterView m_view;
    CDialogPromptPort m_promptPort;
    CFixedClock m_clock{CDateTime{2026, 10, 31, 12, 0, 0}};
};

// What a grower does and sees on the diagnosis screen.
namespace Grower {

// Items of a list, in the order shown.
std::vector<std::string> Items(const CListBox& list);
// The selected item's text, or "<none>".
std::string Selected(const CListBox& list);
// Clicks the item with exactly this text; false when there is none.
bool Select(CListBox& list, const std::string& strItem);
// Element, property, then a double-click on the phenomenon; false when one of
// them is not offered.
bool Choose(CDiagnosisDlg& dlg, const std::string& strElement, const std::string& strProperty,
            const std::string& strValue);
// The grid's symptom rows (header left out, the empty last row included).
std::vector<std::array<std::string, 3>> Rows(const CMSFlexGrid& grid);
// Clicks a cell of row nRow, then "حذف".
void DeleteRow(CDiagnosisDlg& dlg, long nRow);

}  // namespace Grower
