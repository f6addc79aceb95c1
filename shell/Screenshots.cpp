// fulbex-screenshots OUT_DIR [RUN_DIR]: opens every screen of the program with the
// real widgets (offscreen is enough), fills it as a grower would, and saves a
// picture of each to OUT_DIR/NAME.png. The help screen shows RUN_DIR's manual.
// With --fit it makes the user manual's copy of one picture instead.
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFont>
#include <QImage>
#include <QMessageBox>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>

#include "common/DatePromptDlg.h"
#include "common/ListPromptDlg.h"
#include "common/ShowHelp.h"
#include "common/TextPromptDlg.h"
#include "diagnosis/DiagnosisDlg.h"
#include "engine/Clock.h"
#include "engine/Engine.h"
#include "engine/InterpreterView.h"
#include "engine/SystemNames.h"
#include "kb/Cp1256.h"
#include "kb/PropertyTypes.h"
#include "kb/ZenkorDoc.h"
#include "platform/Dialog.h"
#include "platform/qt/QtBackend.h"
#include "shell/AboutSystemDlg.h"
#include "shell/ExpertsDlg.h"
#include "shell/MainMenuDlg.h"
#include "shell/QtTranslations.h"
#include "shell/TeamDlg.h"
#include "shell/ZenkorView.h"
#include "treatment/AlternativesDlg.h"
#include "treatment/CountMaterials.h"
#include "treatment/DiseaseSelectDlg.h"
#include "treatment/TreatmentDlg.h"

namespace {

std::string Ar(const char* pszUtf8) {
    return Cp1256::FromUtf8(pszUtf8);
}

// The window's picture, under a plain title strip when the dialog has a title bar
// (offscreen windows have no frame of their own to show it).
QImage Picture(CDialog* pDialog, QWidget& window) {
    const QImage content = window.grab().toImage();
    if (pDialog != nullptr && !pDialog->GetTemplate().bCaptionBar) {
        return content;
    }
    const int nStrip = 26;
    QImage image(content.width(), content.height() + nStrip, QImage::Format_RGB32);
    image.fill(QColor(0x5a, 0x6e, 0x58));
    QPainter painter(&image);
    painter.drawImage(0, nStrip, content);
    QFont font = window.font();
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.setLayoutDirection(Qt::RightToLeft);
    painter.drawText(QRect(8, 0, image.width() - 16, nStrip),
                     Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter, window.windowTitle());
    return image;
}

class CScreenshots {
  public:
    CScreenshots(QString strOutDir, CQtBackend& backend)
        : m_strOutDir(std::move(strOutDir)), m_backend(backend) {
        backend.SetShownHook(
            [this](CDialog* pDialog, QWidget& window) { OnShown(pDialog, window); });
    }

    // Runs `open`; the first window it shows is filled by `fill`, saved as NAME.png,
    // and closed. A message box that `fill` brings up is saved as NAME-message.png.
    void Shoot(const QString& strName, const std::function<void()>& open,
               std::function<void(CDialog&)> fill = {}) {
        ShootWhere(strName, open, {}, {}, std::move(fill));
    }

    // The same for a window further in: the dialogs of mapLead (by template id) are
    // driven there by their scripts, and the first dialog that `isTarget` accepts is
    // the one filled, saved and closed. With bOverLead the picture shows it over the
    // window of the lead dialog that opened it, as the grower sees it.
    using CScript = std::function<void(CDialog&)>;
    void ShootWhere(const QString& strName, const std::function<void()>& open,
                    std::map<int, CScript> mapLead, std::function<bool(CDialog&)> isTarget,
                    CScript fill, bool bOverLead = false) {
        m_strName = strName;
        m_fill = std::move(fill);
        m_mapLead = std::move(mapLead);
        m_isTarget = std::move(isTarget);
        m_bOverLead = bOverLead;
        m_pLead = nullptr;
        m_bShot = false;
        open();
        if (!m_bShot) {
            std::fprintf(stderr, "screenshots: %s did not open\n", qPrintable(strName));
            m_bFailed = true;
        }
        m_mapLead.clear();
        m_isTarget = {};
        m_bOverLead = false;
        m_pLead = nullptr;
    }

