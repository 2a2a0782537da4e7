// The QR-code service of a 100-character text, timed four ways on the same text, each the
// median of its rounds:
//
//   warm         a Services request to a running MenuviaService until the PNG is on the general
//                pasteboard (needs a session bus: run under dbus-run-session);
//   cold         the same request when no MenuviaService runs: the program is started, answers
//                and is told to exit, as a process of its own per code;
//   in process   the code, its 200 × 200 picture and the PNG, as the service makes them;
//   qrencode     "qrencode -l Q -s 8 -o FILE TEXT", a process of its own per code.
//
// qrencode starts a process per code, so the like-for-like comparison with it is the cold one
// (process to process); the warm one is what a person sees once the service runs, and pays no
// start. Both are printed. Warm, in process and qrencode take turns round by round, then cold and
// qrencode do, so a machine that grows busier or quieter weighs on each pair alike; each ratio is
// the median of the ratios of the same rounds, printed with the load average.
//
//   bench_qr_code [--rounds N]
//
// The session is a fresh temporary one (HOME and XDG folders), in /dev/shm as a real session's
// runtime folder is in memory, removed at the end.

#include <fmt/format.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "bench/digest/child_run.h"
#include "bench/support/median.h"
#include "platform/notify.h"
#include "platform/pasteboard.h"
#include "platform/qrcode.h"
#include "platform/services.h"
#include "platform/workspace.h"
#include "service/services_provider.h"

namespace {

namespace stdfs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Seconds = std::chrono::duration<double>;
using menuvia::service::VXServicesProvider;

// 100 characters (Latin, accented and Chinese), as a selection might hold.
constexpr std::string_view kText =
    "Menuvia turns this selected text into a QR code: 你好世界, café, naïve — a hundred "
    "characters, okay!!!!!";
constexpr int kTextCharacters = 100;

class TemporarySession {
  public:
    TemporarySession() {
        // A real session's runtime folder (/run/user/<uid>) is in memory; so is this one when
        // the machine has /dev/shm, else every pasteboard write waits for the disk.
        const stdfs::path base = stdfs::is_directory("/dev/shm") ? stdfs::path("/dev/shm")
                                                                 : stdfs::temp_directory_path();
        std::string pattern = (base / "menuvia-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            return;
        }
        root_ = pattern;
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"}) {
            const auto folder = root_ / name;
            stdfs::create_directories(folder);
            stdfs::permissions(folder, stdfs::perms::owner_all);
            ::setenv(name, folder.c_str(), 1);
        }
        ::setenv("MENUVIA_AUDIO", "null", 1);
    }
    ~TemporarySession() {
        std::error_code ignored;
        if (!root_.empty()) {
            stdfs::remove_all(root_, ignored);
        }
    }
    TemporarySession(const TemporarySession&) = delete;
    TemporarySession& operator=(const TemporarySession&) = delete;
    const stdfs::path& root() const { return root_; }

  private:
    stdfs::path root_;
};

using menuvia::bench::median;

template <typename Work>
std::optional<double> secondsOf(Work&& work) {
    const auto start = Clock::now();
    if (!work()) {
        return std::nullopt;
    }
    return Seconds(Clock::now() - start).count();
}

// One way of making the code; once() times one code, or fails.
struct Way {
    std::string name;
    std::function<std::optional<double>()> once;
    std::vector<double> seconds;
};

// Each way once per round, each of them first in turn, so a machine that grows busier or
// quieter weighs on all alike.
bool inTurns(std::vector<Way*> ways, int rounds) {
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t step = 0; step < ways.size(); ++step) {
            Way& way = *ways[(static_cast<std::size_t>(round) + step) % ways.size()];
            const auto seconds = way.once();
            if (!seconds) {
                fmt::print("{}: failed\n", way.name);
                return false;
            }
            way.seconds.push_back(*seconds);
        }
    }
    return true;
}

// The median of the ratios of the same rounds.
std::optional<double> medianRatio(const Way& numerator, const Way& denominator) {
    if (numerator.seconds.empty() || numerator.seconds.size() != denominator.seconds.size()) {
        return std::nullopt;
    }
    std::vector<double> ratios;
    for (std::size_t round = 0; round < numerator.seconds.size(); ++round) {
        ratios.push_back(numerator.seconds[round] / denominator.seconds[round]);
    }
    return median(ratios);
}

std::string loadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string one, five;
    in >> one >> five;
    return in ? one + " " + five : std::string("unknown");
}

bool inProcess() {
    const auto image = VXServicesProvider::resizeCodeImage(
        VXServicesProvider::generateQRCodeImageWithString(kText), 200, 200);
    return image && !platform::pngData(*image).empty();
}

