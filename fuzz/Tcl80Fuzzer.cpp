// Evaluates arbitrary text as an expression. Conditions come from the knowledge
// base, so every text must end in a value or a rejection, within the nesting limit,
// and the three readers must agree with Evaluate.
#include <cmath>
#include <cstdint>
#include <string_view>

#include "engine/Tcl80.h"
#include "fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize) {
    std::string_view text(reinterpret_cast<const char*>(pData), nSize);
    const CTcl80 interpreter;
    CTcl80::Result result = interpreter.Evaluate(text);
    int nInteger = interpreter.EvalInteger(text);
    double dReal = interpreter.EvalReal(text);
    if (!result.IsOk()) {
        FUZZ_CHECK(nInteger == 0 && dReal == 0.0);
        FUZZ_CHECK(interpreter.EvalCondition(text) == 0);
        return 0;
    }
    if (result.bReal)
        FUZZ_CHECK(std::isfinite(result.dValue) && dReal == result.dValue);
    else
        FUZZ_CHECK(dReal == static_cast<double>(result.nValue));
    FUZZ_CHECK(interpreter.EvalCondition(text) == nInteger);
    return 0;
}