    bool Failed() const { return m_bFailed; }
    // With a walker, these screens' accessibility trees are walked as well
    // (WALKER PID SCREEN, a non-zero exit fails the run).
    void SetWalker(QString strWalker) { m_strWalker = std::move(strWalker); }
    // Whether a question (Yes or No) is answered Yes; else it is closed, which
    // answers with its default.
    void AnswerYes(bool bYes) { m_bAnswerYes = bYes; }
    void Fail() { m_bFailed = true; }

  private:
    // Closes a screen as a cancellation, without the question a grower gets
    // before a case with symptoms is discarded.
    static void Leave(CDialog& dialog) {
        dialog.OnCancel();
        if (!dialog.IsEnded()) {
            dialog.EndDialog(IDCANCEL);
        }
    }

    void OnShown(CDialog* pDialog, QWidget& window) {
        if (pDialog == nullptr) {
            Save(m_strName + "-message", Picture(nullptr, window));
            // A question is answered Yes where the shot needs what follows it.
            auto* pBox = qobject_cast<QMessageBox*>(&window);
            if (m_bAnswerYes && pBox != nullptr && pBox->button(QMessageBox::Yes) != nullptr) {
                pBox->button(QMessageBox::Yes)->click();
            } else {
                window.close();
            }
            return;
        }
        const bool bTarget = !m_bShot && (!m_isTarget || m_isTarget(*pDialog));
        if (!bTarget) {
            auto itLead = m_mapLead.find(pDialog->GetTemplateID());
            if (itLead != m_mapLead.end()) {
                CDialog* pOuter = m_pLead;
                m_pLead = pDialog;
                itLead->second(*pDialog);
                m_pLead = pOuter;
            }
            if (!pDialog->IsEnded()) {  // a screen opened from the one being shot
                Leave(*pDialog);
            }
            return;
        }
        m_bShot = true;
        if (m_fill) {
            m_fill(*pDialog);
        }
        if (!m_strWalker.isEmpty() && !pDialog->IsEnded() &&
            (m_strName == "main-screen" || m_strName == "diagnosis-prediction" ||
             m_strName == "treatment-programme")) {
            Walk(window);
        }
        if (!pDialog->IsEnded()) {
            QWidget* pBackdrop = m_bOverLead && m_pLead ? m_backend.GetWindow(*m_pLead) : nullptr;
            Save(m_strName, pBackdrop ? Over(*m_pLead, *pBackdrop, *pDialog, window)
                                      : Picture(pDialog, window));
            Leave(*pDialog);
        }
    }

    // The target's picture centred over the backdrop's, dimmed a little as a
    // window beneath a modal one.
    static QImage Over(CDialog& backdrop, QWidget& backdropWindow, CDialog& dialog,
                       QWidget& window) {
        QImage image = Picture(&backdrop, backdropWindow);
        const QImage top = Picture(&dialog, window);
        QPainter painter(&image);
        painter.fillRect(image.rect(), QColor(0, 0, 0, 40));
        const QPoint at((image.width() - top.width()) / 2, (image.height() - top.height()) / 2);
        painter.fillRect(QRect(at + QPoint(4, 4), top.size()), QColor(0, 0, 0, 60));
        painter.drawImage(at, top);
        painter.setPen(QColor(0x5a, 0x6e, 0x58));
        painter.drawRect(QRect(at, top.size()).adjusted(0, 0, -1, -1));
        return image;
    }

