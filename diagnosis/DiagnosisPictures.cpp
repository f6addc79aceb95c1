// The diagnosis screen's pictures of a pest (through the generated page) and
// its help button.
#include <vector>

#include "common/ShowHelp.h"
#include "diagnosis/DiagnosisDlg.h"
#include "diagnosis/DiagnosisIds.h"
#include "diagnosis/PictureDlg.h"
#include "diagnosis/PicturePage.h"
#include "diagnosis/PlantAge.h"
#include "kb/Concept.h"
#include "kb/Cp1256.h"
#include "kb/ImageOb.h"
#include "kb/ZenkorDoc.h"
#include "platform/Backend.h"

using namespace Diagnosis;

namespace {

// Images are filed under the concept's name with "--" appended, so a concept named "rust" would be
// looked up as "rust--". The result is null when there is no such entry; the document keeps the
// object.
const CImageOb* ImagesOf(const CZenkorDoc& doc, const CConcept& owner) {
    CImageOb* pImage = nullptr;
    doc.m_mapImages.Lookup(owner.m_strName + "--", pImage);
    return pImage;
}

}  // namespace

// The limit is inclusive: at 45 days the pictures are still restricted, although the pods are
// already offered at that age. An unknown age does not count as young.
bool CDiagnosisDlg::IsPlantYoung() const {
    const std::optional<int> nAge = ReadPlantAge(*m_pDoc);
    return nAge.has_value() && *nAge <= kYoungPlantAge;
}

bool CDiagnosisDlg::IsImageAllowed(std::string_view strName) const {
    return !IsPlantYoung() || m_listYoungPlantImages.Contains(strName);
}

// One permitted name is enough to enable the picture button; ShowPestPicture then filters the
// names one by one, so the page shows just the permitted ones.
bool CDiagnosisDlg::HasAllowedImage(const CImageOb& image) const {
    if (!IsPlantYoung()) {
        return true;
    }
    for (const std::string& strName : image.m_listStrings) {
        if (m_listYoungPlantImages.Contains(strName)) {
            return true;
        }
    }
    return false;
}

// The button is switched off first, so each way out without a usable picture leaves it off: no
// selection, an unknown caption, no image entry, or none permitted at this age.
void CDiagnosisDlg::GovernPictureButton(CListBox& list, CButton& button) {
    button.EnableWindow(false);
    const int nPest = list.GetCurSel();
    if (nPest == LB_ERR) {
        return;
    }
    const CConcept* pConcept = ConceptOfCaption(list.GetText(nPest));
    const CImageOb* pImage = pConcept == nullptr ? nullptr : ImagesOf(*m_pDoc, *pConcept);
    if (pImage != nullptr && HasAllowedImage(*pImage)) {
        button.EnableWindow(true);
    }
}

void CDiagnosisDlg::OnSelchangeExpected() {
    GovernPictureButton(m_wndExpected, GetButton(IDC_EXPECTED_PICTURE));
}

void CDiagnosisDlg::OnSelchangeConfirmed() {
    GovernPictureButton(m_wndConfirmed, GetButton(IDC_CONFIRMED_PICTURE));
}

// Writes the page into the document's folder and then opens it in the picture dialog. The names
// are collected before anything is written, and a failed write is reported and ends the call
// without opening the dialog.
void CDiagnosisDlg::ShowPestPicture(CListBox& list) {
    const int nPest = list.GetCurSel();
    const CConcept* pConcept = nPest == LB_ERR ? nullptr : ConceptOfCaption(list.GetText(nPest));
    if (pConcept == nullptr) {
        return;
    }
    const std::filesystem::path folder = PicturePage::DocumentFolder(*m_pDoc);
    const std::string strBase = PicturePage::ImageBaseUrl(folder);
    const std::filesystem::path page = folder / PicturePage::kPageName;

    // The page is emptied even for a pest without pictures, as before.
    std::vector<std::string> listNames;
    const CImageOb* pImage = ImagesOf(*m_pDoc, *pConcept);
    if (pImage != nullptr) {
        for (const std::string& strName : pImage->m_listStrings) {
            // A name that reaches out of the pictures' folder shows nothing of outside.
            if (IsImageAllowed(strName) && IsImageNameInside(strName)) {
                // Both tests look at the name as stored; only the copy that goes into the page is
                // converted to UTF-8.
                listNames.push_back(Cp1256::ToUtf8(strName));
            }
        }
    }
    const std::string strHtml = PicturePage::PageHtml(strBase, listNames);
    std::string strFailure;
    if (!PicturePage::WritePage(page, strHtml, strFailure)) {
        // The message names the path as the file system spells it, whatever the code page holds.
        ShowMessageBox(CMessageText::FromUtf8(strFailure));
        return;
    }
    // Checked only after the write, so a pest without an image entry leaves an emptied page behind
    // but opens no dialog.
    if (pImage == nullptr) {
        return;
    }
    CPictureDlg dlg;
    dlg.m_strPage = page.string();
    dlg.m_strHtml = strHtml;
    dlg.DoModal();
}

void CDiagnosisDlg::OnHelp() {
    ShowHelp(*m_pDoc, kHelpDiagnosis);
}
