// Runs the image commands beside the best single-process reference tools on the same photo-like
// PNG and JPEG (12 megapixels, and 48 with --large), each run in its own child process:
//
//   convertToWebp            beside  cwebp -q 75 -m 4
//   convertToJPG from PNG    beside  vips copy in.png out.jpg[Q=70]
//   convertToJPG from JPEG   beside  djpeg | cjpeg -quality 70 (one pipe), and vips copy
//   imageToIconSetForMac     beside  ten vipsthumbnail runs, one after the other
//   convertToJPG of 8 photos beside  the same command on each photo, one after the other
//
//   bench_image_commands [--rounds N] [--large] [--only REGEX]   (REGEX picks comparisons by
//                                   title, such as "^JPEG from .* photo\.")
//   bench_image_commands --memory [--only REGEX]
//                                   peak memory of convertToPNG and convertToJPG from a
//                                   48-megapixel photo as PNG (plain, interlaced, 16 bits, a
//                                   palette), JPEG (sequential, progressive), WebP (lossy,
//                                   lossless), TIFF (strips, tiles, JPEG inside), GIF (plain,
//                                   interlaced), BMP (24, 32, 16 and 8 bits; the oldest header
//                                   with 24 and 8 bits) and HEIC, and from small
//                                   files claiming a 16383 x 16383 canvas (REGEX picks sources by
//                                   file name)
//
// Fair on a shared machine: the two sides of a comparison run as pairs in alternating order
// (A B, B A, A B, ...) after an untimed warm-up pair, each pair gives a ratio, and the median of
// the ratios is reported with their spread; a drift of the machine's speed hits both sides of a
// pair alike. The references run on one thread (VIPS_CONCURRENCY=1; cwebp and cjpeg use one).
// Each command is measured three ways, each beside the same reference run of its round:
//   command alone          the command's own time inside a child of this program
//   in a child             that child from exec to exit: run as MenuviaPro runs it, in a session
//                          of its own, sandboxed, with the pictures folder granted
//   MenuviaPro end to end  the real MenuviaPro started on an action property-list file in the
//                          benchmark's fresh home, from exec to the command's closing sound (the
//                          output is in place by then); the program is then ended and waited for
// A round runs ours, the reference, MenuviaPro, and the next round the other way round.

#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bench/digest/child_run.h"
#include "bench/images/app_run.h"
#include "bench/images/command_child.h"
#include "bench/images/test_photo.h"
#include "bench/support/median.h"

