/*
 * Escapes text for HTML in a single pass, so the ampersands it writes are not escaped again, but
 * references already present in the input are.
 */
#include "platform/rtl/HtmlEscape.h"

std::string HtmlEscape(std::string_view s) {
    std::string out;
    // A lower bound only; each replacement makes the text longer.
    out.reserve(s.size());
    for (char c : s) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
    return out;
}
