/*
 * Keeps track of sound plays both in a list for this process and in an append-only log file in the
 * runtime folder. recordPlay stamps one record, adds it to the list under the list's mutex, then
 * appends it to the file. playsInProcess returns a copy of the list, and playsInLogFile rebuilds
 * plays from the file's records.
 */
#include "platform/sim/audio/sound_play_log.h"

#include <mutex>

#include "platform/locations.h"
#include "platform/log.h"
#include "platform/session.h"
#include "platform/sim/audio/record_log.h"
#include "platform/sound.h"

namespace platform {
namespace {

struct ProcessPlays {
    std::mutex mutex;
    std::vector<SoundPlay> plays;
};

ProcessPlays& processPlays() {
    static ProcessPlays instance;
    // A fresh session starts with no plays.
    [[maybe_unused]] static const bool forgetsOnReset = [] {
        onSessionReset([] {
            std::lock_guard lock(instance.mutex);
            instance.plays.clear();
        });
        return true;
    }();
    return instance;
}

}  // namespace

namespace sim {

void recordPlay(const std::string& name) {
    auto record = recordNow(name);
    {
        auto& plays = processPlays();
        std::lock_guard lock(plays.mutex);
        // The list entry goes in before the file write, so a failed write still leaves the play in
        // the process list.
        plays.plays.push_back(SoundPlay{name, record.time});
    }
    if (!appendRecord(sounds::playLogFile(), record)) {
        log::warning("cannot note the play of \"{}\" in {}", name, sounds::playLogFile().string());
    }
}

}  // namespace sim

namespace sounds {

std::vector<SoundPlay> playsInProcess() {
    auto& plays = processPlays();
    std::lock_guard lock(plays.mutex);
    // The copy is taken under the lock, so the caller's vector cannot change under it.
    return plays.plays;
}

std::filesystem::path playLogFile() {
    return locations::runtimeRoot() / "sounds.log";
}

std::vector<SoundPlay> playsInLogFile() {
    std::vector<SoundPlay> plays;
    for (auto& record : sim::readRecords(playLogFile())) {
        plays.push_back(SoundPlay{std::move(record.text), record.time});
    }
    return plays;
}

}  // namespace sounds
}  // namespace platform