    // The walker runs while this event loop keeps answering its questions.
    void Walk(QWidget& window) {
        window.activateWindow();
        QProcess walker;
        walker.setProcessChannelMode(QProcess::ForwardedChannels);
        QEventLoop loop;
        QObject::connect(&walker, &QProcess::finished, &loop, &QEventLoop::quit);
        QObject::connect(&walker, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
        walker.start(m_strWalker, {QString::number(QCoreApplication::applicationPid()), m_strName});
        if (walker.waitForStarted(5000)) {
            loop.exec();
        }
        if (walker.exitStatus() != QProcess::NormalExit || walker.exitCode() != 0) {
            std::fprintf(stderr, "screenshots: %s: the accessibility walk failed\n",
                         qPrintable(m_strName));
            m_bFailed = true;
        }
    }

    void Save(const QString& strName, const QImage& image) {
        const QString strPath = m_strOutDir + "/" + strName + ".png";
        if (!image.save(strPath)) {
            std::fprintf(stderr, "screenshots: cannot write %s\n", qPrintable(strPath));
            m_bFailed = true;
            return;
        }
        std::printf("screenshots: %s\n", qPrintable(strPath));
    }

    QString m_strOutDir;
    QString m_strWalker;
    bool m_bAnswerYes = false;
    CQtBackend& m_backend;
    QString m_strName;
    std::function<void(CDialog&)> m_fill;
    std::map<int, CScript> m_mapLead;
    std::function<bool(CDialog&)> m_isTarget;
    bool m_bOverLead = false;
    CDialog* m_pLead = nullptr;  // the lead dialog whose script is running
    bool m_bShot = false;
    bool m_bFailed = false;
};

// Items a screen was to show and did not offer (a caption the sample no longer
// has): the picture would not show what its caption says, so the run fails.
int g_nMissingItems = 0;

void ReportMissing(const char* pszUtf8, int nList) {
    std::fprintf(stderr, "screenshots: no item %s in list %d\n", pszUtf8, nList);
    ++g_nMissingItems;
}

// Selects the item with this caption (UTF-8), or reports it missing.
bool SelectItem(CDialog& dlg, int nList, const char* pszUtf8) {
    CListBox& list = dlg.GetListBox(nList);
    if (list.UserSelect(list.FindStringExact(-1, Ar(pszUtf8)))) {
        return true;
    }
    ReportMissing(pszUtf8, nList);
    return false;
}

// Working memory as the treatment button leaves it for these diseases.
void ConfirmForTreatment(CZenkorDoc& doc, std::initializer_list<const char*> listDiseases) {
    doc.NewWorkingMemory();
    doc.BuildCaptionIndex();
    for (const char* pszDisease : listDiseases) {
        AssignValue(doc, kConfirmedSlot.strConcept, kConfirmedSlot.strProperty, Ar(pszDisease));
    }
    RunInference(doc, kInferenceTreatedBy);
    RunInference(doc, kInferenceTreat);
    RunInference(doc, kInferenceRecommend);
}

// The three treatment screens over the sample knowledge base of RUN_DIR.
void ShootTreatment(CScreenshots& shots, const std::filesystem::path& runDir) {
    CZenkorDoc doc;
    CInterpreterView view;
    doc.AddView(&view);
    if (!doc.OnOpenDocument((runDir / "Fulbex.KB").string())) {
        std::fprintf(stderr, "screenshots: no sample knowledge base in %s\n", runDir.c_str());
        shots.Fail();
        return;
    }
    shots.Shoot(
        "disease-select",
        [&] {
            CDiseaseSelectDlg dlg;
            dlg.m_pDoc = &doc;
            dlg.DoModal();
        },
        [](CDialog& dlg) {
            for (const char* pszDisease : {"الصدأ", "البياض الدقيقي", "حشرات المن"}) {
                SelectItem(dlg, 1125, pszDisease);
                dlg.GetButton(1126).UserClick();
            }
            dlg.GetButton(1164).UserClick();
            SelectItem(dlg, 1127, "أمراض فطرية");
        });

    const auto confirmed = {"الصدأ", "البياض الدقيقي", "حشرات المن", "العنكبوت الأحمر"};
    shots.Shoot(
        "alternatives",
        [&] {
            ConfirmForTreatment(doc, confirmed);
            CAlternativesDlg dlg;
            dlg.m_pDoc = &doc;
            dlg.DoModal();
        },
        [](CDialog& dlg) {
            SelectItem(dlg, 1111, "حشرات المن");
            SelectItem(dlg, 1112, "فلونيكاميد 50% WG");
            dlg.GetButton(2).UserClick();
            SelectItem(dlg, 1111, "الصدأ");
            SelectItem(dlg, 1112, "مانكوزيب 80% WP");
        });
    shots.Shoot(
        "treatment-programme",
        [&] {
            ConfirmForTreatment(doc, confirmed);
            for (const char* pszDisease : confirmed) {
                CountMaterials(doc, Ar(pszDisease));
            }
            StoreValue(doc, kChosenMaterialsSlot.strConcept, kChosenMaterialsSlot.strProperty,
                       kTypeMultiValue, Ar("كبريت ميكروني 80% WG"), EMultiValueRepeat::Skip);
            StoreValue(doc, kChosenMaterialsSlot.strConcept, kChosenMaterialsSlot.strProperty,
                       kTypeMultiValue, Ar("مانكوزيب 80% WP"), EMultiValueRepeat::Skip);
            StoreValue(doc, kChosenMaterialsSlot.strConcept, kChosenMaterialsSlot.strProperty,
                       kTypeMultiValue, Ar("فلونيكاميد 50% WG"), EMultiValueRepeat::Skip);
            CTreatmentDlg dlg;
            dlg.m_pDoc = &doc;
            dlg.DoModal();
        },
        // The material that three of the confirmed diseases share.
        [](CDialog& dlg) { SelectItem(dlg, 1107, "كبريت ميكروني 80% WG"); });
}

// Element, property, then a double-click on the phenomenon, by their texts (UTF-8).
void ChooseSymptom(CDialog& dlg, const char* pszElement, const char* pszProperty,
                   const char* pszValue) {
    auto Pick = [&](int nID, const char* pszText, bool bDouble) {
        CListBox& list = dlg.GetListBox(nID);
        for (int n = 0; n < list.GetCount(); ++n) {
            if (list.GetText(n) == Ar(pszText)) {
                bDouble ? list.UserDoubleClick(n) : list.UserSelect(n);
                return;
            }
        }
        ReportMissing(pszText, nID);
    };
    Pick(1084, pszElement, false);
    Pick(1086, pszProperty, false);
    Pick(1087, pszValue, true);
}

// The sample knowledge base of RUN_DIR as the diagnosis screen meets it, on a
// fixed day, 31/10/2026: sown on 1/9/2026 (AnswerSowingDate), the plant is 60
// days old, so the pods are offered.
class CSampleDiagnosis {
  public:
    explicit CSampleDiagnosis(const std::filesystem::path& runDir) : m_clock(kToday) {
        std::error_code error;
        const std::string strPath = std::filesystem::absolute(runDir / "Fulbex.KB", error).string();
        if (!m_doc.OnOpenDocument(strPath)) {
            std::fprintf(stderr, "screenshots: cannot open %s\n", strPath.c_str());
            return;
        }
        m_doc.SetPathName(strPath);
        m_doc.AddView(&m_view);
        m_view.SetClock(&m_clock);
        m_bOpen = true;
    }
    CSampleDiagnosis(const CSampleDiagnosis&) = delete;
    CSampleDiagnosis& operator=(const CSampleDiagnosis&) = delete;

