// Runs the image commands beside reference tools on the same 12-megapixel PNG and JPEG, each in
// its own child process, and prints the best time of each, the ratio and each one's peak memory:
//
//   convertToWebp        beside  cwebp -q 75 -m 4
//   convertToJPG         beside  a decoder to PPM, then cjpeg -quality 70 (the command's 0.7)
//   imageToIconSetForMac beside  ten resizes with an stb-based reference tool
//
//   bench_image_commands [--rounds N]      (5 rounds unless told; the best time of each counts)
//
// The commands run as MenuviaPro runs them: in a session of their own, sandboxed, with the
// pictures folder granted.

#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bench/digest/child_run.h"
#include "bench/images/command_child.h"
#include "bench/images/test_photo.h"

namespace {

namespace fsys = std::filesystem;
using Line = std::vector<std::string>;

struct Contender {
    std::string label;
    std::vector<Line> steps;  // run one after the other; their times add up
    double bestSeconds = 0;
    long peakKiB = 0;
};

struct Comparison {
    std::string title;
    Contender ours;
    Contender reference;
    double targetRatio;
};

struct Workspace {
    fsys::path root;
    fsys::path pictures;   // the sources; the commands write beside them
    fsys::path reference;  // where the reference tools write
    fsys::path tools;      // this program's folder, which holds the reference tool
    std::string self;
};

bool onPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string_view rest = path ? path : "";
    while (!rest.empty()) {
        const auto colon = rest.find(':');
        const fsys::path folder(rest.substr(0, colon));
        if (::access((folder / program).c_str(), X_OK) == 0) {
            return true;
        }
        rest = colon == std::string_view::npos ? "" : rest.substr(colon + 1);
    }
    return false;
}

// A fresh session for the children: home, preferences, data and runtime folders of its own.
std::optional<Workspace> makeWorkspace() {
    std::string pattern = (fsys::temp_directory_path() / "menuvia-image-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        return std::nullopt;
    }
    Workspace space;
    space.root = pattern;
    space.pictures = space.root / "home" / "Pictures";
    space.reference = space.root / "reference";
    space.tools = fsys::read_symlink("/proc/self/exe").parent_path();
    space.self = fsys::read_symlink("/proc/self/exe").string();
    for (const auto* folder : {"home/Pictures", "config", "data", "runtime", "reference"}) {
        fsys::create_directories(space.root / folder);
    }
    fsys::permissions(space.root / "runtime", fsys::perms::owner_all);
    const std::pair<const char*, fsys::path> environment[] = {
        {"HOME", space.root / "home"},
        {"XDG_CONFIG_HOME", space.root / "config"},
        {"XDG_DATA_HOME", space.root / "data"},
        {"XDG_RUNTIME_DIR", space.root / "runtime"},
        {"MENUVIA_MAIN_BUNDLE", MENUVIA_BUNDLE_DIR},
        {"MENUVIA_TOOLS_DIR", MENUVIA_TOOLS_DIR},
        {"MENUVIA_AUDIO", "null"},
    };
    for (const auto& [name, value] : environment) {
        ::setenv(name, value.c_str(), 1);
    }
    return space;
}

// Removes what a run wrote: everything but the sources in the pictures folder, and the
// reference tools' output.
void removeOutputs(const Workspace& space) {
    for (const auto& entry : fsys::directory_iterator(space.pictures)) {
        const auto name = entry.path().filename().string();
        if (name != "photo.png" && name != "photo.jpg") {
            fsys::remove_all(entry.path());
        }
    }
    for (const auto& entry : fsys::directory_iterator(space.reference)) {
        fsys::remove_all(entry.path());
    }
}

Line ourCommand(const Workspace& space, const std::string& action, const std::string& source) {
    return {space.self, menuvia::bench::kRunOption, action, (space.pictures / source).string()};
}

// The reference JPEG encoder reads PPM, which a decoder of the same library family as the
// command's writes first; the two run one after the other, as the command decodes and encodes.
Contender referenceJpeg(const Workspace& space, const std::string& source) {
    const auto input = (space.pictures / source).string();
    const auto ppm = (space.reference / "decoded.ppm").string();
    const auto reader = (space.tools / "bench_image_reference").string();
    const std::string decoder = source.ends_with(".jpg") ? "djpeg"
                                : onPath("pngtopnm")     ? "pngtopnm"
                                                         : "stb";
    Line decode = decoder == "djpeg" ? Line{"djpeg", "-pnm", "-outfile", ppm, input}
                  : decoder == "pngtopnm"
                      ? Line{"sh", "-c", "pngtopnm \"$1\" > \"$2\"", "sh", input, ppm}
                      : Line{"sh", "-c", "\"$3\" topnm \"$1\" > \"$2\"", "sh", input, ppm, reader};
    return {fmt::format("{}, cjpeg -quality 70", decoder),
            {std::move(decode),
             {"cjpeg", "-quality", "70", "-outfile", (space.reference / "reference.jpg").string(),
              ppm}}};
}

