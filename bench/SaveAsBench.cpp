// Memory of a Save As of a camera's stack opened from its LIFF file (N planes of 1392 by 1040, 16-bit deep grey),
// into another LIFF file in a folder under the build tree (save:0), or of a Save into the file itself (save:1),
// through the file-filter manager as the commands run them. Opening leaves every plane in the file; the save
// reads each plane to write it. The counters: "stackMB", the planes' 16-bit samples; "openMB", what opening the
// file added to the resident set; "beyondOpenMB", the resident set's peak during the save over what it was when
// it began; "ratio", that peak over the stack's bytes, which should stay at most 1 (a save that kept every plane
// it read, with its 8-bit display, would hold 1.5). The file is made, and then opened and saved, each in a child
// process of its own, so that no pages another step used are there for the Save As to reuse unseen.

#include "ResourceFiles.h"

#include "documents/CBenchMainDocument.h"
#include "files/CFileFilterManager.h"
#include "files/CLiffImageDataFile.h"
#include "foundation/CTimeStamp.h"
#include "foundation/MFileSpec.h"
#include "image/CDeepGrayGWorld.h"
#include "image/CGWLocker.h"
#include "image/CLayer.h"
#include "image/CLayerLocker.h"
#include "image/CLayerManager.h"
#include "toolbox/storage/MoreFilesExtras.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr short kWidth = 1392;
constexpr short kHeight = 1040;

// Keeps the documents it opens until the benchmark ends.
class KeepingManager : public CFileFilterManager {
public:
    void NewDocCreated(CBenchMainDocument* document, CImageDataFile* file) override
    {
        CFileFilterManager::NewDocCreated(document, file);
        made.emplace_back(document);
    }
    ~KeepingManager() override
    {
        for (auto& document : made)
            DetachFile(document.get());
    }
    std::vector<std::unique_ptr<CBenchMainDocument>> made;
};

// A field of /proc/self/status in bytes (its kB figure), 0 when missing.
double StatusBytes(const char* field)
{
    std::ifstream in("/proc/self/status");
    const std::string key = std::string(field) + ":";
    for (std::string line; std::getline(in, line);)
        if (line.rfind(key, 0) == 0)
            return std::atof(line.c_str() + key.size()) * 1024;
    return 0;
}

// From here on the peak resident set counts from the resident set now.
void ResetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

MFileSpec SpecIn(const std::string& folder, const char* name)
{
    FSRef ref;
    toolbox::FSRefOfPath(folder, &ref);
    return MFileSpec(MFileSpec(ref), CBetterString(name));
}

// The stack written into the file by a child process; false when the child failed.
bool WriteStack(const MFileSpec& spec, int planes)
{
    const pid_t child = fork();
    if (child == 0) {
        CTimeStamp::InitTimeStamps();
        CBenchMainDocument document(nullptr, kWidth, kHeight, nullptr);
        std::mt19937 random(5);
        for (int n = 0; n < planes; ++n) {
            auto* layer = new CLayer(document.GetLayerManager(), kImageLayer, 16 | kGreyDepthFlag);
            document.GetLayerManager()->AddLayer(layer);
            CLayerLocker pass(layer, true);
            auto* deep = dynamic_cast<CDeepGrayGWorld*>(layer->GetImage());
            if (!deep)
                _exit(1);
            CGWLocker locker(deep, false);
            auto* row = reinterpret_cast<UInt8*>(*deep->GetPixels());
            for (int y = 0; y < kHeight; ++y, row += deep->GetDeepRowBytes())
                for (int x = 0; x < kWidth; ++x)
                    reinterpret_cast<UInt16*>(row)[x] = UInt16((x * 3 + y * 5 + n) / 4 + (random() & 0x3F));
            deep->DeepBufferToGWorld();
        }
        try {
            CLiffImageDataFile file;
            file.OpenDataSave(spec, kLiffFileType);
            file.WriteDocument(document.GetLayerManager());
            file.Close();
        } catch (...) {
            _exit(1);
        }
        _exit(0);
    }
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// What a Save As of the stack took, measured in a child process of its own, whose memory nothing used before.
struct Measured {
    bool ok = false;
    double opened = 0; // what opening added to the resident set
    double beyond = 0; // the peak during the Save As over the resident set when it began
};

Measured MeasureSave(const std::string& folder, bool intoItsOwnFile)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return {};
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        Measured measured;
        try {
            CTimeStamp::InitTimeStamps();
            KeepingManager manager;
            const double beforeOpen = StatusBytes("VmRSS");
            if (manager.DoOpen(SpecIn(folder, "stack.liff")) && !manager.made.empty()) {
                const double opened = StatusBytes("VmRSS");
                ResetPeak();
                manager.SelectAFileType(nullptr);
                CBenchMainDocument* document = manager.made.back().get();
                measured.ok = intoItsOwnFile ? manager.DoSave(document, MFileSpec())
                                             : manager.DoSaveAs(document, SpecIn(folder, "copy.liff"));
                measured.opened = opened - beforeOpen;
                measured.beyond = StatusBytes("VmHWM") - opened;
            }
        } catch (...) {
            measured.ok = false;
        }
        const bool sent = write(pipeEnds[1], &measured, sizeof measured) == ssize_t(sizeof measured);
        _exit(sent ? 0 : 1);
    }
    close(pipeEnds[1]);
    Measured measured;
    if (child < 0 || read(pipeEnds[0], &measured, sizeof measured) != ssize_t(sizeof measured))
        measured.ok = false;
    close(pipeEnds[0]);
    int status = 0;
    if (child > 0)
        waitpid(child, &status, 0);
    return measured;
}

void BM_SaveAsOpenedStack(benchmark::State& state)
{
    const int planes = int(state.range(0));
    std::string pattern = std::string(QUORVEX_BENCH_BUILD_DIR) + "/saveasbench-XXXXXX";
    const std::string folder = mkdtemp(pattern.data());
    struct Remove {
        std::string folder;
        ~Remove() { std::filesystem::remove_all(folder); }
    } remove { folder };
    const ResFileRefNum core = OpenResources(QUORVEX_CORE_RESOURCES);
    struct Close {
        ResFileRefNum file;
        ~Close() { CloseResources({ file }); }
    } close { core };
    if (core == kResFileNotOpened) {
        state.SkipWithError("the core resources are missing");
        return;
    }
    if (!WriteStack(SpecIn(folder, "stack.liff"), planes)) {
        state.SkipWithError("the stack could not be written");
        return;
    }
    for (auto _ : state) {
        const Measured measured = MeasureSave(folder, state.range(1) != 0);
        if (!measured.ok) {
            state.SkipWithError("the save failed");
            return;
        }
        const double stack = double(planes) * kWidth * kHeight * 2;
        state.counters["stackMB"] = stack / 1e6;
        state.counters["openMB"] = measured.opened / 1e6;
        state.counters["beyondOpenMB"] = measured.beyond / 1e6;
        state.counters["ratio"] = measured.beyond / stack;
        std::filesystem::remove(folder + "/copy.liff");
    }
}
BENCHMARK(BM_SaveAsOpenedStack)
    ->ArgsProduct({ { 100, 400 }, { 0, 1 } })
    ->ArgNames({ "planes", "save" })
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace
