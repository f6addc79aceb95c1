#pragma once

class CZenkorDoc;

// How an entrance to treatment takes away what an earlier run of the
// treatment's inferences concluded. The two entrances have always done it
// differently, and what they leave differs: the engine reads an absent slot
// (the property's default, or a question) otherwise than a present, empty
// one (a "Multi-Value" clause decided false). Each keeps its own way, so that
// a working memory saved from either entrance, and every recorded session,
// stay as they were.
enum class ETreatmentReset {
    // The diagnosis's treatment table: the "Treated_By" and "Treat_Disorder"
    // slots of every pest the knowledge base can confirm, and of every
    // material "BeanSpider" lists, are removed (absent from then on).
    RemoveKnownSlots,
    // The disease selection screen: every slot whose key holds "-Treated_By"
    // or "-Treat" after its first character, whichever concept it belongs to,
    // is emptied and kept.
    EmptyMatchingSlots,
};

// The one preparation before the treatment screens open, for both entrances:
// the chosen materials and the advice are removed, the earlier conclusions
// reset as `reset` says, and "Treated_By", "Treat" and "Recommend" run, in
// this order. OpenTreatmentScreens expects working memory as this leaves it.
void PrepareTreatment(CZenkorDoc& doc, ETreatmentReset reset);