std::vector<Line> referenceIconSet(const Workspace& space) {
    std::vector<Line> steps;
    for (int side : {16, 32, 32, 64, 128, 256, 256, 512, 512, 1024}) {
        steps.push_back(
            {(space.tools / "bench_image_reference").string(), "resize", std::to_string(side),
             (space.pictures / "photo.png").string(),
             (space.reference / ("icon_" + std::to_string(steps.size()) + ".png")).string()});
    }
    return steps;
}

std::vector<Comparison> comparisons(const Workspace& space) {
    std::vector<Comparison> list;
    for (const std::string source : {"photo.png", "photo.jpg"}) {
        list.push_back(
            {"WebP from 12 MP " + source,
             {"convertToWebp", {ourCommand(space, "convertToWebp", source)}},
             {"cwebp -q 75 -m 4",
              {{"cwebp", "-quiet", "-q", "75", "-m", "4", (space.pictures / source).string(), "-o",
                (space.reference / "reference.webp").string()}}},
             1.1});
    }
    for (const std::string source : {"photo.png", "photo.jpg"}) {
        list.push_back({"JPEG from 12 MP " + source,
                        {"convertToJPG", {ourCommand(space, "convertToJPG", source)}},
                        referenceJpeg(space, source),
                        1.0});
    }
    list.push_back(
        {"Mac icon set from 12 MP photo.png",
         {"imageToIconSetForMac", {ourCommand(space, "imageToIconSetForMac", "photo.png")}},
         {"ten stb resizes", referenceIconSet(space)},
         1.0});
    return list;
}

bool run(Contender& contender, const Workspace& space, bool timed) {
    double seconds = 0;
    long peak = 0;
    for (const auto& step : contender.steps) {
        const auto result = menuvia::bench::runChild(step);
        if (!result.succeeded) {
            fmt::print(stderr, "{} failed\n", contender.label);
            return false;
        }
        seconds += result.elapsed.count();
        peak = std::max(peak, result.peakResidentKiB);
    }
    removeOutputs(space);
    if (timed) {
        contender.bestSeconds =
            contender.bestSeconds == 0 ? seconds : std::min(contender.bestSeconds, seconds);
        contender.peakKiB = std::max(contender.peakKiB, peak);
    }
    return true;
}

void print(const Comparison& comparison) {
    const double ratio = comparison.ours.bestSeconds / comparison.reference.bestSeconds;
    fmt::print("{}\n", comparison.title);
    for (const auto* contender : {&comparison.ours, &comparison.reference}) {
        fmt::print("  {:<30} {:8.3f} s   peak {:7.1f} MiB\n", contender->label,
                   contender->bestSeconds, static_cast<double>(contender->peakKiB) / 1024.0);
    }
    fmt::print("  ratio {:.2f} (target {:.2f}): {}\n\n", ratio, comparison.targetRatio,
               ratio <= comparison.targetRatio ? "met" : "NOT met");
}

constexpr std::string_view kMakePhotosOption = "--make-photos";

// The pictures are made by a child, so this process stays small: a child starts from its
// parent's memory until it runs its program, and that would count in every child's peak.
bool makePhotos(const Workspace& space) {
    return menuvia::bench::runChild(
               {space.self, std::string(kMakePhotosOption), space.pictures.string()})
        .succeeded;
}

int compare(int rounds) {
    for (const char* tool : {"cwebp", "cjpeg", "djpeg"}) {
        if (!onPath(tool)) {
            fmt::print(stderr, "{} is missing (packages webp, libjpeg-turbo-progs)\n", tool);
            return 1;
        }
    }
    auto space = makeWorkspace();
    if (!space || !makePhotos(*space)) {
        fmt::print(stderr, "could not prepare the test pictures\n");
        return 1;
    }
    auto list = comparisons(*space);
    int status = 0;
    // An untimed first run of each brings the files and programs into the page cache alike.
    for (int round = 0; round <= rounds && status == 0; ++round) {
        for (auto& comparison : list) {
            if (!run(comparison.ours, *space, round > 0) ||
                !run(comparison.reference, *space, round > 0)) {
                status = 1;
                break;
            }
        }
    }
    if (status == 0) {
        fmt::print("{} x {} pixels, best of {} rounds\n\n", menuvia::bench::kPhotoWidth,
                   menuvia::bench::kPhotoHeight, rounds);
        for (const auto& comparison : list) {
            print(comparison);
        }
    }
    fsys::remove_all(space->root);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (arguments.size() == 3 && arguments[0] == menuvia::bench::kRunOption) {
        return menuvia::bench::runImageCommand(arguments[1], arguments[2]);
    }
    if (arguments.size() == 2 && arguments[0] == kMakePhotosOption) {
        return menuvia::bench::writeTestPhotos(arguments[1], "photo") ? 0 : 1;
    }
    int rounds = 5;
    if (arguments.size() == 2 && arguments[0] == "--rounds") {
        rounds = std::max(1, std::atoi(arguments[1].c_str()));
    } else if (!arguments.empty()) {
        fmt::print(stderr, "usage: bench_image_commands [--rounds N]\n");
        return 2;
    }
    return compare(rounds);
}
