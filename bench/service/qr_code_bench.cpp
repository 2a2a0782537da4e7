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
// qrencode starts a process per code, so the like-for-like comparison with it is the cold one;
// the warm one is what a person sees once the service runs, and pays no start.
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
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "bench/digest/child_run.h"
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

double median(std::vector<double> values) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

template <typename Work>
std::optional<double> medianSeconds(int rounds, Work&& work) {
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        const auto start = Clock::now();
        if (!work()) {
            return std::nullopt;
        }
        times.push_back(Seconds(Clock::now() - start).count());
    }
    return median(times);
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

// Each round starts the program with the request, and ends it untimed.
std::optional<double> coldRequests(int rounds) {
    const auto declaration = qrService();
    if (!declaration || !endService()) {
        return std::nullopt;
    }
    auto request = platform::Pasteboard::withUniqueName();
    request.setString(kText);
    auto general = platform::Pasteboard::general();
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        general.clearContents();
        const auto start = Clock::now();
        if (!platform::services::performService(*declaration, request, platform::Seconds(20)) ||
            !general.data(platform::pasteboard_type::PNG)) {
            request.release();
            return std::nullopt;
        }
        times.push_back(Seconds(Clock::now() - start).count());
        if (!endService()) {
            fmt::print("cold: MenuviaService did not exit\n");
            request.release();
            return std::nullopt;
        }
    }
    request.release();
    return median(times);
}

std::optional<double> endToEnd(int rounds) {
    const auto declaration = qrService();
    if (!declaration) {
        fmt::print("end to end: no QR service declared in {}\n", MENUVIA_SERVICE_BUNDLE);
        return std::nullopt;
    }
    auto request = platform::Pasteboard::withUniqueName();
    request.setString(kText);
    auto general = platform::Pasteboard::general();
    // The first request starts the program; it is not timed.
    if (!platform::services::performService(*declaration, request, platform::Seconds(20))) {
        fmt::print("end to end: the service did not answer (is there a session bus?)\n");
        return std::nullopt;
    }
    auto result = medianSeconds(rounds, [&] {
        general.clearContents();
        return platform::services::performService(*declaration, request, platform::Seconds(20)) &&
               general.data(platform::pasteboard_type::PNG).has_value();
    });
    request.release();
    platform::DistributedNotificationCenter::shared().post("ExitService", {}, {},
                                                           platform::DeliverImmediately);
    return result;
}

std::optional<double> reference(int rounds, const stdfs::path& folder) {
    const auto output = (folder / "reference.png").string();
    return medianSeconds(rounds, [&] {
        return menuvia::bench::runChild(
                   {"qrencode", "-l", "Q", "-s", "8", "-o", output, std::string(kText)})
            .succeeded;
    });
}

std::string shown(const std::optional<double>& seconds) {
    return seconds ? fmt::format("{:10.3f} ms", *seconds * 1000) : std::string("         n/a");
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 50;
    if (argc == 3 && std::string(argv[1]) == "--rounds") {
        rounds = std::max(1, std::atoi(argv[2]));
    }
    const TemporarySession session;
    fmt::print("QR code of a {}-character text, median of {} rounds\n", kTextCharacters, rounds);
    const auto alone = medianSeconds(rounds, inProcess);
    const auto whole = endToEnd(rounds);
    const auto cold = coldRequests(std::min(rounds, 20));
    const auto qrencode = reference(rounds, session.root());
    fmt::print("warm: request to a running MenuviaService        {}\n", shown(whole));
    fmt::print("cold: MenuviaService started for the request     {}\n", shown(cold));
    fmt::print("encode + scale + PNG in process                  {}\n", shown(alone));
    fmt::print("qrencode -l Q -s 8 -o (one process per code)     {}\n", shown(qrencode));
    if (qrencode && *qrencode > 0) {
        if (cold) {
            fmt::print("ratio cold / qrencode (process to process)   {:.2f}\n", *cold / *qrencode);
        }
        if (whole) {
            fmt::print("ratio warm / qrencode (no start against one) {:.2f}\n", *whole / *qrencode);
        }
        if (alone) {
            fmt::print("ratio in process / qrencode                  {:.2f}\n", *alone / *qrencode);
        }
    }
    return alone ? 0 : 1;
}
