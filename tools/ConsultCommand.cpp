// fulbex-kb consult: a scripted consultation on the real engine, for
// regression tests of a knowledge base. One JSON array of strings per script
// line in, one JSON object per line out; all text UTF-8.
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "CommandTable.h"
#include "KbConsultation.h"
#include "engine/Clock.h"
#include "kb/Cp1256.h"
#include "kb/ZenkorDoc.h"
#include "session/TodayOption.h"

namespace {

using Json = nlohmann::ordered_json;

constexpr int kExitOk = 0;
// Returned only under --strict, when a script line raises a warning.
constexpr int kExitStrict = 1;
constexpr int kExitOpenFailed = 2;
// For a line that does not parse or is no known command. A script file that cannot be opened gives
// kExitUsage instead.
constexpr int kExitBadScript = 3;
constexpr int kExitUsage = 64;
constexpr const char* kUsage = "FILE [--today D/M/YYYY] [--script SCRIPT] [--trace] [--strict]";

// Engine text is Windows-1256, while the JSON library requires UTF-8 and throws from dump() on
// invalid bytes.
std::string Utf8(const std::string& strCp1256) {
    return Cp1256::ToUtf8(strCp1256);
}

struct CConsultOptions {
    std::string strPath;
    // Left unset, no clock is handed to the view.
    std::optional<CDateTime> today;
    std::string strScript;  // empty: standard input
    bool bTrace = false;
    bool bStrict = false;  // a warning ends the consultation as an error
};

// Options may stand before or after the path, and a repeated one keeps its last value. An option
// whose value is missing at the end of the line falls through to the '-' test and is refused.
bool ParseArguments(const std::vector<std::string>& args, CConsultOptions& options) {
    bool bHavePath = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--today" && i + 1 < args.size()) {
            CDateTime today;
            // The increment has already happened when the message is printed, so args[i] there is
            // the rejected date, not "--today".
            if (!ParseToday(args[++i], today)) {
                std::cerr << "consult: --today wants a date D/M/YYYY, not \"" << args[i] << "\"\n";
                return false;
            }
            options.today = today;
        } else if (arg == "--script" && i + 1 < args.size()) {
            options.strScript = args[++i];
        } else if (arg == "--trace") {
            options.bTrace = true;
        } else if (arg == "--strict") {
            options.bStrict = true;
        } else if (!arg.empty() && arg[0] == '-') {
            return false;
        } else if (!bHavePath) {
            options.strPath = arg;
            bHavePath = true;
        } else {
            return false;
        }
    }
    return bHavePath;
}

int RunConsult(const std::vector<std::string>& args) {
    CConsultOptions options;
    if (!ParseArguments(args, options)) {
        std::cerr << "usage: fulbex-kb consult " << kUsage << '\n';
        return kExitUsage;
    }
    // Declared at function level because the script reference below may be bound to it until the
    // loop ends.
    std::ifstream scriptFile;
    if (!options.strScript.empty()) {
        scriptFile.open(options.strScript, std::ios::binary);
        if (!scriptFile) {
            std::cerr << "consult: cannot read the script " << options.strScript << '\n';
            return kExitUsage;
        }
    }
    std::istream& script = options.strScript.empty() ? std::cin : scriptFile;

    CZenkorDoc doc;
    if (!doc.OnOpenDocument(options.strPath)) {
        std::cerr << doc.GetOpenMessage() << '\n';
        return kExitOpenFailed;
    }
    doc.SetPathName(options.strPath);

    CQueuedPromptPort port;
    // The recorder turns each record into one output line, converting its text to UTF-8. The
    // "rejected" key appears only when there is a rejected text, so a reader must treat it as
    // optional.
    port.SetRecorder([](const CQueuedPromptPort::CRecord& record) {
        Json line = Json::object();
        line["prompt"] = ConsultKindName(record.nKind);
        line["concept"] = Utf8(record.strConcept);
        line["property"] = Utf8(record.strProperty);
        line["text"] = Utf8(record.strPrompt);
        line["answer"] = Utf8(record.strAnswer);
        if (!record.strRejected.empty())
            line["rejected"] = Utf8(record.strRejected);
        PrintConsultLine(line);
    });
    // Built even without --today, from a default date, but then never given to the view. The port,
    // clock and trace are declared before the view that receives their addresses, so they are
    // destroyed after it.
    CFixedClock fixedClock(options.today.value_or(CDateTime{}));
    CTraceObserver trace;
    CConsultView view;
    view.SetPromptPort(&port);
    if (options.today)
        view.SetClock(&fixedClock);
    if (options.bTrace)
        view.SetFiringObserver(&trace);
    doc.AddView(&view);
    doc.NewWorkingMemory();

    CConsultation consultation(doc, port);
    std::string text;
    std::vector<std::string> line;
    for (std::size_t nLine = 1; std::getline(script, text); ++nLine) {
        if (IsBlankScriptLine(text))
            continue;
        std::string strError;
        // Check is reached only with a parsed line, and strError comes from whichever of the two
        // steps failed.
        if (!ParseScriptLine(text, line, strError) || !consultation.Check(line, strError)) {
            std::cerr << "consult: line " << nLine << ": " << strError << '\n';
            return kExitBadScript;
        }
        // Warnings are worked out before the line runs. Under --strict the first one ends the
        // consultation with the line not executed; otherwise they are all printed and the line
        // still runs.
        for (const std::string& strWarning : ConsultWarnings(doc, line)) {
            std::cerr << "consult: line " << nLine
                      << (options.bStrict ? ": error: " : ": warning: ") << strWarning << '\n';
            if (options.bStrict)
                return kExitStrict;
        }
        // The result can be ignored because Check has accepted the line and Run knows the same
        // commands and argument counts.
        consultation.Run(line, strError);
    }
    return kExitOk;
}

const bool registered = RegisterCommand(
    "consult", kUsage, &RunConsult,
    "Runs a scripted consultation on the real engine: one JSON array per script line in, one\n"
    "JSON object per output line out; --strict makes a name the knowledge base lacks an error.");

}  // namespace
