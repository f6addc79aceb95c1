// Writes the fuzzers' generated seeds: knowledge-base and working-memory files made by
// the tests' fixture writer, so that mutation starts from every stored form a sound
// writer produces. Usage: fulbex_fuzz_seeds DIR (writes DIR/kb/* and DIR/wm/*).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "KbFixture.h"

namespace fs = std::filesystem;
using namespace Fixture;

namespace {

bool Write(const fs::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "fulbex_fuzz_seeds: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

Bytes MidSized() {
    CKbBuilder kb;
    FillMidSized(kb);
    return kb.GetBytes();
}

Bytes EmptyMaps() {
    CKbBuilder kb;
    return kb.GetBytes();
}

// Texts at the prefix boundaries (254, 255, 65534 bytes) and a map past one bucket chain.
Bytes LongTexts() {
    CKbBuilder kb;
    CConcept& longConcept = kb.Concept("c", std::string(254, 'a'));
    longConcept.m_strText1 = std::string(255, 'b');
    longConcept.m_strText2 = std::string(300, 'c');
    kb.Property(longConcept, "p", "nominal", {"x", "y", "z"}, {"User"});
    for (int i = 0; i < 20; ++i) kb.Concept("k" + std::to_string(i));
    return kb.GetBytes();
}

// Clusters nested inside clusters' object lists, a few levels deep.
Bytes NestedClusters() {
    CKbBuilder kb;
    CCluster* pOuter = &kb.Cluster("outer");
    for (int i = 0; i < 6; ++i) {
        CCluster* pInner = kb.Make<CCluster>();
        pInner->m_strName = "inner" + std::to_string(i);
        pOuter->m_list1.AddTail(pInner);
        pOuter = pInner;
    }
    kb.Rule(*pOuter, "deep", "1==1", "");
    return kb.GetBytes();
}

// A key in the 16-bit text form, which only a foreign writer produces.
Bytes WideKey() {
    return CByteWriter()
        .Dword(1)
        .Dword(2)
        .Count(1)
        .Byte(0xFF)
        .Word(0xFFFE)
        .Byte(2)
        .Raw({0x44, 0x06, 'a', 0x00})
        .NewClass("CInference")
        .Text("i")
        .Count(0)
        .Count(0)
        .Count(0)
        .Count(0)
        .GetBytes();
}

Bytes Memories() {
    CWmBuilder wm;
    CWMemory& first = wm.Memory(Cp1256Of("الحقل الأول"));
    wm.Slot(first, "aphid.leaves", {"curled", Cp1256Of("القرون")});
    wm.Slot(first, "disorders.suspected", {});
    CWMemory& second = wm.Memory("second");
    wm.Slot(second, "rust.age", {"4"});
    return wm.GetBytes();
}

Bytes NoMemories() {
    CWmBuilder wm;
    return wm.GetBytes();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fulbex_fuzz_seeds DIR\n");
        return 1;
    }
    fs::path dir = argv[1];
    std::error_code error;
    fs::create_directories(dir / "kb", error);
    fs::create_directories(dir / "wm", error);
    bool bOk = Write(dir / "kb" / "midsized.KB", MidSized()) &&
               Write(dir / "kb" / "empty-maps.KB", EmptyMaps()) &&
               Write(dir / "kb" / "long-texts.KB", LongTexts()) &&
               Write(dir / "kb" / "nested-clusters.KB", NestedClusters()) &&
               Write(dir / "kb" / "wide-key.KB", WideKey()) &&
               Write(dir / "wm" / "memories_WM.KB", Memories()) &&
               Write(dir / "wm" / "no-memories_WM.KB", NoMemories());
    return bOk ? 0 : 1;
}
