#include "shell/DisplayCheck.h"

namespace {

constexpr const char* kHowToRun =
    "start it in a desktop session, or try it headless with `xvfb-run make run`";

bool IsSet(const char* pValue) {
    return pValue != nullptr && *pValue != '\0';
}

// The value of a Qt option given as "-name value", "--name value" or "-name=value".
std::optional<std::string> OptionValue(const std::vector<std::string>& listArgs,
                                       const std::string& strName) {
    for (std::size_t i = 0; i < listArgs.size(); ++i) {
        for (const std::string& strPrefix : {"-" + strName, "--" + strName}) {
            const std::string& strArg = listArgs[i];
            if (strArg == strPrefix && i + 1 < listArgs.size()) {
                return listArgs[i + 1];
            }
            if (strArg.rfind(strPrefix + "=", 0) == 0) {
                return strArg.substr(strPrefix.size() + 1);
            }
        }
    }
    return std::nullopt;
}

// Qt takes a list of platforms separated by ';', each with options after ':'.
std::vector<std::string> PlatformNames(const std::string& strSpec) {
    std::vector<std::string> listNames;
    std::size_t nStart = 0;
    while (nStart <= strSpec.size()) {
        std::size_t nEnd = strSpec.find(';', nStart);
        if (nEnd == std::string::npos) {
            nEnd = strSpec.size();
        }
        std::string strName = strSpec.substr(nStart, nEnd - nStart);
        strName = strName.substr(0, strName.find(':'));
        if (!strName.empty()) {
            listNames.push_back(strName);
        }
        nStart = nEnd + 1;
    }
    return listNames;
}

}  // namespace

std::optional<std::string> MissingDisplay(const std::vector<std::string>& listArgs,
                                          const std::function<const char*(const char*)>& GetEnv) {
    const bool bX11 = IsSet(GetEnv("DISPLAY")) || OptionValue(listArgs, "display").has_value();
    const bool bWayland = IsSet(GetEnv("WAYLAND_DISPLAY"));

    std::string strSpec;
    if (auto value = OptionValue(listArgs, "platform")) {
        strSpec = *value;
    } else if (const char* pEnv = GetEnv("QT_QPA_PLATFORM"); IsSet(pEnv)) {
        strSpec = pEnv;
    }
    const std::vector<std::string> listNames = PlatformNames(strSpec);

    if (listNames.empty()) {  // Qt's own choice: X11, or Wayland in a Wayland session
        if (bX11 || bWayland) {
            return std::nullopt;
        }
        return std::string("fulbex: no display to show the screens on (DISPLAY is not set): ") +
               kHowToRun + ".";
    }
    // Any platform in the list that can start is enough; only X11 is judged
    // here, whose display must be named. The others are left to Qt.
    for (const std::string& strName : listNames) {
        if (strName != "xcb" || bX11) {
            return std::nullopt;
        }
    }
    return std::string(
               "fulbex: no display to show the screens on (the platform is xcb and "
               "DISPLAY is not set): ") +
           kHowToRun + ".";
}

std::string PlatformFailed(const std::string& strPlatform, const std::string& strDisplay) {
    return "fulbex: the screens could not be shown on the display \"" +
           (strDisplay.empty() ? std::string("(none)") : strDisplay) + "\" (Qt platform \"" +
           (strPlatform.empty() ? std::string("default") : strPlatform) + "\"): " + kHowToRun + ".";
}
