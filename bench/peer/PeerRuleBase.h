#pragma once

#include <set>
#include <string>

// The rule base both sides of bench_peer run: 1,000 single-valued slots (100
// concepts of 10 "nominal" properties, values v0..v9) and N rules, each two
// "==" clauses over two slots, concluding a value into one "Multi-Value" slot.
// Every rule's first clause holds at the start; the second holds for one rule
// in ten.
namespace PeerRuleBase {

constexpr int kSlots = 1000;
constexpr int kValues = 10;
// The changed symptom: a slot the rules read, flipped between two values.
constexpr int kChangedSlot = 505;

inline int SlotA(int nRule) {
    return (nRule * 7) % kSlots;
}
inline int SlotB(int nRule) {
    return (nRule * 13 + 5) % kSlots;
}
// The value a slot holds at the start.
inline int ValueOf(int nSlot) {
    return nSlot % kValues;
}
// The value the changed slot holds, flipped or not.
inline int ChangedValue(bool bFlipped) {
    return bFlipped ? ValueOf(kChangedSlot) + 1 : ValueOf(kChangedSlot);
}
inline int ComparedB(int nRule) {
    return nRule % 10 == 0 ? ValueOf(SlotB(nRule)) : (ValueOf(SlotB(nRule)) + 1) % kValues;
}
inline std::string Conclusion(int nRule) {
    return "d" + std::to_string((nRule / 10) % 100);
}
inline std::string Concept(int nSlot) {
    return "c" + std::to_string(nSlot / 10);
}
inline std::string Property(int nSlot) {
    return "p" + std::to_string(nSlot % 10);
}
inline std::string Value(int n) {
    return "v" + std::to_string(n);
}

// The distinct conclusions of N rules with the changed slot flipped or not,
// worked out from the rules themselves: what both sides must conclude.
inline std::set<std::string> Expected(int nRules, bool bFlipped) {
    auto valueOf = [bFlipped](int nSlot) {
        return nSlot == kChangedSlot ? ChangedValue(bFlipped) : ValueOf(nSlot);
    };
    std::set<std::string> conclusions;
    for (int r = 0; r < nRules; ++r)
        if (valueOf(SlotA(r)) == ValueOf(SlotA(r)) && valueOf(SlotB(r)) == ComparedB(r))
            conclusions.insert(Conclusion(r));
    return conclusions;
}

}  // namespace PeerRuleBase