    bool IsOpen() const { return m_bOpen; }
    void OpenScreen() {
        CDiagnosisDlg dlg;
        dlg.SetDocuments(&m_doc, nullptr);
        dlg.DoModal();
    }
    // The sowing-date prompt's answer.
    static void AnswerSowingDate(CDialog& dlg) {
        dlg.GetEdit(1161).UserType("1/9/2026");
        dlg.UserPressEnter();
    }

  private:
    static constexpr CDateTime kToday{2026, 10, 31, 12, 0, 0};
    CZenkorDoc m_doc;
    CZenkorView m_view;
    CFixedClock m_clock;
    bool m_bOpen = false;
};

// The diagnosis screen over the sample knowledge base in both phases, a pest's
// pictures, and the sowing-date prompt over the screen. The plant was sown on
// 1/9/2026 and today is 31/10/2026: 60 days, so the pods are offered.
void ShootDiagnosis(CScreenshots& shots, const std::filesystem::path& runDir) {
    CSampleDiagnosis sample(runDir);
    if (!sample.IsOpen()) {
        shots.Fail();
        return;
    }
    auto Open = [&] { sample.OpenScreen(); };
    const auto SowingDate = &CSampleDiagnosis::AnswerSowingDate;
    auto Predict = [](CDialog& dlg) {
        ChooseSymptom(dlg, "الأوراق", "البقع على الأوراق", "بثرات صغيرة بنية محمرة");
        ChooseSymptom(dlg, "الأوراق", "ما يغطي سطح الورقة", "مسحوق أبيض دقيقي");
        ChooseSymptom(dlg, "القرون", "أعراض القرون", "بقع غائرة داكنة ذات حواف حمراء");
        SelectItem(dlg, 1085, "الصدأ");
    };
    auto IsDiagnosis = [](CDialog& dlg) { return dlg.GetTemplateID() == CDiagnosisDlg::IDD; };
    const std::map<int, CScreenshots::CScript> answerAge = {{153, SowingDate}};

    shots.ShootWhere("diagnosis-prediction", Open, answerAge, IsDiagnosis, Predict);
    shots.ShootWhere("diagnosis-confirmation", Open, answerAge, IsDiagnosis, [&](CDialog& dlg) {
        Predict(dlg);
        dlg.GetButton(1102).UserClick();
        // The signs of a closer look that confirm two of the expected pests.
        ChooseSymptom(dlg, "الأوراق", "فحص الأوراق بالعدسة",
                      "بالعدسة بثرات تنفجر عن جراثيم بنية محمرة");
        ChooseSymptom(dlg, "الأوراق", "فحص الأوراق بالعدسة",
                      "بالعدسة خيوط فطرية بيضاء وتحتها نسيج مصفر");
        SelectItem(dlg, 1097, "الصدأ");
    });
    shots.ShootWhere("diagnosis-picture", Open,
                     {{153, SowingDate},
                      {CDiagnosisDlg::IDD,
                       [&](CDialog& dlg) {
                           Predict(dlg);
                           dlg.GetButton(1158).UserClick();
                       }}},
                     [](CDialog& dlg) { return dlg.GetTemplateID() == 178; }, {});
    // Escape with symptoms recorded asks before the case is discarded (its
    // picture is diagnosis-discard-message.png); the default answer keeps it.
    shots.ShootWhere("diagnosis-discard", Open, answerAge, IsDiagnosis, [&](CDialog& dlg) {
        Predict(dlg);
        dlg.UserPressEscape();
    });
    // "بداية تشخيص" asks for the sowing date again, over the screen, once the
    // grower has agreed to discard the case.
    bool bStarted = false;
    shots.AnswerYes(true);
    shots.ShootWhere(
        "diagnosis-date-prompt", Open,
        {{153, SowingDate},
         {CDiagnosisDlg::IDD,
          [&](CDialog& dlg) {
              Predict(dlg);
              bStarted = true;
              dlg.GetButton(1103).UserClick();
          }}},
        [&](CDialog& dlg) { return bStarted && dlg.GetTemplateID() == 153; },
        [](CDialog& dlg) { dlg.GetEdit(1161).UserType("15/9/2026"); }, true);
    shots.AnswerYes(false);
}

// "لماذا؟" for the rust, over the diagnosis screen: predicted by two symptoms, then
// confirmed with the lens. Same sample, sowing date and day as ShootDiagnosis.
void ShootExplanation(CScreenshots& shots, const std::filesystem::path& runDir) {
    CSampleDiagnosis sample(runDir);
    if (!sample.IsOpen()) {
        shots.Fail();
        return;
    }
    auto Open = [&] { sample.OpenScreen(); };
    const auto SowingDate = &CSampleDiagnosis::AnswerSowingDate;
    auto Predict = [](CDialog& dlg) {
        ChooseSymptom(dlg, "الأوراق", "البقع على الأوراق", "بثرات صغيرة بنية محمرة");
        ChooseSymptom(dlg, "الطقس", "حالة الجو", "ندى غزير في الصباح");
    };
    auto AskWhy = [](CDialog& dlg, int nList) {
        if (SelectItem(dlg, nList, "الصدأ")) {
            dlg.GetListBox(nList).UserChooseMenuEntry(0);
        }
    };
    auto IsExplanation = [](CDialog& dlg) { return dlg.GetTemplateID() == 190; };
    shots.ShootWhere("explanation-prediction", Open,
                     {{153, SowingDate},
                      {CDiagnosisDlg::IDD,
                       [&](CDialog& dlg) {
                           Predict(dlg);
                           AskWhy(dlg, 1085);
                       }}},
                     IsExplanation, {}, true);
    shots.ShootWhere("explanation-confirmation", Open,
                     {{153, SowingDate},
                      {CDiagnosisDlg::IDD,
                       [&](CDialog& dlg) {
                           Predict(dlg);
                           dlg.GetButton(1102).UserClick();
                           ChooseSymptom(dlg, "الأوراق", "فحص الأوراق بالعدسة",
                                         "بالعدسة بثرات تنفجر عن جراثيم بنية محمرة");
                           AskWhy(dlg, 1097);
                       }}},
                     IsExplanation, {}, true);
}

// fulbex-screenshots --fit WIDTH FROM.png TO.png: a copy of a picture for a page
// that shows pictures at their own size (the help dialog's browser), smoothly
// scaled down to WIDTH pixels when it is wider.
int FitPicture(const char* pszWidth, const char* pszFrom, const char* pszTo) {
    const int nWidth = std::atoi(pszWidth);
    QImage image(QString::fromLocal8Bit(pszFrom));
    if (nWidth <= 0 || image.isNull()) {
        std::fprintf(stderr, "screenshots: cannot fit %s to %s pixels\n", pszFrom, pszWidth);
        return 1;
    }
    if (image.width() > nWidth) {
        image = image.scaledToWidth(nWidth, Qt::SmoothTransformation);
    }
    if (!image.save(QString::fromLocal8Bit(pszTo))) {
        std::fprintf(stderr, "screenshots: cannot write %s\n", pszTo);
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::string(argv[1]) == "--fit") {
        return FitPicture(argv[2], argv[3], argv[4]);
    }
    QApplication app(argc, argv);
    InstallQtArabicTranslations(app);  // as the program does
    QString strWalker;
    if (argc >= 3 && std::string(argv[1]) == "--walk") {
        strWalker = QString::fromLocal8Bit(argv[2]);
        argc -= 2;
        argv += 2;
    }
    if (argc < 2) {
        std::fprintf(stderr,
                     "usage: fulbex-screenshots [--walk WALKER] OUT_DIR [RUN_DIR]\n"
                     "       fulbex-screenshots --fit WIDTH FROM.png TO.png\n");
        return 2;
    }
    const QString strOutDir = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(strOutDir);
    const std::filesystem::path runDir = argc > 2 ? argv[2] : ".";

    CQtBackend backend;
    CBackendScope scope(backend);
    CScreenshots shots(strOutDir, backend);
    shots.SetWalker(strWalker);

    shots.Shoot("main-screen", [] { CMainMenuDlg().DoModal(); });
    shots.Shoot("about", [] { CAboutSystemDlg().DoModal(); });
    shots.Shoot("experts", [] { CExpertsDlg().DoModal(); });
    shots.Shoot("team", [] { CTeamDlg().DoModal(); });

    CZenkorDoc doc;
    std::error_code error;
    doc.SetPathName(std::filesystem::absolute(runDir / "Fulbex.KB", error).string());
    // The manual as each working screen's help button opens it, at its section.
    shots.Shoot("help", [&] { ShowHelp(doc, kHelpDiagnosis); });
    shots.Shoot("help-disease-select", [&] { ShowHelp(doc, kHelpDiseaseSelect); });
    shots.Shoot("help-alternatives", [&] { ShowHelp(doc, kHelpAlternatives); });
    shots.Shoot("help-treatment", [&] { ShowHelp(doc, kHelpTreatment); });

    shots.Shoot(
        "list-prompt",
        [] {
            CListPromptDlg dlg;
            dlg.m_strPrompt = Ar("ما حالة الأوراق؟");
            dlg.m_listAllowed = {Ar("مصفرة"), Ar("سليمة"), Ar("ذابلة"), Ar("عليها بقع بنية")};
            dlg.DoModal();
        },
        [](CDialog& dlg) { dlg.GetListBox(1100).UserSelect(1); });

    const CLocalClock clock;
    shots.Shoot(
        "date-prompt",
        [&] {
            CDatePromptDlg dlg(clock);
            dlg.m_strPrompt = Ar("ما تاريخ زراعة البذور؟ (يوم/شهر/سنة)");
            dlg.DoModal();
        },
        [](CDialog& dlg) { dlg.GetEdit(1161).UserType("1/10/2026"); });
    // The same prompt with a date it refuses: its message box.
    shots.Shoot(
        "date-prompt-refused",
        [&] {
            CDatePromptDlg dlg(clock);
            dlg.m_strPrompt = Ar("ما تاريخ زراعة البذور؟ (يوم/شهر/سنة)");
            dlg.DoModal();
        },
        [](CDialog& dlg) {
            dlg.GetEdit(1161).UserType("1-10");
            dlg.GetButton(IDOK).UserClick();
        });

    shots.Shoot(
        "text-prompt",
        [] {
            CTextPromptDlg dlg;
            dlg.m_strPrompt = Ar("كم عدد النباتات المصابة في المتر المربع؟");
            dlg.DoModal();
        },
        [](CDialog& dlg) { dlg.GetEdit(1102).UserType("12"); });

    ShootTreatment(shots, runDir);
    ShootDiagnosis(shots, runDir);
    ShootExplanation(shots, runDir);

    return shots.Failed() || g_nMissingItems > 0 ? 1 : 0;
}