std::optional<platform::services::ServiceDeclaration> qrService() {
    for (auto& declaration : platform::services::servicesDeclaredBy(MENUVIA_SERVICE_BUNDLE)) {
        if (declaration.port == menuvia::service::kQRCodePort) {
            return declaration;
        }
    }
    return std::nullopt;
}

// The services program's bundle identifier, by which the session lists it while it runs.
constexpr const char* kServiceIdentifier = "cn.orvane.MenuviaPro.MenuviaService";

bool serviceRuns() {
    return !platform::Workspace::shared().runningApplications(kServiceIdentifier).empty();
}

// Tells the services program to exit and waits, at most a few seconds, until it is gone.
bool endService() {
    platform::DistributedNotificationCenter::shared().post("ExitService", {}, {},
                                                           platform::DeliverImmediately);
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    while (serviceRuns()) {
        if (Clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// A Services request for the code of the text, until the PNG is on the general pasteboard.
class Requester {
  public:
    explicit Requester(platform::services::ServiceDeclaration declaration)
        : declaration_(std::move(declaration)),
          request_(platform::Pasteboard::withUniqueName()),
          general_(platform::Pasteboard::general()) {
        request_.setString(kText);
    }
    ~Requester() { request_.release(); }
    Requester(const Requester&) = delete;
    Requester& operator=(const Requester&) = delete;

    bool ask() {
        general_.clearContents();
        return platform::services::performService(declaration_, request_, platform::Seconds(20)) &&
               general_.data(platform::pasteboard_type::PNG).has_value();
    }

  private:
    platform::services::ServiceDeclaration declaration_;
    platform::Pasteboard request_;
    platform::Pasteboard general_;
};

std::string shown(const Way& way) {
    return way.seconds.empty() ? std::string("         n/a")
                               : fmt::format("{:10.3f} ms", median(way.seconds) * 1000);
}

std::string shown(const std::optional<double>& ratio) {
    return ratio ? fmt::format("{:.2f}", *ratio) : std::string("n/a");
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 50;
    if (argc == 3 && std::string(argv[1]) == "--rounds") {
        rounds = std::max(1, std::atoi(argv[2]));
    }
    const TemporarySession session;
    const auto declaration = qrService();
    if (!declaration) {
        fmt::print("no QR service declared in {}\n", MENUVIA_SERVICE_BUNDLE);
        return 1;
    }
    Requester requester(*declaration);
    // The first request starts the program; it is not timed.
    if (!requester.ask()) {
        fmt::print("the service did not answer (is there a session bus?)\n");
        return 1;
    }
    const auto output = (session.root() / "reference.png").string();
    const auto qrencodeOnce = [&output] {
        return secondsOf([&output] {
            return menuvia::bench::runChild(
                       {"qrencode", "-l", "Q", "-s", "8", "-o", output, std::string(kText)})
                .succeeded;
        });
    };
    Way alone{"in process", [] { return secondsOf(inProcess); }, {}};
    Way warm{
        "warm", [&requester] { return secondsOf([&requester] { return requester.ask(); }); }, {}};
    Way qrencode{"qrencode", qrencodeOnce, {}};
    // Each cold round ends the program untimed, then asks.
    Way cold{"cold",
             [&requester]() -> std::optional<double> {
                 if (!endService()) {
                     return std::nullopt;
                 }
                 return secondsOf([&requester] { return requester.ask(); });
             },
             {}};
    Way qrencodeBesideCold{"qrencode", qrencodeOnce, {}};
    const int coldRounds = std::min(rounds, 20);
    const std::string loadBefore = loadAverage();
    const bool measured = inTurns({&alone, &warm, &qrencode}, rounds) &&
                          inTurns({&cold, &qrencodeBesideCold}, coldRounds);
    endService();
    fmt::print(
        "QR code of a {}-character text, medians of rounds in turns; load average {} "
        "before, {} after\n",
        kTextCharacters, loadBefore, loadAverage());
    fmt::print("{} rounds:\n", rounds);
    fmt::print("  warm: request to a running MenuviaService        {}\n", shown(warm));
    fmt::print("  encode + scale + PNG in process                  {}\n", shown(alone));
    fmt::print("  qrencode -l Q -s 8 -o (one process per code)     {}\n", shown(qrencode));
    fmt::print("  ratio warm / qrencode (a running service against a process): {}\n",
               shown(medianRatio(warm, qrencode)));
    fmt::print("  ratio in process / qrencode: {}\n", shown(medianRatio(alone, qrencode)));
    fmt::print("{} rounds:\n", coldRounds);
    fmt::print("  cold: MenuviaService started for the request     {}\n", shown(cold));
    fmt::print("  qrencode -l Q -s 8 -o (one process per code)     {}\n",
               shown(qrencodeBesideCold));
    fmt::print("  ratio cold / qrencode (process to process): {}\n",
               shown(medianRatio(cold, qrencodeBesideCold)));
    return measured ? 0 : 1;
}
