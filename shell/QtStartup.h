#pragma once

#include <QString>
#include <QtGlobal>

#include <vector>

// Status of a program that could not show its screens at all.
inline constexpr int kExitNoDisplay = 3;

// Holds Qt's messages back while the application object is made: if its
// platform cannot start (a display that is named but not running), Qt would
// abort after a page of advice about reinstalling; the program says what is
// missing in one line instead and ends with kExitNoDisplay. Made just before
// the application object; Release, just after it, passes the held messages on.
class CHeldQtMessages {
  public:
    CHeldQtMessages();
    ~CHeldQtMessages();
    CHeldQtMessages(const CHeldQtMessages&) = delete;
    CHeldQtMessages& operator=(const CHeldQtMessages&) = delete;

    void Release();

  private:
    struct CHeldMessage {
        QtMsgType type;
        // The context's strings are literals of Qt's own, alive for the whole run.
        const char* pFile;
        int nLine;
        const char* pFunction;
        const char* pCategory;
        QString strText;
    };
    static void Hold(QtMsgType type, const QMessageLogContext& context, const QString& strText);

    std::vector<CHeldMessage> m_listHeld;
    QtMessageHandler m_previousHandler = nullptr;
    bool m_bHolding = false;
};
