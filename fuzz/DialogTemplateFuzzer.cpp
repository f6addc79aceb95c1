// Parses arbitrary text as a dialog template. A template the parser accepts must keep
// the promises the dialogs rely on: ids in range and unique (but IDC_STATIC), dialog
// units in range, grid shapes the grid can hold.
#include <cstdint>
#include <set>
#include <string_view>

#include "fuzz/FuzzCheck.h"
#include "platform/DialogTemplate.h"

namespace {

bool InUnits(int n) {
    return n >= 0 && n <= 32767;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize) {
    std::string_view source(reinterpret_cast<const char*>(pData), nSize);
    CTemplateParse parse = ParseDialogTemplate(source);
    if (!parse.bOk) {
        FUZZ_CHECK(!parse.strError.empty());
        return 0;
    }
    const CDialogTemplate& tmpl = parse.tmpl;
    FUZZ_CHECK(tmpl.nID >= 1 && tmpl.nID <= 65535);
    FUZZ_CHECK(InUnits(tmpl.cx) && InUnits(tmpl.cy));
    std::set<int> ids;
    for (const CControlTemplate& control : tmpl.listControls) {
        FUZZ_CHECK(InUnits(control.rect.x) && InUnits(control.rect.y));
        FUZZ_CHECK(InUnits(control.rect.cx) && InUnits(control.rect.cy));
        if (control.nID != IDC_STATIC) {
            FUZZ_CHECK(control.nID >= 1 && control.nID <= 65535);
            FUZZ_CHECK(ids.insert(control.nID).second);
            FUZZ_CHECK(tmpl.FindControl(control.nID) == &control);
        }
        if (control.nKind == EControlKind::Grid) {
            FUZZ_CHECK(control.nCols >= 1 && control.nRows >= 1);
            FUZZ_CHECK(control.nFixedRows >= 0 && control.nFixedRows <= control.nRows);
        }
    }
    return 0;
}
