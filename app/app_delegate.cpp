/*
 * Sets up the delegate's process-wide state: it records the first launch time in the app-group
 * store, prepares three bundle sounds, and makes the shared grant keeper with the authorization
 * message. A static pointer holds the one delegate, which setAppDelegate must fill before
 * appDelegate is called. A sound that could not be loaded stays null and plays as silence.
 */
#include "app/app_delegate.h"

#include <chrono>

#include "app/access/grant_keeper.h"
#include "platform/bundle.h"
#include "platform/defaults.h"
#include "platform/sound.h"
#include "rules/app_group.h"

namespace menuvia {
namespace {

// Null until setAppDelegate runs; appDelegate dereferences it without a check.
AppDelegate* theDelegate = nullptr;

constexpr const char* kAuthorizationMessage =
    "\n1. %@ does not have permission to read and write this folder. please click "
    "\"Authorization\". \n2. It is recommended that the authority root directory, no "
    "authorization needed in the future.\n";

// Gives null when the bundle has no such ".aiff" resource or no player can be made from it.
std::unique_ptr<platform::SoundPlayer> makeSoundPlayer(const char* name) {
    const auto path = platform::Bundle::main().pathForResource(name, "aiff");
    if (!path) {
        return nullptr;
    }
    auto player = platform::SoundPlayer::fromFile(*path);
    if (player) {
        player->setVolume(1.0F);
        player->prepareToPlay();
    }
    return player;
}

void play(const std::unique_ptr<platform::SoundPlayer>& player) {
    if (player) {
        player->play();
    }
}

}  // namespace

AppDelegate::AppDelegate()
    : groupDefaults(groupStore()), standardDefaults(platform::Defaults::standard()) {
    // Written only when absent, so later launches keep the first launch's time, stored in whole
    // seconds since the epoch.
    if (!groupDefaults.contains("installTime")) {
        const auto now = std::chrono::system_clock::now().time_since_epoch();
        groupDefaults.set("installTime",
                          std::chrono::duration_cast<std::chrono::seconds>(now).count());
        groupDefaults.synchronize();
    }
    successSoundPlayer_ = makeSoundPlayer("Volume Mount");
    failureSoundPlayer_ = makeSoundPlayer("Funk");
    deleteSoundPlayer_ = makeSoundPlayer("empty trash");
    sharedGrantKeeper =
        GrantKeeper::fileAccessWithMessage(platform::localizedString(kAuthorizationMessage));
}

AppDelegate::~AppDelegate() = default;

AppDelegate& AppDelegate::appDelegate() {
    return *theDelegate;
}

void AppDelegate::setAppDelegate(AppDelegate* delegate) {
    theDelegate = delegate;
}

void AppDelegate::playSuccessSound() const {
    play(successSoundPlayer_);
}
void AppDelegate::playFailureSound() const {
    play(failureSoundPlayer_);
}
void AppDelegate::playDeleteSound() const {
    play(deleteSoundPlayer_);
}

}  // namespace menuvia
