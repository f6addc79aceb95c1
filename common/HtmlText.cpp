/*
 * Builds the escaped copy in a single pass over the input, so the & of an entity just written is
 * not escaped again: R&D becomes R&amp;D.
 */
#include "common/HtmlText.h"

std::string EscapeHtml(std::string_view strText) {
    std::string strOut;
    // Only a lower bound; the string grows further when entities are added.
    strOut.reserve(strText.size());
    for (char c : strText) {
        switch (c) {
            case '&':
                strOut += "&amp;";
                break;
            case '<':
                strOut += "&lt;";
                break;
            case '>':
                strOut += "&gt;";
                break;
            case '"':
                strOut += "&quot;";
                break;
            case '\'':
                strOut += "&#39;";
                break;
            default:
                strOut += c;
        }
    }
    return strOut;
}
