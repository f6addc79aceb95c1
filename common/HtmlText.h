#pragma once

#include <string>
#include <string_view>

// Text put into a page the program writes (the picture page, the printed
// programme): &, <, >, " and ' become entities, so that a knowledge-base text
// or a file name can never end an attribute or add markup. Bytes pass through
// otherwise, whatever their encoding.
std::string EscapeHtml(std::string_view strText);
