#pragma once

#include <string>
#include <string_view>

// The text with & < > " ' written as HTML character references.
std::string HtmlEscape(std::string_view s);