namespace {

namespace fsys = std::filesystem;
using Line = std::vector<std::string>;

struct Contender {
    std::string label;
    std::vector<Line> steps;  // run one after the other; their times add up
    std::vector<double> seconds{};
    long peakKiB = 0;
};

// The same command handed to the real MenuviaPro as an action property-list file.
struct ApplicationRun {
    std::string action;
    std::string source;  // "a|b|c" for several
    std::vector<double> seconds{};
    long peakKiB = 0;
};

struct Comparison {
    std::string title;
    Contender ours;
    Contender reference;
    double targetRatio;
    ApplicationRun application;
    std::vector<double> ratios{};             // ours / reference, pair by pair
    std::vector<double> commandSeconds{};     // ours without its process's start and end
    std::vector<double> commandRatios{};      // the same, / reference
    std::vector<double> applicationRatios{};  // MenuviaPro end to end / reference
};

constexpr int kCopies = 8;

struct Workspace {
    fsys::path root;
    fsys::path pictures;   // the sources; the commands write beside them
    fsys::path reference;  // where the reference tools write
    fsys::path tools;      // this program's folder, which holds the reference tool
    fsys::path plist;      // the action dictionary handed to MenuviaPro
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
    space.plist = space.root / "action.plist";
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

std::string copyName(int index) {
    return "copy" + std::to_string(index) + ".jpg";
}

bool isSource(const std::string& name) {
    static const std::set<std::string> sources = [] {
        std::set<std::string> names{"photo.png", "photo.jpg"};
        for (int i = 1; i <= kCopies; ++i) {
            names.insert(copyName(i));
        }
        return names;
    }();
    return sources.contains(name);
}

// Removes what a run wrote: everything but the sources in the pictures folder, and the
// reference tools' output.
void removeOutputs(const Workspace& space) {
    for (const auto& entry : fsys::directory_iterator(space.pictures)) {
        const auto name = entry.path().filename().string();
        if (!isSource(name)) {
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

Line vipsCopy(const Workspace& space, const std::string& source) {
    return {"vips", "copy", (space.pictures / source).string(),
            (space.reference / "reference.jpg").string() + "[Q=70]"};
}

Line jpegPipe(const Workspace& space, const std::string& source) {
    return {"sh",
            "-c",
            "djpeg \"$1\" | cjpeg -quality 70 > \"$2\"",
            "sh",
            (space.pictures / source).string(),
            (space.reference / "reference.jpg").string()};
}

std::vector<Line> referenceIconSet(const Workspace& space, const std::string& source) {
    std::vector<Line> steps;
    for (int side : {16, 32, 32, 64, 128, 256, 256, 512, 512, 1024}) {
        const auto size = std::to_string(side);
        steps.push_back(
            {"vipsthumbnail", (space.pictures / source).string(), "-s", size + "x" + size + "!",
             "-o", (space.reference / ("icon_" + std::to_string(steps.size()) + ".png")).string()});
    }
    return steps;
}

std::vector<Line> eachCopyAlone(const Workspace& space) {
    std::vector<Line> steps;
    for (int i = 1; i <= kCopies; ++i) {
        steps.push_back(ourCommand(space, "convertToJPG", copyName(i)));
    }
    return steps;
}

std::string picture(const Workspace& space, const std::string& name) {
    return (space.pictures / name).string();
}

std::string allCopies(const Workspace& space) {
    std::string list;
    for (int i = 1; i <= kCopies; ++i) {
        list += (list.empty() ? "" : "|") + picture(space, copyName(i));
    }
    return list;
}

Line allCopiesAtOnce(const Workspace& space) {
    return {space.self, menuvia::bench::kRunOption, "convertToJPG", allCopies(space)};
}

std::vector<Comparison> comparisons(const Workspace& space, const std::string& size) {
    std::vector<Comparison> list;
    for (const std::string source : {"photo.png", "photo.jpg"}) {
        list.push_back(
            {"WebP from " + size + " " + source,
             {"convertToWebp", {ourCommand(space, "convertToWebp", source)}},
             {"cwebp -q 75 -m 4",
              {{"cwebp", "-quiet", "-q", "75", "-m", "4", (space.pictures / source).string(), "-o",
                (space.reference / "reference.webp").string()}}},
             1.0,
             {"convertToWebp", picture(space, source)}});
    }
    list.push_back({"JPEG from " + size + " photo.png",
                    {"convertToJPG", {ourCommand(space, "convertToJPG", "photo.png")}},
                    {"vips copy [Q=70]", {vipsCopy(space, "photo.png")}},
                    1.0,
                    {"convertToJPG", picture(space, "photo.png")}});
    list.push_back({"JPEG from " + size + " photo.jpg",
                    {"convertToJPG", {ourCommand(space, "convertToJPG", "photo.jpg")}},
                    {"djpeg | cjpeg -quality 70", {jpegPipe(space, "photo.jpg")}},
                    1.0,
                    {"convertToJPG", picture(space, "photo.jpg")}});
    list.push_back({"JPEG from " + size + " photo.jpg, beside vips",
                    {"convertToJPG", {ourCommand(space, "convertToJPG", "photo.jpg")}},
                    {"vips copy [Q=70]", {vipsCopy(space, "photo.jpg")}},
                    1.0,
                    {"convertToJPG", picture(space, "photo.jpg")}});
    for (const std::string source : {"photo.png", "photo.jpg"}) {
        list.push_back(
            {"Mac icon set from " + size + " " + source,
             {"imageToIconSetForMac", {ourCommand(space, "imageToIconSetForMac", source)}},
             {"ten vipsthumbnail runs", referenceIconSet(space, source)},
             size == "12 MP" ? 0.4 : 0.5,
             {"imageToIconSetForMac", picture(space, source)}});
    }
    list.push_back({fmt::format("JPEG from {} {} photos", kCopies, size),
                    {"all selected at once", {allCopiesAtOnce(space)}},
                    {"one after the other", eachCopyAlone(space)},
                    0.3,
                    {"convertToJPG", allCopies(space)}});
    return list;
}

// The command's own time, which a child of ours prints (the tools it starts may print too); 0 for
// other programs.
double commandTime(const std::string& output) {
    const auto tag = output.rfind(menuvia::bench::kCommandSecondsTag);
    if (tag == std::string::npos) {
        return 0;
    }
    return std::strtod(
        output.c_str() + tag + std::string_view(menuvia::bench::kCommandSecondsTag).size(),
        nullptr);
}

bool run(Contender& contender, const Workspace& space, bool timed,
         std::vector<double>* commandSeconds = nullptr) {
    double seconds = 0;
    double command = 0;
    long peak = 0;
    for (const auto& step : contender.steps) {
        const auto result = menuvia::bench::runChild(step);
        if (!result.succeeded) {
            fmt::print(stderr, "{} failed\n", contender.label);
            return false;
        }
        seconds += result.elapsed.count();
        command += commandTime(result.output);
        peak = std::max(peak, result.peakResidentKiB);
    }
    removeOutputs(space);
    if (timed) {
        contender.seconds.push_back(seconds);
        contender.peakKiB = std::max(contender.peakKiB, peak);
        if (commandSeconds != nullptr) {
            commandSeconds->push_back(command);
        }
    }
    return true;
}

bool runApplication(ApplicationRun& application, const Workspace& space, bool timed) {
    const auto result =
        menuvia::bench::runThroughApplication(application.action, application.source, space.plist);
    if (!result.succeeded) {
        fmt::print(stderr, "MenuviaPro failed on {}\n", application.action);
        return false;
    }
    removeOutputs(space);
    if (timed) {
        application.seconds.push_back(result.elapsed.count());
        application.peakKiB = std::max(application.peakKiB, result.peakResidentKiB);
    }
    return true;
}

// One round: ours, the reference, MenuviaPro in even rounds and the other way round in odd
// ones, so that both pairs beside the reference alternate their order. The untimed first round
// is MenuviaPro's first start in the fresh home, where the pictures folder is granted.
bool runRound(Comparison& comparison, const Workspace& space, int round, bool timed) {
    const auto ours = [&] {
        return run(comparison.ours, space, timed, &comparison.commandSeconds);
    };
    const auto reference = [&] { return run(comparison.reference, space, timed); };
    const auto application = [&] { return runApplication(comparison.application, space, timed); };
    const bool ran = round % 2 == 0 ? ours() && reference() && application()
                                    : application() && reference() && ours();
    if (!ran) {
        return false;
    }
    if (timed) {
        const double referenceSeconds = comparison.reference.seconds.back();
        comparison.ratios.push_back(comparison.ours.seconds.back() / referenceSeconds);
        comparison.commandRatios.push_back(comparison.commandSeconds.back() / referenceSeconds);
        comparison.applicationRatios.push_back(comparison.application.seconds.back() /
                                               referenceSeconds);
    }
    return true;
}

using menuvia::bench::median;

void printTime(const std::string& label, const std::vector<double>& seconds, long peakKiB) {
    fmt::print("  {:<36} median {:8.3f} s", label, median(seconds));
    if (peakKiB > 0) {
        fmt::print("   peak {:7.1f} MiB", static_cast<double>(peakKiB) / 1024.0);
    }
    fmt::print("\n");
}

void printRatio(const std::string& label, const std::vector<double>& ratios, double target) {
    const double ratio = median(ratios);
    const auto [low, high] = std::minmax_element(ratios.begin(), ratios.end());
    fmt::print("  ratio {:<30} {:.2f} (pairs {:.2f} to {:.2f}; target {:.2f}): {}\n", label, ratio,
               *low, *high, target, ratio <= target ? "met" : "NOT met");
}

void print(const Comparison& comparison) {
    fmt::print("{}\n", comparison.title);
    printTime(comparison.ours.label + ", command alone", comparison.commandSeconds, 0);
    printTime(comparison.ours.label + ", in a child", comparison.ours.seconds,
              comparison.ours.peakKiB);
    printTime("MenuviaPro end to end", comparison.application.seconds,
              comparison.application.peakKiB);
    printTime(comparison.reference.label, comparison.reference.seconds,
              comparison.reference.peakKiB);
    printRatio("command alone", comparison.commandRatios, comparison.targetRatio);
    printRatio("in a child", comparison.ratios, comparison.targetRatio);
    printRatio("MenuviaPro end to end", comparison.applicationRatios, comparison.targetRatio);
    fmt::print("\n");
}

constexpr std::string_view kMakePhotosOption = "--make-photos";
constexpr std::string_view kMakeBmpOption = "--make-bmp-and-heic";

// The pictures are made by a child, so this process stays small: a child starts from its
// parent's memory until it runs its program, and that would count in every child's peak.
bool makePhotos(const Workspace& space, int scale) {
    if (!menuvia::bench::runChild({space.self, std::string(kMakePhotosOption),
                                   space.pictures.string(), std::to_string(scale)})
             .succeeded) {
        return false;
    }
    std::error_code error;
    for (int i = 1; i <= kCopies && !error; ++i) {
        fsys::copy_file(space.pictures / "photo.jpg", space.pictures / copyName(i),
                        fsys::copy_options::overwrite_existing, error);
    }
    return !error;
}

int compareAt(int scale, int rounds, const std::regex& only) {
    auto space = makeWorkspace();
    if (!space || !makePhotos(*space, scale)) {
        fmt::print(stderr, "could not prepare the test pictures\n");
        return 1;
    }
    const int megapixels =
        menuvia::bench::kPhotoWidth * menuvia::bench::kPhotoHeight * scale * scale / 1'000'000;
    auto list = comparisons(*space, fmt::format("{} MP", megapixels));
    std::erase_if(list, [&](const Comparison& comparison) {
        return !std::regex_search(comparison.title, only);
    });
    int status = 0;
    for (auto& comparison : list) {
        // The untimed first pair brings the files and programs into the page cache alike.
        for (int round = 0; round <= rounds && status == 0; ++round) {
            if (!runRound(comparison, *space, round, round > 0)) {
                status = 1;
            }
        }
        if (status != 0) {
            break;
        }
        print(comparison);
    }
    fsys::remove_all(space->root);
    return status;
}

int compare(int rounds, bool large, const std::regex& only) {
    for (const char* tool : {"cwebp", "cjpeg", "djpeg", "vips", "vipsthumbnail"}) {
        if (!onPath(tool)) {
            fmt::print(stderr,
                       "{} is missing (packages webp, libjpeg-turbo-progs, libvips-tools)\n", tool);
            return 1;
        }
    }
    ::setenv("VIPS_CONCURRENCY", "1", 1);
    fmt::print("{} pairs per comparison in alternating order; median of the pairs' ratios\n\n",
               rounds);
    int status = compareAt(1, rounds, only);
    if (status == 0 && large) {
        status = compareAt(2, rounds, only);
    }
    return status;
}

// Memory that follows rows, not canvases: the peak of convertToPNG and convertToJPG (and of
// convertToWebp for the canvases) in a child, from the 48-megapixel photo-like picture in every
// kind of file the commands read (each format, and the layouts its reader takes another road
// for) and from small files that
// claim the largest canvas (made by vips, one colour); only the sources whose file name matches.
int measureMemory(const std::regex& only) {
    auto space = makeWorkspace();
    if (!space || !makePhotos(*space, 2)) {
        fmt::print(stderr, "could not prepare the test pictures\n");
        return 1;
    }
    const std::string canvas = (space->reference / "canvas.v").string();
    std::vector<std::string> sources{(space->pictures / "photo.png").string(),
                                     (space->pictures / "photo.jpg").string()};
    const std::string photo = sources.front();
    bool made = menuvia::bench::runChild(
                    {space->self, std::string(kMakeBmpOption), space->pictures.string(), "2"})
                    .succeeded;
    for (const char* name : {"photo.bmp", "photo-8.bmp", "photo-16.bmp", "photo-32.bmp",
                             "photo-os2.bmp", "photo-os2-8.bmp", "photo.heic"}) {
        sources.push_back((space->pictures / name).string());
    }
    // The same photo in the other formats the commands read as rows or through the picture
    // (vips copy; 16 bits through colourspace, as copy's bitdepth option fails on 8-bit data).
    for (const char* name :
         {"photo.webp[Q=90]", "photo-lossless.webp[lossless]", "photo.tif",
          "photo-tiled.tif[tile,compression=deflate]", "photo-ycbcr.tif[compression=jpeg]",
          "photo.gif", "photo-interlaced.gif[interlace]", "photo-adam7.png[interlace]",
          "photo-16.png", "photo-palette.png[palette]", "photo-progressive.jpg[interlace]"}) {
        const std::string target = (space->pictures / name).string();
        const Line make = fsys::path(target).stem() == "photo-16"
                              ? Line{"vips", "colourspace", photo, target, "rgb16"}
                              : Line{"vips", "copy", photo, target};
        made = made && menuvia::bench::runChild(make).succeeded;
        sources.push_back(target.substr(0, target.find('[')));
    }
    made = made &&
           menuvia::bench::runChild({"vips", "black", canvas, "16383", "16383", "--bands", "3"})
               .succeeded;
    for (const char* name :
         {"canvas.png", "canvas.tif[compression=lzw]", "canvas.gif", "canvas.webp[lossless]",
          "canvas.jpg", "canvas-progressive.jpg[interlace]"}) {
        const std::string target = (space->pictures / name).string();
        made = made && menuvia::bench::runChild({"vips", "copy", canvas, target}).succeeded;
        sources.push_back(target.substr(0, target.find('[')));
    }
    if (!made) {
        fmt::print(stderr, "vips could not make the canvases\n");
        return 1;
    }
    std::erase_if(sources, [&](const std::string& source) {
        return !std::regex_search(fsys::path(source).filename().string(), only);
    });
    fmt::print("{:<16} {:>9} {:>7} {:>12}  {:>9}\n", "source", "bytes", "target", "peak MiB",
               "seconds");
    for (const auto& source : sources) {
        const bool claimsCanvas = fsys::path(source).stem().string().starts_with("canvas");
        std::vector<const char*> actions{"convertToPNG", "convertToJPG"};
        if (claimsCanvas) {
            actions.push_back("convertToWebp");
        }
        for (const char* action : actions) {
            const auto run =
                menuvia::bench::runChild({space->self, menuvia::bench::kRunOption, action, source});
            fmt::print("{:<16} {:>9} {:>7} {:>12.1f}  {:>9.2f}{}\n",
                       fsys::path(source).filename().string(), fsys::file_size(source), action + 9,
                       static_cast<double>(run.peakResidentKiB) / 1024.0, run.elapsed.count(),
                       run.succeeded ? "" : "  (failed)");
            for (const char* extension : {".png", ".jpg", ".webp"}) {
                std::error_code ignored;
                fsys::remove(fsys::path(source).replace_extension("").string() + " 2" + extension,
                             ignored);
            }
        }
    }
    fsys::remove_all(space->root);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (arguments.size() == 3 && arguments[0] == menuvia::bench::kRunOption) {
        return menuvia::bench::runImageCommand(arguments[1], arguments[2]);
    }
    if (arguments.size() == 3 && arguments[0] == kMakeBmpOption) {
        const int scale = std::atoi(arguments[2].c_str());
        return menuvia::bench::writeTestBmp(arguments[1], "photo", scale) &&
                       menuvia::bench::writeTestHeic(arguments[1], "photo", scale)
                   ? 0
                   : 1;
    }
    if (arguments.size() == 3 && arguments[0] == kMakePhotosOption) {
        return menuvia::bench::writeTestPhotos(arguments[1], "photo",
                                               std::atoi(arguments[2].c_str()))
                   ? 0
                   : 1;
    }
    int rounds = 5;
    bool large = false;
    bool memory = false;
    std::regex only("");
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == "--rounds" && i + 1 < arguments.size()) {
            rounds = std::max(1, std::atoi(arguments[++i].c_str()));
        } else if (arguments[i] == "--large") {
            large = true;
        } else if (arguments[i] == "--only" && i + 1 < arguments.size()) {
            only = std::regex(arguments[++i]);
        } else if (arguments[i] == "--memory") {
            memory = true;
        } else {
            fmt::print(stderr,
                       "usage: bench_image_commands [--rounds N] [--large] [--only REGEX] | "
                       "--memory [--only REGEX]\n");
            return 2;
        }
    }
    return memory ? measureMemory(only) : compare(rounds, large, only);
}
